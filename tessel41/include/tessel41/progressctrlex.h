#pragma once
// Progress bar whose background can be tiled with a texture; without one (always, in
// this system) the platform paints it as usual.
#include <QObject>
#include <QPointer>

#include "platform/module.h"
#include "platform/win32.h"

class CDIB;
class QEvent;
class QPainter;
class QProgressBar;
class QWidget;

class CProgressCtrlEx : public QObject {
 public:
  CProgressCtrlEx() = default;
  ~CProgressCtrlEx() override;
  CProgressCtrlEx(const CProgressCtrlEx&) = delete;
  CProgressCtrlEx& operator=(const CProgressCtrlEx&) = delete;

  BOOL CreateFromDlgItem(UINT nID, QWidget* pParent);
  BOOL Attach(QProgressBar* pBar);
  void Detach();
  QProgressBar* GetSafeHwnd() const;

  // Accepted and ignored: the system never gives the bar a texture.
  void SetBkResource(platform::HINSTANCE hInst, UINT nID);
  // FALSE with no texture (the platform erases); otherwise tiles it and returns TRUE.
  BOOL OnEraseBkgnd(QPainter* pDC);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

  CDIB* m_pBackGndDIB = nullptr;

 private:
  QPointer<QProgressBar> m_hWnd;
};
