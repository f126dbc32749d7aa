#pragma once
// Trackbar with a framed thumb: the platform paints the slider, then the thumb gets a
// raised black-and-white frame (and the background texture, when one is set).
#include <QObject>
#include <QPointer>
#include <QRect>

#include "platform/module.h"
#include "platform/win32.h"

class CDIB;
class QEvent;
class QPainter;
class QSlider;
class QWidget;

class CSliderCtrlEx : public QObject {
 public:
  CSliderCtrlEx() = default;
  ~CSliderCtrlEx() override;
  CSliderCtrlEx(const CSliderCtrlEx&) = delete;
  CSliderCtrlEx& operator=(const CSliderCtrlEx&) = delete;

  BOOL CreateFromDlgItem(UINT nID, QWidget* pParent);
  BOOL Attach(QSlider* pSlider);
  void Detach();
  QSlider* GetSafeHwnd() const;

  // Accepted and ignored: the system never gives the slider a texture.
  void SetBkResource(platform::HINSTANCE hInst, UINT nID);
  // Tiles the texture over the client area; FALSE when there is none.
  BOOL FillBackground(QPainter* pDC);
  BOOL OnEraseBkgnd(QPainter* pDC) { return FillBackground(pDC); }
  // The thumb's rectangle, as the trackbar reports it.
  QRect GetThumbRect() const;

 protected:
  void OnPaint(QEvent* event);
  bool eventFilter(QObject* watched, QEvent* event) override;

  CDIB* m_pBackGndDIB = nullptr;

 private:
  QPointer<QSlider> m_hWnd;
};
