#include "velimagectrl.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "iconfile.h"
#include "platform/drivemap.h"
#include "tessel41/dibpal.h"
#include "tessel41/fittedimage.h"
#include "tessel41/dib.h"
#include "tessel41/dialogex.h"
#include "tessel41/theme.h"
#include "velimage_res.h"

using platform::HRESULT;

namespace {
// The program passes DOS paths ("C:\GAMES\GAME.ICO", matched without regard to case
// through the drive map); a path that starts with "/" is taken as a host path.
QString HostPathOf(const QString& path) {
  if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) return path;
  return platform::DosToHostPath(path);
}

// The device pixels inside the control's edge, where a picture is fitted.
QSize ImageBox(const QRect& bounds, qreal devicePixelRatio) {
  const QRect inner = bounds.adjusted(2, 2, -2, -2);
  return QSize(int(std::lround(inner.width() * devicePixelRatio)),
               int(std::lround(inner.height() * devicePixelRatio)));
}
}  // namespace

CVelImageCtrl::CVelImageCtrl(QWidget* parent) : QWidget(parent) {
  velimage::ObjectCreated();
  platform::SetControlOfWindow(this, this);
}

CVelImageCtrl::~CVelImageCtrl() {
  platform::SetControlOfWindow(this, nullptr);
  m_pDIB.reset();
  DestroyIcon();
  velimage::ObjectDestroyed();
}

void CVelImageCtrl::DestroyIcon() { m_hIcon.reset(); }

namespace {
// The About box is a template of VELIMAGE's module: that module is the current
// resource module while the dialog is built, and the caller's again once it runs.
class CAboutDlg : public CDialogEx {
 public:
  explicit CAboutDlg(QWidget* parent) : CDialogEx(velimage::IDD_ABOUTBOX_VELIMAGE, parent) {}

  int DoModal() override {
    m_previous = tessel41::CurrentResourceModule();
    m_restored = false;
    tessel41::SetCurrentResourceModule(&velimage::Module());
    const int result = CDialogEx::DoModal();
    Restore();
    return result;
  }
  BOOL OnInitDialog() override {
    Restore();
    return CDialogEx::OnInitDialog();
  }

 private:
  void Restore() {
    if (m_restored) return;
    tessel41::SetCurrentResourceModule(m_previous);
    m_restored = true;
  }
  platform::HINSTANCE m_previous = nullptr;
  bool m_restored = true;
};
}  // namespace

void CVelImageCtrl::AboutBox() {
  velimage::Module();  // makes sure the module's templates are registered
  CAboutDlg dlg(this);
  dlg.DoModal();
}

BOOL CVelImageCtrl::SetImage(const QString& path) {
  const QString file = HostPathOf(path);
  // The icon test looks at the whole path, folders included, as the control always has.
  if (path.toLower().contains(QLatin1String(".ico"))) {
    std::unique_ptr<QImage> icon = velimage::LoadIconFile(file);
    DestroyIcon();
    if (icon) {
      m_hIcon = std::move(icon);
      m_pDIB.reset();
      m_strImageFile.clear();
      m_image = QImage();
    }
    update();
    return m_hIcon ? TRUE : FALSE;
  }

  // A PNG, JPEG, WebP or SVG picture: decoded through the panels' path, with its
  // limits, at the size it is drawn.
  if (tessel41::IsImageFileName(file)) {
    m_pDIB.reset();
    DestroyIcon();
    m_strImageFile = file;
    m_image = tessel41::DecodeFittedImage(file, ImageBox(rect(), devicePixelRatioF()));
    if (m_image.isNull()) m_strImageFile.clear();
    update();
    return m_image.isNull() ? FALSE : TRUE;
  }

  m_strImageFile.clear();
  m_image = QImage();
  QFile bmp(file);
  // A file that exists but cannot be read counts as missing: FALSE, nothing shown.
  if (!file.isEmpty() && QFileInfo(file).isFile() && bmp.open(QIODevice::ReadOnly)) {
    m_pDIB.reset();
    auto dib = std::make_unique<CDIB>();
    if (dib->Load(&bmp)) {
      m_rcImage = QRect(0, 0, dib->GetWidth(), dib->GetHeight());
      m_pDIB = std::move(dib);
      DestroyIcon();
      update();
      return TRUE;
    }
  }
  m_pDIB.reset();
  DestroyIcon();
  update();
  return FALSE;
}

void CVelImageCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  OnDraw(&painter, rect());
}

void CVelImageCtrl::OnDraw(QPainter* pdc, const QRect& rcBounds) {
  DrawSunkenEdge(pdc, rcBounds);
  if (m_pDIB) {
    // The product palette, as every window of the product draws.
    CPalette* oldPalette = SelectPalette(pdc, QelGetPalette(), FALSE);
    RealizePalette(pdc);
    const int width = m_rcImage.width();
    const int height = m_rcImage.height();
    if (width < rcBounds.width() && height < rcBounds.height()) {
      m_pDIB->Draw(pdc, rcBounds.left() + (rcBounds.width() - width) / 2,
                   rcBounds.top() + (rcBounds.height() - height) / 2, SRCCOPY);
    } else {
      const QRect inner = rcBounds.adjusted(2, 2, -2, -2);
      m_pDIB->StretchDraw(pdc, inner.left(), inner.top(), inner.width(), inner.height(), 0, 0, width,
                          height, SRCCOPY);
    }
    SelectPalette(pdc, oldPalette, FALSE);
  } else if (!m_strImageFile.isEmpty()) {
    // Fitted inside the edge with its aspect kept, centred on whole device pixels
    // and drawn one image pixel to one device pixel.
    const QTransform t = pdc->deviceTransform();
    const qreal dpr = std::max<qreal>(1.0, std::hypot(t.m11(), t.m12()));
    const QSize box = ImageBox(rcBounds, dpr);
    if (m_image.size() != m_image.size().scaled(box, Qt::KeepAspectRatio))
      m_image = tessel41::DecodeFittedImage(m_strImageFile, box);
    if (!m_image.isNull()) {
      const QRect inner = rcBounds.adjusted(2, 2, -2, -2);
      const qreal left = std::round(inner.left() * dpr) + (box.width() - m_image.width()) / 2;
      const qreal top = std::round(inner.top() * dpr) + (box.height() - m_image.height()) / 2;
      QImage shown = m_image;
      shown.setDevicePixelRatio(dpr);
      pdc->save();
      pdc->setRenderHint(QPainter::SmoothPixmapTransform, false);
      pdc->drawImage(QPointF(left / dpr, top / dpr), shown);
      pdc->restore();
    }
  } else if (m_hIcon) {
    const int size = velimage::kDefaultIconSize;
    pdc->drawImage(QRect(rcBounds.left() + (rcBounds.width() - size) / 2,
                         rcBounds.top() + (rcBounds.height() - size) / 2, size, size),
                   *m_hIcon);
  }
}

void DrawSunkenEdge(QPainter* pdc, const QRect& r) {
  if (!pdc || r.width() <= 0 || r.height() <= 0) return;
  // Outer border: shadow top-left, highlight bottom-right; inner border: dark shadow
  // top-left, light bottom-right (the classic 3-D colours).
  const QColor shadow(128, 128, 128), highlight(255, 255, 255), dark(0, 0, 0), light(192, 192, 192);
  auto border = [pdc](const QRect& b, const QColor& topLeft, const QColor& bottomRight) {
    if (b.width() <= 0 || b.height() <= 0) return;
    pdc->fillRect(QRect(b.left(), b.top(), b.width() - 1, 1), topLeft);
    pdc->fillRect(QRect(b.left(), b.top(), 1, b.height() - 1), topLeft);
    pdc->fillRect(QRect(b.left(), b.bottom(), b.width(), 1), bottomRight);
    pdc->fillRect(QRect(b.right(), b.top(), 1, b.height()), bottomRight);
  };
  border(r, shadow, highlight);
  border(r.adjusted(1, 1, -1, -1), dark, light);
}

std::vector<platform::CLSID> CVelImageCtrl::GetPropPageIDs() const {
  return {velimage::CLSID_VelImagePropPage};
}

HRESULT CVelImageCtrl::Invoke(platform::DISPID id, WORD flags, const QVariantList& args,
                              QVariant* result) {
  if (!(flags & platform::DISPATCH_METHOD)) return platform::DISP_E_MEMBERNOTFOUND;
  switch (id) {
    case dispidSetImage: {
      if (args.size() != 1) return platform::DISP_E_BADPARAMCOUNT;
      if (args[0].typeId() != QMetaType::QString) return platform::DISP_E_TYPEMISMATCH;
      const bool ok = SetImage(args[0].toString()) != FALSE;
      if (result) *result = ok;
      return platform::S_OK;
    }
    case platform::DISPID_ABOUTBOX:
      if (!args.isEmpty()) return platform::DISP_E_BADPARAMCOUNT;
      AboutBox();
      if (result) *result = QVariant();
      return platform::S_OK;
    default:
      return platform::DISP_E_MEMBERNOTFOUND;
  }
}
