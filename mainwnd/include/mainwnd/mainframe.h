#pragma once
// CMainFrame: the program's single top-level window. The title bar at the top, the
// button bar at the bottom and one of three catalogue views between them (1 start
// screen, 2 programs of a category, 3 all titles). It switches the views, runs the
// frame's commands, passes characters on to the active view and starts the install
// wizard. It is the IAppFrame its views are made for; the dialogs and the launcher
// behind that interface (the Program Properties and Category dialogs, starting a
// program, running the wizard) are the application's, which derives from it.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "mainwnd/buttonbar.h"
#include "mainwnd/frameseams.h"
#include "mainwnd/titlebar.h"
#include "platform/win32.h"
#include "res/resource.h"
#include "viewbase/appframe.h"
#include "viewbase/commandtable.h"

class CExecItem;
class CVlplayDoc;
class QChangeEvent;
class QCloseEvent;
class QKeyEvent;
class QPaintEvent;
class QResizeEvent;
class QShowEvent;

class CMainFrame : public QWidget, public IAppFrame {
  Q_OBJECT

 public:
  static constexpr int kInitialWidth = 636;
  static constexpr int kInitialHeight = 450;

  // The frame shows doc (not owned; it outlives the frame).
  explicit CMainFrame(CVlplayDoc* doc, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Registers the view of a type (1, 2 or 3); a type without one cannot be shown.
  // Takes effect for views not yet created.
  void SetViewFactory(int viewType, ViewFactory factory);
  // The remote-control link (not owned; null: none). Its signals reach the frame's
  // OnRemoteChar, OnRemoteVisibleChanged and OnShutdownRequested.
  void SetRemoteLink(IRemoteLink* link);

  // Builds the window: caption, size, minimum size, title bar, button bar and the
  // start screen. FALSE when a bar's bitmap is missing.
  BOOL Create();

  // Makes the view of the type active and selects the category; returns the type
  // that was active before (0 when none was), or 1 for an unknown type.
  int SwitchView(int viewType, int category) override;
  void ShowContents() override;
  void ShowAllTitles() override;
  void GoBack() override;
  void OpenCategory(int category) override;
  // WM_OPEN_CATEGORY: opens the category once the current event is over.
  void PostOpenCategory(int category);  // for tests
  // The install wizard with a fresh entry, preset with preset when not null (the
  // views hear of the title it marks from the document).
  int StartInstallWizard(const CExecItem* preset) override;  // the wizard's result
  // A launcher dialog opened (FALSE) or closed (TRUE).
  void NotifyModal(BOOL closed) override;
  // Whether the button-bar slot holds a button whose command is enabled now.
  BOOL IsBarButtonEnabled(int slot) const override;
  // Every bar button takes its state from its command now.
  void UpdateBarButtons() override;
  BOOL IsRemotePresent() const override;
  QWidget* Window() const override { return const_cast<CMainFrame*>(this); }
  // The help contents page.
  void OnHelpContents();

  // A character from the keyboard or the remote: to the active view (to the help
  // window while that is open).
  void OnChar(QChar ch);

  CVlplayDoc* GetDocument() const { return m_pDoc; }
  CTitleBar& GetTitleBar() { return m_titleBar; }  // for tests
  CButtonBar& GetButtonBar() { return m_buttonBar; }  // for tests
  CCommandRoute& GetRoute() { return m_route; }  // for tests
  const CCommandTable& GetCommands() const { return m_commands; }
  int GetActiveViewType() const { return m_nActiveType; }  // for tests
  IFrameView* GetActiveView() const;
  IFrameView* GetView(int viewType) const;
  int GetPreviousView() const { return m_nPreviousView; }  // for tests
  int GetCurrentCategory() const { return m_nCurrentCategory; }
  BOOL IsRemoteVisible() const { return m_bRemoteVisible; }
  // How many times a view of the type has been made.
  int ViewsCreated(int viewType) const;  // for tests
  // The number the companion knows this window by.
  quint32 WindowNumber() const { return m_nWindowNumber; }  // for tests
  // The rectangle the active view fills.
  QRect ViewRect() const;

  // The television mode: full screen, the bars and the view in a rectangle of the
  // initial size in the middle, the product's dark brown around it. The scale of
  // the whole program is set at start (see the application's screen scale); this
  // only changes the window.
  void SetTvMode(BOOL on);
  BOOL IsTvMode() const { return m_bTvMode; }
  // Shows the window as the mode wants it: full screen, or the ordinary window.
  void ShowInMode();
  // What F11 does. Without one F11 switches the television mode of the window.
  void SetTvSwitch(std::function<void()> onSwitch) { m_tvSwitch = std::move(onSwitch); }
  // The rectangle the bars and the view share: the whole window, or in the
  // television mode the centred rectangle of the initial size.
  QRect FrameArea() const;
  // The colour around the frame area.
  static QColor TvBorderColor();

 public slots:
  void OnRemoteChar(QChar ch);
  void OnRemoteVisibleChanged(bool visible);
  void OnShutdownRequested();

 protected:
  // The install wizard on entry (fresh defaults), preset with preset when not null;
  // ID_WIZFINISH when it ended with Finish.
  virtual int RunInstallWizard(CExecItem& entry, const CExecItem* preset) = 0;

  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The surround request of a window that stands alone (see viewbase/surround.h).
  bool event(QEvent* event) override;

 private:
  void AddCommands();
  void RecalcLayout();
  void CentreOnScreen();
  IFrameView* MakeView(int viewType);
  void ShowSlot2(UINT command);

  // Field order as the frame keeps them.
  int m_nPreviousView = kViewContents;
  int m_nCurrentCategory = 0;
  CCommandTable m_commands;
  CCommandRoute m_route;
  CTitleBar m_titleBar;
  CButtonBar m_buttonBar;
  BOOL m_bRemoteVisible = FALSE;

  CVlplayDoc* m_pDoc;
  IRemoteLink* m_pRemote = nullptr;
  QPointer<QObject> m_remoteSource;
  std::map<int, ViewFactory> m_factories;
  std::map<int, std::unique_ptr<IFrameView>> m_views;
  std::map<int, int> m_created;
  int m_nActiveType = 0;
  int m_nOpenModals = 0;
  BOOL m_bSized = FALSE;
  BOOL m_bTvMode = FALSE;
  std::function<void()> m_tvSwitch;
  // While a window stands alone in the television mode: the dark cover over the bars
  // and the view.
  QPointer<QWidget> m_pSurround;
  quint32 m_nWindowNumber;
};

