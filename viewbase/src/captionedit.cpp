/*
 * Edits a caption of limited length as one line of text, wrapped to the widget's width. Clean is
 * the common filter for text that is set, typed or pasted, and Enforce applies it again after
 * every change of the document. Return, Enter, Escape and the loss of focus lead to Finish, which
 * reports the result once through editFinished and locks the editor.
 */
#include "viewbase/captionedit.h"

#include <algorithm>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

#include "tessel41/theme.h"

namespace {
bool IsLineBreak(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator || c == QChar(0x0B) || c == QChar(0x0C) ||
         c == QChar(0x85);
}
}  // namespace

CCaptionEdit::CCaptionEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);  // a one-pixel border
  setLineWidth(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setTabChangesFocus(true);
  setUndoRedoEnabled(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, QelResolveColor(QelGetBackGndColor()));
  pal.setColor(QPalette::Text, Qt::black);
  setPalette(pal);
  connect(this, &QPlainTextEdit::textChanged, this, &CCaptionEdit::Enforce);
}

// Line breaks are dropped, not turned into spaces: "A\r\nB" gives "AB". A surrogate pair counts as
// two and is copied whole or not at all: with room 3, "AB" and an emoji give "AB", since 2 + 2
// exceeds 3. Copying stops there, so no later character slips in.
QString CCaptionEdit::Clean(const QString& text, int room) {
  QString out;
  out.reserve(std::min<qsizetype>(text.size(), room));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (IsLineBreak(c)) continue;
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (out.size() + (pair ? 2 : 1) > room) break;
    out.append(c);
    if (pair) out.append(text.at(++i));
  }
  return out;
}

void CCaptionEdit::SetCaption(const QString& text) {
  setPlainText(Clean(text));
  selectAll();
  ensureCursorVisible();
}

// Selected text counts as free, because an insertion replaces it: with a limit of 40, 38
// characters of which 5 are selected leave 40 - 33 = 7.
int CCaptionEdit::Room() const {
  const QTextCursor cursor = textCursor();
  const int length = document()->characterCount() - 1;  // without the closing separator
  const int selected = cursor.selectionEnd() - cursor.selectionStart();
  return std::max(0, kMaxLength - (length - selected));
}

void CCaptionEdit::Enforce() {
  // The setPlainText below emits textChanged and so calls this method again before the caret is
  // restored; the flag ends that inner call.
  if (m_enforcing) return;
  const QString text = toPlainText();
  const QString clean = Clean(text);
  if (clean == text) return;
  m_enforcing = true;
  // Keep the caret where it was, less the characters that went before it.
  const int caret = textCursor().position();
  int removedBefore = 0;
  for (int i = 0; i < caret && i < text.size(); ++i)
    if (IsLineBreak(text.at(i))) ++removedBefore;
  setPlainText(clean);
  QTextCursor cursor = textCursor();
  // In "AB\nCD" a caret at 4 moves to 3 and still stands between C and D. The clamp covers a caret
  // that stood in a cut-off tail.
  cursor.setPosition(std::clamp(caret - removedBefore, 0, int(clean.size())));
  setTextCursor(cursor);
  m_enforcing = false;
}

void CCaptionEdit::keyPressEvent(QKeyEvent* event) {
  if (m_finished) {
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      Finish(true);
      return;
    case Qt::Key_Escape:
      event->accept();
      Finish(false);
      return;
    default:
      break;
  }
  const QString text = event->text();
  // Keys without printable text, such as Backspace and the arrows, and Ctrl shortcuts skip this
  // test, so they work in a full editor too.
  if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
    const QString fits = Clean(text, Room());
    if (fits.isEmpty()) {
      event->accept();  // full: the character is refused
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void CCaptionEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // The editor's own context menu takes the focus only for a moment.
  if (event->reason() == Qt::PopupFocusReason) return;
  Finish(true);
}

bool CCaptionEdit::canInsertFromMimeData(const QMimeData* source) const {
  return !m_finished && source && source->hasText();
}

void CCaptionEdit::insertFromMimeData(const QMimeData* source) {
  if (m_finished || !source || !source->hasText()) return;
  const QString fits = Clean(source->text(), Room());
  textCursor().insertText(fits);
  ensureCursorVisible();
}

void CCaptionEdit::Finish(bool confirmed) {
  // Moving the focus below can call focusOutEvent, which calls Finish(true). Because the flag is
  // already set, that call does nothing and an Escape stays a cancel.
  if (m_finished) return;
  m_finished = true;
  setReadOnly(true);
  const QString text = toPlainText();
  // A blank caption is not accepted even when confirmed; the text itself is passed on untrimmed.
  const bool accepted = confirmed && !text.trimmed().isEmpty();
  QPointer<QWidget> parent = parentWidget();
  QPointer<CCaptionEdit> self(this);
  // Back to the parent first, so that the owner sees the focus where it belongs.
  if (parent && hasFocus()) parent->setFocus(Qt::OtherFocusReason);
  // Handlers run by the focus change may have deleted this editor.
  if (!self) return;
  emit editFinished(text, accepted);
}
