// CCategoryDlg: the template's controls and button captions, the title in and out,
// the 64-character limit, OK and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "properties/categorydlg.h"
#include "properties/templates.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dlgitem.h"

namespace {

TEST(CategoryDlg, TemplateButtonsFitTheirCaptions) {
  const tessel41::DialogTemplate& tpl = vlplay::CategoryDlgTemplate();
  EXPECT_EQ(tpl.id, IDD_CATEGORY);
  EXPECT_STREQ(tpl.caption, "Category");
  // The check returns a list of faults, so an empty list means that the captions fit.
  EXPECT_EQ(tessel41::CheckButtonCaptions(tpl, &vlplay::Module()), QStringList());
  vlplay::RegisterPropertiesTemplates();
  // The second registration is deliberate: afterwards the lookup must still give this same
  // template object.
  vlplay::RegisterPropertiesTemplates();
  EXPECT_EQ(tessel41::FindDialogTemplate(&vlplay::Module(), IDD_CATEGORY), &tpl);
}

// Runs the dialog with title preset; act works on the open dialog.
int RunDialog(CCategoryDlg& dlg, const std::function<void(QWidget*)>& act) {
  // Queued before DoModal, the call fires inside the modal loop, when the dialog is the active
  // modal window. act has to end the dialog, because DoModal returns only then.
  QTimer::singleShot(0, [act] {
    QWidget* open = QApplication::activeModalWidget();
    ASSERT_NE(open, nullptr);
    act(open);
  });
  return dlg.DoModal();
}

QLineEdit* TitleEdit(QWidget* dlg) {
  return qobject_cast<QLineEdit*>(tessel41::GetDlgItem(dlg, int(IDC_CATEGORY_TITLE)));
}

TEST(CategoryDlg, TitleInAndOut) {
  struct Case {
    const char* what;
    QString preset;
    QString typed;  // replaces the text; empty: left alone
    int button;
    int result;
    QString title;
  } cases[] = {
      {"unchanged", "Arcade", "", IDOK, IDOK, "Arcade"},
      {"renamed", "Arcade", "Puzzles", IDOK, IDOK, "Puzzles"},
      {"cancelled", "Arcade", "Puzzles", IDCANCEL, IDCANCEL, "Arcade"},
      {"too long", "Arcade", QString(70, QChar('x')), IDOK, IDOK, QString(64, QChar('x'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCategoryDlg dlg;
    dlg.m_strTitle = c.preset;
    QString shown, caption, group;
    // Capturing by reference is sound here because RunDialog does not return before the dialog has
    // ended, and the locals outlive it.
    const int result = RunDialog(dlg, [&](QWidget* open) {
      caption = open->windowTitle();
      QLineEdit* edit = TitleEdit(open);
      ASSERT_NE(edit, nullptr);
      shown = edit->text();
      EXPECT_EQ(edit->maxLength(), 64);
      if (!c.typed.isEmpty()) {
        // With the preset selected, the first key replaces it. Without this the 70 x would be
        // added to "Arcade" instead of giving 64 x.
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
      }
      auto* button = qobject_cast<QPushButton*>(tessel41::GetDlgItem(open, c.button));
      ASSERT_NE(button, nullptr);
      button->click();
    });
    EXPECT_EQ(caption, QStringLiteral("Category"));
    EXPECT_EQ(shown, c.preset);
    EXPECT_EQ(result, c.result);
    // In the cancelled case the edit held "Puzzles" when the dialog closed, so this shows that the
    // member takes the edit's text on OK and not on Cancel.
    EXPECT_EQ(dlg.m_strTitle, c.title);
  }
}

}  // namespace
