// A disabled Cancel button stops Escape and the title bar's close in every kind of
// product window: template dialogs, sheets, message boxes and dialogs taken over by
// the message box's watch.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include "dialogs_support.h"
#include "tessel41/dialogex.h"
#include "tessel41/dib.h"
#include "tessel41/msgbox.h"
#include "tessel41/propsheetex.h"

using namespace tessel41;

namespace {

constexpr DWORD kCtl = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

const DialogTemplate kAsk{120,
                          DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          160,
                          40,
                          "Ask",
                          {{1, "Button", kCtl | BS_DEFPUSHBUTTON, "OK", 40, 20, 50, 14},
                           {2, "Button", kCtl, "Cancel", 100, 20, 50, 14}}};
const DialogTemplate kPage{121, WS_CHILD | DS_CONTROL, 160, 60, "Page", {}};

const QString kAppName = QStringLiteral("Playmoor");

}  // namespace

TEST(CancelButton, DisabledItStopsEscapeAndClosingUntilEnabledAgain) {
  QGuiApplication::setApplicationDisplayName(kAppName);
  RegisterDialogTemplates(&dlgtest::Module(), {&kAsk, &kPage});
  ResourceModuleScope scope(&dlgtest::Module());
  struct Case {
    const char* name;
    std::function<int()> run;  // shows the window modally, returns its answer
    int cancelled;             // the answer once Cancel works again
  } cases[] = {
      {"template dialog", [] { return CDialogEx(120, nullptr, TRUE).DoModal(); }, IDCANCEL},
      {"property sheet",
       [] {
         CPropertyPageEx page(&dlgtest::Module(), 121);
         CPropertySheetEx sheet(&dlgtest::Module(), QStringLiteral("Sheet"), nullptr, TRUE);
         sheet.AddPage(&page);
         return sheet.DoModal();
       },
       IDCANCEL},
      {"message box", [] { return QelMessageBox(QStringLiteral("Go on?"), MB_OKCANCEL, 0); },
       IDCANCEL},
      // The first message box above has set the watch up.
      {"dialog taken over by the box's watch",
       [] {
         QDialog dlg;
         dlg.setWindowTitle(kAppName);
         auto* cancel = new QPushButton("Cancel", &dlg);
         SetDlgCtrlID(cancel, IDCANCEL);
         QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
         return dlg.exec();
       },
       QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool blocked = false;
    dlgtest::WhenModal([&](QWidget* w) {
      QWidget* cancel = GetDlgItem(w, IDCANCEL);
      ASSERT_NE(cancel, nullptr);
      cancel->setEnabled(false);
      QTest::keyClick(w, Qt::Key_Escape);
      w->close();
      blocked = w->isVisible();
      cancel->setEnabled(true);
      QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(c.run(), c.cancelled);
    EXPECT_TRUE(blocked);
  }
  UnregisterDialogTemplates(&dlgtest::Module());
}
