#pragma once
// CBarButton: a push button of the frame's bars drawn entirely from the program's
// bitmaps, one each for the normal, pressed, focused and disabled looks. The caption
// is not drawn; its "&" still makes the key a mnemonic. Characters typed while the
// button has the focus go on to the main window first, so the remote's keys keep
// working.
#include <QPushButton>

#include "platform/win32.h"

class CDIB;
class QKeyEvent;
class QPaintEvent;

class CBarButton : public QPushButton {
  Q_OBJECT

 public:
  CBarButton(const QString& caption, QWidget* parent);
  ~CBarButton() override;
  CBarButton(const CBarButton&) = delete;
  CBarButton& operator=(const CBarButton&) = delete;

  // Loads each non-zero bitmap id from the program's resources. FALSE, loading
  // nothing, when the button already has a normal bitmap; FALSE when the normal
  // bitmap does not load; otherwise TRUE only when every other requested one loaded.
  BOOL LoadBitmaps(UINT normal, UINT pressed = 0, UINT focused = 0, UINT disabled = 0);
  // Resizes the button to its normal bitmap, in place.
  void SizeToContent();

  // The bitmap drawn now: pressed, else focused, else normal (the disabled one while
  // disabled); a missing bitmap gives way to the next choice. Null without a normal one.
  CDIB* CurrentBitmap() const;
  CDIB* NormalBitmap() const { return m_pNormal; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CDIB* m_pNormal = nullptr;
  CDIB* m_pPressed = nullptr;
  CDIB* m_pFocused = nullptr;
  CDIB* m_pDisabled = nullptr;
};
