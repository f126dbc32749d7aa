#pragma once
// The program's own help window: the installed help pages shown by the program
// itself, in the product's look, and driven by the remote as well as the keyboard.
// Up/Down and Tab/Shift+Tab move between the links of the page, Return (the
// remote's OK) follows the focused one, Escape (Back) goes back one page and closes
// the window at the first. Only pages of the help folder are followed; the desktop's
// browser is there from a button for whoever wants it.
//
// The window is application-modal while it is open: the frame and the views beneath
// get no key and no character, and the remote's coloured keys press its buttons.
#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "platform/win32.h"
#include "tessel41/themedwindow.h"

class QPushButton;

namespace vlplay {

// The page view: the keyboard's link walk of the browser, also on Up and Down.
class CHelpBrowser : public QTextBrowser {
 public:
  explicit CHelpBrowser(QWidget* parent);
  // Moves the link focus to the next (or previous) link of the page; FALSE when there
  // is none that way.
  BOOL FocusLink(bool next);
  // The address the focused link leads to; empty when no link has the focus.
  QString FocusedLink() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class CHelpWindow : public QDialog, public CThemedWindow {
 public:
  // Control ids of the buttons (Close is IDCANCEL).
  static constexpr int kBackId = 0x3801;
  static constexpr int kBrowserId = 0x3802;

  // A window over parent (the frame or the dialog that asked for help), with the
  // coloured keys' discs when the frame it belongs to has the remote; it deletes
  // itself when closed.
  explicit CHelpWindow(QWidget* parent);
  ~CHelpWindow() override;

  // The open help window, or null.
  static CHelpWindow* Current();
  // Shows page (a local file) in the open window, or in a new one over parent:
  // centred on it, raised and activated. The history starts again at page.
  static CHelpWindow* Open(const QString& page, QWidget* parent);

  void ShowPage(const QString& page);
  // Back one page; closes the window at the first page.
  void GoBack();
  // A character from the remote or the keyboard: the coloured keys press the button
  // that shows their disc. Every character is the window's: TRUE.
  BOOL HandleChar(QChar ch);
  // Hands the page shown to the desktop's browser (HelpPageOpener); says so when
  // none takes it.
  BOOL OpenInBrowser();

  CHelpBrowser* GetBrowser() const { return m_pBrowser; }  // for tests
  QUrl CurrentPage() const;

 protected:
  void OnDialogCommand(int nID) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnAnchorClicked(const QUrl& url);
  void Layout();

  CHelpBrowser* m_pBrowser = nullptr;
  QStringList m_folders;
};

}  // namespace vlplay
