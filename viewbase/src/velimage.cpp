/*
 * Hosts a control made from a class id, either in a window of its own or in one already present in
 * a dialog. Constructing a CVelImage also installs the factory that makes controls from class id
 * text, so one must be constructed, or InstallClassIdControls called, before a dialog relies on
 * that. Once a window is attached, SetImage reaches the control through Invoke.
 */
#include "viewbase/velimage.h"

#include "tessel41/dlgitem.h"
#include "tessel41/dlgtemplate.h"

// Same value as the control's own class id; the registration test holds them together.
const platform::CLSID CVelImage::clsid = {
    0x116D62C4, 0x49E5, 0x4069, {0xBF, 0xDD, 0xE8, 0xE6, 0x34, 0x72, 0x7F, 0x90}};

namespace {
constexpr int kDispidSetImage = 1;

QWidget* CreateByClassId(const platform::CLSID& clsid, QWidget* parent, platform::IControl** control) {
  *control = nullptr;
  if (platform::FAILED(platform::CoCreateInstance(clsid, parent, control)) || !*control) return nullptr;
  return (*control)->Window();
}
}  // namespace

namespace vlplay {
// The flag makes later calls return at once, so a factory set elsewhere afterwards is not
// replaced.
void InstallClassIdControls() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  tessel41::SetClassIdControlFactory([](const QString& text, QWidget* parent, int id) -> QWidget* {
    platform::CLSID clsid{};
    platform::IControl* control = nullptr;
    if (!platform::GUIDFromString(text, &clsid)) return nullptr;
    QWidget* w = CreateByClassId(clsid, parent, &control);
    if (w) tessel41::SetDlgCtrlID(w, id);
    return w;
  });
}
}  // namespace vlplay

CVelImage::CVelImage() { vlplay::InstallClassIdControls(); }

// Deletes the window whether Create made it or SubclassDlgItem found it in a dialog.
CVelImage::~CVelImage() { delete m_window.data(); }

BOOL CVelImage::Create(const QString& windowName, DWORD style, const QRect& rect, QWidget* parent, UINT id) {
  // One object holds one window; a second Create fails and leaves the first untouched.
  if (m_window) return FALSE;
  platform::IControl* control = nullptr;
  QWidget* w = CreateByClassId(clsid, parent, &control);
  if (!w) return FALSE;
  m_window = w;
  m_control = control;
  w->setWindowTitle(windowName);
  w->setGeometry(rect);
  tessel41::SetDlgCtrlID(w, static_cast<int>(id));
  tessel41::SetWindowStyle(w, style);
  w->setVisible((style & WS_VISIBLE) != 0);
  return TRUE;
}

BOOL CVelImage::SubclassDlgItem(UINT id, QWidget* parent) {
  if (m_window || !parent) return FALSE;
  QWidget* w = tessel41::GetDlgItem(parent, static_cast<int>(id));
  platform::IControl* control = platform::ControlOfWindow(w);
  if (!control) return FALSE;
  m_window = w;
  m_control = control;
  return TRUE;
}

BOOL CVelImage::SetImage(const QString& path) {
  if (!m_window || !m_control) return FALSE;
  QVariant result;
  const platform::HRESULT hr =
      m_control->Invoke(kDispidSetImage, platform::DISPATCH_METHOD, {path}, &result);
  // The call can succeed and still report false, so both are checked.
  return platform::SUCCEEDED(hr) && result.toBool() ? TRUE : FALSE;
}
