#pragma once
// Tab control painted wholly by the library: textured tab faces with light and shadow
// lines in the bevel colours, labels in the given font, an optional coloured disc per
// tab (chosen by the tab's data: 1 red, 2 green, 3 yellow, 4 blue) and the texture
// over the page area below the tabs.
//
// CTabCtrlEx attaches to a QTabBar (a dialog's "SysTabControl32" or any tab bar) and
// takes over its painting. The tab bar keeps its tabs, selection and keys; a bar
// taller than its tabs shows the page area below them.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <optional>

#include "platform/win32.h"
#include "tessel41/dlgitem.h"

class CDIB;
class CDIBPalEx;
class QEvent;
class QPainter;
class QTabBar;
class QWidget;

class CTabCtrlEx : public QObject {
 public:
  CTabCtrlEx();
  ~CTabCtrlEx() override;
  CTabCtrlEx(const CTabCtrlEx&) = delete;
  CTabCtrlEx& operator=(const CTabCtrlEx&) = delete;

  // Attaches to the parent's tab control with that id.
  BOOL CreateFromDlgItem(UINT nID, QWidget* pParent);
  // Attaches to a tab bar (of a sheet, or one made by hand).
  BOOL CreateFromCTabCtrl(QTabBar* pTabCtrl);
  void Detach();
  QTabBar* GetSafeHwnd() const;

  BOOL SetDIBs(CDIB* pBackGnd, CDIB* pFace, CDIBPalEx* pPalette, COLORREF crShadow,
               COLORREF crHighlight);
  // Once the tabs are padded (CalcSize), showing the discs widens every tab by the
  // room the label gives up to its disc, so that disc and label do not crowd.
  void ShowBlips(BOOL bShow);
  // Pads every label with three leading spaces, sets the tab padding to 8 by 4
  // pixels (tabs measured with the label font), repaints and tells the parent the
  // selection changed (TCN_SELCHANGE), so that it lays out the current page again.
  void CalcSize();
  // The label font (copied; null = the default GUI font). Repaints only when bRedraw
  // is exactly 1. The tab sizes follow at the next CalcSize.
  LONG OnWMSetFont(const QFont* hFont, BOOL bRedraw);
  // Paints one tab.
  virtual void DrawItem(DRAWITEMSTRUCT* lpDIS);

  // Display area <-> window rectangle, in the control's parent coordinates: with
  // bLarger the window rectangle whose page area is *pRect, otherwise the page area of
  // the window rectangle *pRect.
  void AdjustRect(BOOL bLarger, QRect* pRect) const;

  // The bottom edge (exclusive) of the lowest tab: where the page area begins.
  int TabsBottom() const;

  CDIB* GetBackGndDIB() const { return m_pBackGndDIB; }
  CDIB* GetFaceDIB() const { return m_pFaceDIB; }
  COLORREF GetShadowColor() const { return m_crShadow; }  // for tests
  COLORREF GetHighlightColor() const { return m_crHighlight; }  // for tests
  COLORREF GetFocusColor() const { return m_crFocus; }  // for tests

 protected:
  BOOL OnEraseBkgnd(QPainter* pDC);
  void OnPaint();
  bool eventFilter(QObject* watched, QEvent* event) override;

  CDIB* m_pBackGndDIB;
  CDIB* m_pFaceDIB;
  CDIBPalEx* m_pPalette;
  COLORREF m_crShadow;
  COLORREF m_crHighlight;
  COLORREF m_crFocus;
  std::optional<QFont> m_hFont;
  BOOL m_bShowBlips = 0;

 private:
  // The tab padding of CalcSize, with the discs' room while they are shown.
  void ApplyPadding();

  QPointer<QTabBar> m_hWnd;
  bool m_bPadded = false;
};
