#pragma once
// CVelImage: the child window through which dialogs host the picture control. The
// control is created by its class id from the class registry; SetImage calls the
// control's method with dispatch id 1.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/classregistry.h"

class CVelImage {
 public:
  // The picture control's class id ("VELIMAGE.VelImageCtrl.1").
  static const platform::CLSID clsid;

  CVelImage();
  // Destroys the control window, as a window object does with its window.
  ~CVelImage();
  CVelImage(const CVelImage&) = delete;
  CVelImage& operator=(const CVelImage&) = delete;

  // Creates the control as a child of parent at rect with control id id; the window
  // is shown when style has WS_VISIBLE. windowName is kept as the window's title.
  // FALSE when the control is not registered or cannot be created.
  BOOL Create(const QString& windowName, DWORD style, const QRect& rect, QWidget* parent, UINT id);

  // Binds the control that parent's dialog template created with that id.
  // FALSE when parent has no such child or the child is not a control.
  BOOL SubclassDlgItem(UINT id, QWidget* parent);

  // Shows the picture at path; the control's own result (FALSE also when there is no
  // control or the call fails).
  BOOL SetImage(const QString& path);

  QWidget* GetSafeHwnd() const { return m_window.data(); }

 private:
  QPointer<QWidget> m_window;
  platform::IControl* m_control = nullptr;
};

namespace vlplay {
// Lets dialog templates name controls by class id ("{...}" as the class name): the
// builder then creates them through the class registry. Idempotent; CVelImage's
// constructor calls it too.
void InstallClassIdControls();
}  // namespace vlplay
