#pragma once
// Owner-drawn push button of the product: tiled dark texture with a bevelled edge,
// an optional picture, the caption in Arial of height 16, a focus frame and the
// remote key's coloured disc ("blip") left of the caption.
//
// A CButtonEx attaches to a QPushButton (one it creates with Create, or a dialog's
// own with CreateFromDlgItem) and takes over its painting, as subclassing a control
// does; the push button keeps its id, signals and keyboard handling.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "platform/win32.h"
#include "tessel41/dlgitem.h"

class CDIB;
class CStaticBitmap;
class QEvent;
class QFont;
class QPushButton;
class QWidget;

namespace tessel41 {
// The product's caption font: Arial with a cell height of 16 pixels.
QFont MakeArial16();
// The width a push button needs for its caption in that font, with room on either
// side and, with bBlip, the remote disc in front: for laying out buttons of one's own.
int ButtonWidthFor(const QString& caption, bool bBlip);
}  // namespace tessel41

class CButtonEx : public QObject {
 public:
  enum IRButtonType { irNone = 0, irRed = 1, irGreen = 2, irYellow = 3, irBlue = 4 };

  CButtonEx();
  ~CButtonEx() override;
  CButtonEx(const CButtonEx&) = delete;
  CButtonEx& operator=(const CButtonEx&) = delete;

  // A new visible owner-drawn push button (style 0x5000000B) at rect in parent.
  BOOL Create(QString caption, const QRect& rect, QWidget* parent, UINT nID,
              IRButtonType type = irNone);
  // Attaches to the parent's push button with that id, replacing any library object
  // attached to it, and adds the owner-draw style.
  BOOL CreateFromDlgItem(UINT nID, QWidget* parent, IRButtonType type = irNone);
  // Lets go of the push button: it paints as a plain Qt button again.
  void Detach();

  void SetIRButtonType(IRButtonType type) { m_IRButtonType = type; }
  IRButtonType GetIRButtonType() const { return m_IRButtonType; }
  void ShowBlips(BOOL bShow);
  BOOL AreBlipsShown() const { return m_bShowBlips; }  // for tests
  void SetPermanentBlips(BOOL bPermanent) { m_bPermanentBlips = bPermanent; }
  // The disc is drawn now: a type, blips on, and permanent blips or the button's
  // window in front.
  BOOL IsBlipShown() const { return BlipVisible() ? TRUE : FALSE; }
  void SetTextClr(COLORREF cr) { m_crText = cr; }
  void SetBackGndClr(COLORREF cr) { m_crBackGnd = cr; }
  void SetBitmap(CDIB* pImage, CDIB* pMask) {
    m_pImage = pImage;
    m_pMask = pMask;
  }
  void SetBackGndBitmap(CDIB* pDIB) { m_pBackGndDIB = pDIB; }
  // Caption font (not owned); does not send the font to the window.
  void SetFont(QFont* pFont) {
    m_pFont = pFont;
    m_bUseCustomFont = 1;
  }
  // The caption font in use: null until the first custom-font caption is drawn.
  const QFont* GetFont() const { return m_pFont; }  // for tests
  COLORREF GetTextClr() const { return m_crText; }  // for tests
  COLORREF GetDisabledTextClr() const { return m_crDisabledText; }  // for tests
  COLORREF GetFocusClr() const { return m_crFocus; }  // for tests
  void UseSystemFont() { m_bUseCustomFont = 0; }
  void UseCustomFont() { m_bUseCustomFont = 1; }
  BOOL IsUsingCustomFont() const { return m_bUseCustomFont == 1; }
  BOOL IsFocus() const { return (GetState() & BST_FOCUS) != 0; }
  BOOL IsHighLighted() const { return (GetState() & BST_PUSHED) != 0; }
  // A default push button (for an owner-drawn one: the push button's default flag).
  BOOL IsDefault() const;

  // Paints the button into lpDIS->hDC.
  virtual void DrawItem(DRAWITEMSTRUCT* lpDIS);

  // The attached window.
  QPushButton* GetButton() const;
  QWidget* GetSafeHwnd() const;
  UINT GetDlgCtrlID() const;
  DWORD GetStyle() const;
  // Button state bits: BST_PUSHED while down, BST_FOCUS while focused.
  UINT GetState() const;
  void Invalidate(BOOL bErase = TRUE);
  // The draw-item record the platform would send for the button's current state.
  DRAWITEMSTRUCT MakeDrawItem(QPainter* pDC) const;

  // Live CButtonEx objects and the shared default caption font.
  static UINT m_UseCount;
  static QFont* m_pDefaultCustomFont;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QFont* GetCustomFont();
  // Whether the disc is drawn now: a type, blips on, and permanent blips or the
  // button's top-level window in front.
  bool BlipVisible() const;
  static CStaticBitmap* Blip(IRButtonType type);
  void Attach(QPushButton* button, bool owned);

  IRButtonType m_IRButtonType = irNone;
  BOOL m_bUseCustomFont = 1;
  QFont* m_pFont = nullptr;
  BOOL m_bPermanentBlips = 0;
  COLORREF m_crFocus;
  BOOL m_bShowBlips = 1;
  COLORREF m_crText;
  COLORREF m_crBackGnd = 0;
  COLORREF m_crDisabledText;
  CDIB* m_pImage = nullptr;
  CDIB* m_pMask = nullptr;
  CDIB* m_pBackGndDIB;

  QPointer<QPushButton> m_hWnd;
  bool m_bOwnsWindow = false;
};
