#pragma once
// Repaints an icon static of a dialog with the product palette: the static's icon at
// the top-left corner of its client area, nothing else.
#include <QObject>
#include <QPointer>

#include "platform/win32.h"

class QEvent;
class QLabel;
class QWidget;

class CIconEx : public QObject {
 public:
  CIconEx() = default;
  ~CIconEx() override;
  CIconEx(const CIconEx&) = delete;
  CIconEx& operator=(const CIconEx&) = delete;

  // Attaches to the parent's static with that id (a QLabel), replacing any library
  // object attached to it. FALSE when there is no such static.
  BOOL CreateFromDlgItem(UINT nID, QWidget* pParent);
  void Detach();
  QLabel* GetSafeHwnd() const;

 protected:
  void OnPaint();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QLabel> m_hWnd;
};
