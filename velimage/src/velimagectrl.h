#pragma once
// CVelImageCtrl: the picture control. Shows one picture file, a BMP bitmap, an icon
// or a PNG, JPEG, WebP or SVG picture, inside a sunken edge; its only method is SetImage (dispatch id 1), and
// AboutBox has the standard dispatch id.
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/classregistry.h"

class CDIB;
class QImage;
class QPainter;

class CVelImageCtrl : public QWidget, public platform::IControl {
 public:
  enum { dispidSetImage = 1 };

  explicit CVelImageCtrl(QWidget* parent = nullptr);
  ~CVelImageCtrl() override;

  // Loads the picture at path (a DOS path or a host path): an icon when the path
  // contains ".ico" anywhere (in any case); a PNG, JPEG, WebP or SVG picture by its
  // extension, fitted inside the edge with its aspect kept at the screen's scale
  // (FALSE, nothing shown, when it is damaged or refused as too large:
  // tessel41/fittedimage.h); otherwise a BMP file. See the .cpp for what each
  // outcome leaves shown.
  BOOL SetImage(const QString& path);
  // Shows the About box modally.
  void AboutBox();

  // The property pages the control reports.
  std::vector<platform::CLSID> GetPropPageIDs() const;
  // Version exchanged as the control's persistent state.
  static constexpr WORD kVersionMajor = 1;
  static constexpr WORD kVersionMinor = 0;

  // Draws the control into bounds.
  void OnDraw(QPainter* pdc, const QRect& rcBounds);

  bool HasIcon() const { return m_hIcon != nullptr; }
  bool HasBitmap() const { return m_pDIB != nullptr; }
  bool HasImage() const { return !m_strImageFile.isEmpty(); }

  // IControl
  platform::HRESULT Invoke(platform::DISPID id, WORD flags, const QVariantList& args,
                           QVariant* result) override;
  QWidget* Window() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DestroyIcon();

  std::unique_ptr<QImage> m_hIcon;  // the icon shown, or none
  QRect m_rcImage;                  // (0, 0, width, height) of the bitmap last loaded
  std::unique_ptr<CDIB> m_pDIB;     // the bitmap shown, or none
  QString m_strImageFile;           // the PNG, JPEG, WebP or SVG picture shown, or none
  QImage m_image;                   // it, as decoded for the size last drawn
};

// Draws the platform's sunken edge (outer and inner sunken borders on all four sides)
// on rect, without shrinking it.
void DrawSunkenEdge(QPainter* pdc, const QRect& rect);
