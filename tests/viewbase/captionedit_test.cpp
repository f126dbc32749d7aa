// CCaptionEdit: how an edit ends (Return, Escape, focus lost, empty text), the
// one-line and 64-character rules for typing and pasting, and an owner that
// deletes the editor from its slot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "qt_print.h"
#include "viewbase/captionedit.h"
#include "widget_util.h"

namespace {

// The panel: focusable, with a second control to lose the focus to.
struct Panel {
  // The window owns both controls as its child widgets, so they go when the panel does and the raw
  // pointers need no delete.
  QWidget window;
  QLineEdit* other;
  CCaptionEdit* edit;

  Panel() {
    // ClickFocus keeps the window itself out of the Tab order.
    window.setFocusPolicy(Qt::ClickFocus);
    window.resize(300, 200);
    other = new QLineEdit(&window);
    other->move(0, 150);
    edit = new CCaptionEdit(&window);
    edit->setGeometry(10, 10, 140, 40);
  }
};

// One way to end an edit: the caption to start from, what the user does, and the two arguments the
// signal must then carry.
struct EndCase {
  const char* what;
  const char* start;
  std::function<void(Panel&)> act;
  // Filled in for rejected edits too: Escape after typing "New" reports "New" with accepted false,
  // so a receiver must look at the flag before it uses the text.
  const char* text;  // the text reported
  bool accepted;
};

TEST(CaptionEdit, HowAnEditEnds) {
  const EndCase cases[] = {
      {"Return confirms", "Old", [](Panel& p) {
         QTest::keyClicks(p.edit, "New");
         QTest::keyClick(p.edit, Qt::Key_Return);
       }, "New", true},
      {"Enter on the keypad confirms", "Old", [](Panel& p) {
         // Nothing was typed, yet the edit counts as accepted and reports the old caption.
         QTest::keyClick(p.edit, Qt::Key_Enter, Qt::KeypadModifier);
       }, "Old", true},
      {"Shift+Return confirms and adds no line", "Old", [](Panel& p) {
         QTest::keyClicks(p.edit, "X");
         // In a plain QTextEdit this key inserts a line separator; here it must end the edit like
         // Return.
         QTest::keyClick(p.edit, Qt::Key_Return, Qt::ShiftModifier);
       }, "X", true},
      {"Escape drops the change", "Old", [](Panel& p) {
         QTest::keyClicks(p.edit, "New");
         QTest::keyClick(p.edit, Qt::Key_Escape);
       }, "New", false},
      {"focus to another control confirms", "Old", [](Panel& p) {
         QTest::keyClicks(p.edit, "Moved");
         p.other->setFocus();
       }, "Moved", true},
      {"Tab confirms", "Old", [](Panel& p) {
         QTest::keyClicks(p.edit, "Tabbed");
         // A QTextEdit takes Tab as text by default, so the reported "Tabbed" also shows that no
         // tab character got in.
         QTest::keyClick(p.edit, Qt::Key_Tab);
       }, "Tabbed", true},
      {"an emptied caption is no change", "Old", [](Panel& p) {
         QTest::keyClick(p.edit, Qt::Key_Delete);
         QTest::keyClick(p.edit, Qt::Key_Return);
       }, "", false},
      {"blanks only are no change", "Old", [](Panel& p) {
         QTest::keyClicks(p.edit, "   ");
         // The blanks are reported untrimmed; only the accepted flag says that they do not count
         // as a name.
         QTest::keyClick(p.edit, Qt::Key_Return);
       }, "   ", false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A finished editor stays finished, so each case needs a panel of its own.
    Panel p;
    QSignalSpy finished(p.edit, &CCaptionEdit::editFinished);
    p.edit->SetCaption(QString::fromUtf8(c.start));
    ASSERT_TRUE(vbtest::ShowActive(&p.window));
    p.edit->setFocus();
    ASSERT_TRUE(p.edit->hasFocus());
    // The whole caption is selected: typing replaces it.
    EXPECT_EQ(p.edit->textCursor().selectedText(), QString::fromUtf8(c.start));

    c.act(p);
    // Return and Escape also move the focus away, and losing the focus is itself an end to the
    // edit, so one key press could easily report twice. The ASSERT also protects the finished[0]
    // accesses below.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toString(), QString::fromUtf8(c.text));
    EXPECT_EQ(finished[0][1].toBool(), c.accepted);
    EXPECT_TRUE(p.edit->IsFinished());
    EXPECT_FALSE(p.edit->hasFocus());

    // Finished for good: no second report, no more input.
    QTest::keyClicks(p.edit, "zz");
    // The ways to finish are tried again, Return first and then a loss of focus, and neither may
    // emit or alter the text.
    p.edit->setFocus();
    QTest::keyClick(p.edit, Qt::Key_Return);
    p.other->setFocus();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(p.edit->GetCaption(), QString::fromUtf8(c.text));
  }
}

TEST(CaptionEdit, ReturnAndEscapeGiveTheFocusToTheParent) {
  // The caption is empty here, so Return ends as a rejected edit, like Escape: the focus goes to
  // the parent whether or not the text is accepted.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    Panel p;
    ASSERT_TRUE(vbtest::ShowActive(&p.window));
    p.edit->setFocus();
    QTest::keyClick(p.edit, key);
    EXPECT_TRUE(p.window.hasFocus()) << key;
  }
}

TEST(CaptionEdit, OneLineOfAtMost64Characters) {
  const QString long70 = QString(70, QLatin1Char('a'));
  const QString long64 = QString(64, QLatin1Char('a'));
  const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAE");  // two UTF-16 units

  Panel p;
  ASSERT_TRUE(vbtest::ShowActive(&p.window));
  p.edit->setFocus();

  // Filling in: line breaks dropped, cut at 64.
  p.edit->SetCaption(long70);
  // The limit counts UTF-16 units, as the surrogate pair cases below show.
  EXPECT_EQ(p.edit->GetCaption(), long64);
  p.edit->SetCaption(QStringLiteral("Space\r\nQuest\nIII\x2029!"));
  // Breaks vanish without leaving a blank, so "Space\r\nQuest" becomes "SpaceQuest"; U+2029, the
  // paragraph separator, counts as a break as well.
  EXPECT_EQ(p.edit->GetCaption(), QStringLiteral("SpaceQuestIII!"));

  // Typing at the limit is refused; with a selection there is room again.
  p.edit->SetCaption(long64);
  QTextCursor end = p.edit->textCursor();
  end.movePosition(QTextCursor::End);
  // Setting a cursor without a selection matters: with text selected, typing would replace it and
  // the limit would not be reached.
  p.edit->setTextCursor(end);
  QTest::keyClicks(p.edit, "bc");
  EXPECT_EQ(p.edit->GetCaption(), long64);
  QTest::keyClick(p.edit, Qt::Key_Backspace);
  // Backspace leaves 63 characters, so "b" is the 64th and "c" is refused.
  QTest::keyClicks(p.edit, "bc");
  EXPECT_EQ(p.edit->GetCaption(), QString(63, QLatin1Char('a')) + QLatin1Char('b'));

  // Pasting: line breaks dropped, only what fits goes in.
  struct PasteCase {
    const char* what;
    QString before;
    QString clip;
    QString after;
  };
  const PasteCase pastes[] = {
      {"line breaks", QString(), QStringLiteral("Line one\r\nline two\n"), QStringLiteral("Line oneline two")},
      {"too long", QString(60, QLatin1Char('x')), QStringLiteral("123456789"),
       QString(60, QLatin1Char('x')) + QStringLiteral("1234")},
      {"a pair is not cut in half", QString(63, QLatin1Char('x')), emoji, QString(63, QLatin1Char('x'))},
      {"a pair that fits", QString(62, QLatin1Char('x')), emoji, QString(62, QLatin1Char('x')) + emoji},
  };
  for (const PasteCase& c : pastes) {
    SCOPED_TRACE(c.what);
    p.edit->SetCaption(c.before);
    QTextCursor cursor = p.edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    p.edit->setTextCursor(cursor);
    QApplication::clipboard()->setText(c.clip);
    p.edit->paste();
    EXPECT_EQ(p.edit->GetCaption(), c.after);
  }
  // Pasting over the selected caption replaces all of it.
  p.edit->SetCaption(long64);
  QApplication::clipboard()->setText(QStringLiteral("Short\nname"));
  // The selected 64 characters make way first, so the full limit is free for the pasted text.
  p.edit->paste();
  EXPECT_EQ(p.edit->GetCaption(), QStringLiteral("Shortname"));

  // Whatever else puts text in (here a cursor insert of the program's own) is held
  // to the same rules.
  p.edit->SetCaption(QString());
  // An insert through the cursor passes neither the key nor the paste handling, so the rules must
  // also be enforced on the document's contents.
  p.edit->textCursor().insertText(long70 + QStringLiteral("\n"));
  EXPECT_EQ(p.edit->GetCaption(), long64);
  EXPECT_EQ(p.edit->document()->blockCount(), 1);
}

TEST(CaptionEdit, OwnerDeletesTheEditorFromItsSlot) {
  Panel p;
  QString renamed;
  QPointer<CCaptionEdit> edit = p.edit;
  QObject::connect(edit, &CCaptionEdit::editFinished, &p.window,
                   [&](const QString& text, bool accepted) {
                     if (accepted) renamed = text;
                     // The signal arrives while the editor is still handling its loss of focus, so
                     // deleting it at once would destroy an object whose code is running.
                     // deleteLater() puts that off until the event loop runs.
                     edit->deleteLater();
                   });
  p.edit->SetCaption(QStringLiteral("Old"));
  ASSERT_TRUE(vbtest::ShowActive(&p.window));
  p.edit->setFocus();
  QTest::keyClicks(p.edit, "Renamed");
  p.other->setFocus();  // the kill-focus path
  EXPECT_EQ(renamed, QStringLiteral("Renamed"));
  // The deferred delete needs a running event loop, which QTRY_VERIFY provides while it waits for
  // the QPointer to become null.
  QTRY_VERIFY(edit.isNull());
  // The control that took the focus keeps it, unlike the Return and Escape endings, which hand it
  // to the parent.
  EXPECT_TRUE(p.other->hasFocus());
}

TEST(CaptionEdit, ProductLook) {
  CCaptionEdit edit;
  EXPECT_EQ(edit.frameShape(), QFrame::Box);
  EXPECT_EQ(edit.lineWidth(), 1);
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(222, 198, 148));
  EXPECT_EQ(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
