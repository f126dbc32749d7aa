#pragma once
// CDIBButton: a push button drawn entirely from the program's bitmaps, one each for
// the normal, pressed, focused and disabled looks (the frame's on-screen buttons).
// The caption is not drawn; its "&" still makes the key a mnemonic.
#include <QPushButton>

#include "platform/win32.h"

class CDIB;
class QKeyEvent;
class QPaintEvent;
class QPainter;

class CDIBButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CDIBButton(QWidget* parent = nullptr);
  CDIBButton(const QString& caption, QWidget* parent);
  // Deletes whichever of the four bitmaps exist.
  ~CDIBButton() override;
  CDIBButton(const CDIBButton&) = delete;
  CDIBButton& operator=(const CDIBButton&) = delete;

  // Loads each non-zero bitmap id from the program's resources into a new CDIB.
  // FALSE at once, loading nothing, when the button already has a normal bitmap;
  // FALSE when the normal bitmap does not load (nor is anything else loaded then);
  // otherwise TRUE only when every other requested bitmap loaded too. A bitmap that
  // failed keeps a new CDIB's blank picture and is drawn as such.
  BOOL LoadBitmaps(UINT normal, UINT pressed = 0, UINT focused = 0, UINT disabled = 0);

  // Resizes the button to the normal bitmap, in place; nothing without one.
  void SizeToContent();

  // The bitmap drawn for an item state (ODS_SELECTED, ODS_FOCUS, ODS_DISABLED of
  // tessel41/dlgitem.h): pressed, else focused, else normal or, when disabled, the
  // disabled one; a missing bitmap gives way to the next choice. Null without a
  // normal bitmap.
  CDIB* ChooseBitmap(UINT itemState) const;
  // The item state the button is in now.
  UINT ItemState() const;

  CDIB* GetNormalBitmap() const { return m_pNormal; }
  CDIB* GetPressedBitmap() const { return m_pPressed; }  // for tests
  CDIB* GetFocusedBitmap() const { return m_pFocused; }  // for tests
  CDIB* GetDisabledBitmap() const { return m_pDisabled; }  // for tests

 protected:
  // Draws the state's bitmap at (0, 0) with the product palette selected.
  virtual void DrawItem(QPainter* dc, UINT itemState);
  void paintEvent(QPaintEvent* event) override;
  // Every character is sent on unchanged to the main window first, so that the
  // remote's keys work while a button has the focus; then the button's own keys.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CDIB* m_pNormal = nullptr;
  CDIB* m_pPressed = nullptr;
  CDIB* m_pFocused = nullptr;
  CDIB* m_pDisabled = nullptr;
};
