// The control inside dialogs: its About box, its property page, and a dialog
// template that names it by class id.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "fixtures.h"
#include "platform/classregistry.h"
#include "support/test_env.h"
#include "tessel41/dlgitem.h"
#include "tessel41/dlgtemplate.h"
#include "viewbase/velimage.h"

using namespace platform;

namespace {

// Texts of the labels that show when w does.
QStringList LabelTexts(const QWidget* w) {
  QStringList texts;
  for (const QLabel* label : w->findChildren<QLabel*>())
    if (label->isVisibleTo(w)) texts << label->text();
  return texts;
}

// A dialog with the picture control as control 1030, the way the program's
// templates name it.
const tessel41::DialogTemplate kPictureDialog = {
    9001,
    WS_POPUP | WS_CAPTION,
    160,
    120,
    "Picture",
    {
        {1030, "{116D62C4-49E5-4069-BFDD-E8E634727F90}", WS_CHILD | WS_VISIBLE, "", 7, 7, 146, 80},
        {IDOK, "Button", BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE, "OK", 55, 95, 50, 14},
    },
};

}  // namespace

TEST(VelImageDialogs, AboutBoxShowsItsTextsAndReturnsAfterOk) {
  ASSERT_TRUE(vitest::RegisterModule());
  QWidget parent;
  IControl* control = nullptr;
  ASSERT_EQ(CoCreateInstance(CVelImage::clsid, &parent, &control), S_OK);

  QString caption;
  QStringList texts;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    texts = LabelTexts(box);
    auto* ok = qobject_cast<QAbstractButton*>(tessel41::GetDlgItem(box, IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    ok->click();
  });
  // Never hang: whatever is still open after a while is closed.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(10000);
  EXPECT_EQ(control->Invoke(DISPID_ABOUTBOX, DISPATCH_METHOD, {}, nullptr), S_OK);
  EXPECT_TRUE(guard.isActive()) << "closed by the guard, not by OK";
  EXPECT_EQ(caption, QStringLiteral("About VelImage Control"));
  EXPECT_TRUE(texts.contains(QStringLiteral("Velmora Picture Control, Version 1.0"))) << texts.join('|').toStdString();
}

TEST(VelImageDialogs, PropertyPageIsCreatableByItsClassId) {
  ASSERT_TRUE(vitest::RegisterModule());
  CLSID page{};
  ASSERT_EQ(CLSIDFromProgID(QStringLiteral("VELIMAGE.VelImagePropPage.1"), &page), S_OK);
  QWidget parent;
  IControl* control = nullptr;
  ASSERT_EQ(CoCreateInstance(page, &parent, &control), S_OK);
  EXPECT_EQ(control->Window()->windowTitle(), QStringLiteral("General"));
  EXPECT_TRUE(LabelTexts(control->Window())
                  .contains(QStringLiteral(
                      "TODO: Place controls to manipulate properties of VelImage Control on this dialog.")));
  EXPECT_EQ(control->Invoke(1, DISPATCH_METHOD, {QStringLiteral("x")}, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(VelImageDialogs, ATemplateNamingTheClassIdMakesTheControlAndADialogBindsIt) {
  ASSERT_TRUE(vitest::RegisterModule());
  const QString bmp = vltest::MakeTempDir() + QStringLiteral("/A.BMP");
  ASSERT_TRUE(vltest::WriteFile(bmp, vitest::MakeBmp(40, 30, QColor(255, 0, 0))));

  CVelImage picture;  // a dialog's member: constructed before the template is built
  QWidget dialog;
  ASSERT_TRUE(tessel41::BuildDialog(kPictureDialog, &dialog, nullptr));
  ASSERT_TRUE(picture.SubclassDlgItem(1030, &dialog));
  EXPECT_EQ(ControlOfWindow(picture.GetSafeHwnd()) != nullptr, true);
  EXPECT_EQ(tessel41::GetDlgCtrlID(picture.GetSafeHwnd()), 1030);
  EXPECT_TRUE(picture.SetImage(bmp));
  const QImage shot = vitest::Grab(picture.GetSafeHwnd());
  EXPECT_EQ(vitest::BoundsOfColour(shot, QColor(255, 0, 0)),
            QRect((shot.width() - 40) / 2, (shot.height() - 30) / 2, 40, 30));

  // Unregistered: the dialog still opens with a placeholder, and nothing binds.
  ASSERT_EQ(UnregisterServer(vitest::ModulePath()), S_OK);
  CVelImage missing;
  QWidget other;
  ASSERT_TRUE(tessel41::BuildDialog(kPictureDialog, &other, nullptr));
  EXPECT_FALSE(missing.SubclassDlgItem(1030, &other));
  EXPECT_FALSE(missing.SetImage(bmp));
}
