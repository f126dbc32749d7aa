#include "mainwnd/mainframe.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "catalogue/categories.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "helpwnd/help.h"
#include "helpwnd/helpwindow.h"
#include "launch/execlauncher.h"
#include "launch/incorrectcddlg.h"
#include "launch/startdosdlg.h"
#include "res/resource.h"
#include "viewbase/programicon.h"
#include "viewbase/surround.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/msgbox.h"
#include "tessel41/theme.h"

namespace {

quint32 g_windowNumbers = 0;

QString LoadText(UINT id) { return vlplay::Module().LoadString(id); }

// Every size of the icon resource.
QIcon LoadProgramIcon(UINT id) {
  const platform::ResourceBytes bytes = vlplay::Module().FindResource("icon", id);
  if (!bytes) return {};
  return vlplay::IconFromIcoData(
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data), qsizetype(bytes.size)));
}

}  // namespace

CMainFrame::CMainFrame(CVlplayDoc* doc, QWidget* parent)
    : QWidget(parent), m_titleBar(&m_route), m_buttonBar(&m_route), m_pDoc(doc),
      m_nWindowNumber(++g_windowNumbers) {
  // The caption is the application title alone: the running copy is found by it.
  setWindowTitle(LoadText(IDS_APP_TITLE));
  setObjectName(QStringLiteral("CMainFrame"));
  // No background of its own: the bars and the view cover the whole client area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_KeyCompression, false);
  setFocusPolicy(Qt::StrongFocus);
  AddCommands();
  // Commands look in the active view's table first, then in the frame's.
  m_route.Append([this]() -> const CCommandTable* {
    IFrameView* view = GetActiveView();
    return view ? view->Commands() : nullptr;
  });
  m_route.Append(&m_commands);
}

CMainFrame::~CMainFrame() {
  SetRemoteLink(nullptr);
  // The view windows go first, while the objects that speak for them still exist,
  // and before the route and the bars they may reach.
  std::vector<QPointer<QWidget>> windows;
  for (auto& entry : m_views)
    if (entry.second) windows.emplace_back(entry.second->Window());
  m_nActiveType = 0;
  for (auto& window : windows) delete window.data();
  m_views.clear();
}

void CMainFrame::SetViewFactory(int viewType, ViewFactory factory) {
  m_factories[viewType] = std::move(factory);
}

void CMainFrame::SetRemoteLink(IRemoteLink* link) {
  if (m_remoteSource) disconnect(m_remoteSource, nullptr, this, nullptr);
  m_remoteSource = nullptr;
  m_pRemote = link;
  if (!link) return;
  // The remote link connects here: its characters, the visibility of the
  // companion's window and its request to close the program.
  QObject* source = link->SignalSource();
  if (!source) return;
  m_remoteSource = source;
  connect(source, SIGNAL(charReceived(QChar)), this, SLOT(OnRemoteChar(QChar)));
  connect(source, SIGNAL(remoteVisibleChanged(bool)), this, SLOT(OnRemoteVisibleChanged(bool)));
  connect(source, SIGNAL(shutdownRequested()), this, SLOT(OnShutdownRequested()));
}

void CMainFrame::AddCommands() {
  m_commands.Add(ID_VIEW_CONTENTS, {[this] { ShowContents(); }, {}, {}});
  m_commands.Add(ID_HELP_CONTENTS, {[this] { OnHelpContents(); }, {}, {}});
  m_commands.Add(ID_INSTALL_WIZARD, {[this] { StartInstallWizard(nullptr); }, {}, {}});
  m_commands.Add(ID_VIEW_ALL, {[this] { ShowAllTitles(); }, {}, {}});
  m_commands.Add(ID_GO_BACK, {[this] { GoBack(); }, {}, {}});
}

BOOL CMainFrame::Create() {
  const QIcon icon = LoadProgramIcon(IDR_MAINFRAME);
  if (!icon.isNull()) setWindowIcon(icon);

  resize(kInitialWidth, kInitialHeight);
  CentreOnScreen();

  if (!m_titleBar.Create(this, LoadText(IDS_FRAME_CAPTION), IDB_LOGO, IDD_DIALOG_BAR,
                         ID_HELP_CONTENTS))
    return FALSE;
  m_titleBar.CreateContentsButton(this, ID_VIEW_CONTENTS, IDB_CONTENTS, IDB_CONTENTS_DOWN,
                                  IDB_CONTENTS_FOCUS, IDB_CONTENTS_DISABLED);
  m_titleBar.EnableContents(FALSE);

  if (!m_buttonBar.Create(this, IDD_DIALOG_BAR)) return FALSE;
  m_buttonBar.SetButton(0, ID_PREV_PAGE, IDS_PREV_PAGE_KEY, IDB_PREV_PAGE, IDB_PREV_PAGE_DOWN, 0,
                        IDB_PREV_PAGE_DISABLED);
  m_buttonBar.SetButton(3, ID_NEXT_PAGE, IDS_NEXT_PAGE_KEY, IDB_NEXT_PAGE, IDB_NEXT_PAGE_DOWN, 0,
                        IDB_NEXT_PAGE_DISABLED);
  m_buttonBar.SetButton(1, ID_INSTALL_WIZARD, IDS_INSTALL_KEY, IDB_INSTALL, IDB_INSTALL_DOWN, 0, 0);
  m_buttonBar.SetButton(2, ID_VIEW_ALL, IDS_VIEW_ALL_KEY, IDB_VIEW_ALL, IDB_VIEW_ALL_DOWN, 0, 0);
  m_buttonBar.ShowButton(1, TRUE);
  m_buttonBar.ShowButton(2, TRUE);

  // Never smaller than two panels of two panel backgrounds each, between the two bars.
  CDIB bar, panel;
  if (bar.Load(&vlplay::Module(), IDB_TITLE_BAR) && panel.Load(&vlplay::Module(), IDB_PANEL))
    setMinimumSize(2 * 2 * panel.GetWidth(), 2 * bar.GetHeight() + panel.GetHeight());

  // The start screen, as the document template makes it with the frame.
  IFrameView* first = MakeView(kViewContents);
  if (!first) return FALSE;
  m_nActiveType = kViewContents;
  first->Window()->setProperty("controlId", AFX_IDW_PANE_FIRST);
  first->Window()->show();
  // The keys go to the frame (or the view that takes them), not to a bar button.
  if (first->Window()->focusPolicy() != Qt::NoFocus)
    first->Window()->setFocus();
  else
    setFocus();
  RecalcLayout();
  m_titleBar.show();
  m_buttonBar.show();
  return TRUE;
}

IFrameView* CMainFrame::GetActiveView() const { return GetView(m_nActiveType); }

IFrameView* CMainFrame::GetView(int viewType) const {
  auto it = m_views.find(viewType);
  return it == m_views.end() ? nullptr : it->second.get();
}

int CMainFrame::ViewsCreated(int viewType) const {
  auto it = m_created.find(viewType);
  return it == m_created.end() ? 0 : it->second;
}

IFrameView* CMainFrame::MakeView(int viewType) {
  auto it = m_factories.find(viewType);
  if (it == m_factories.end() || !it->second) return nullptr;
  std::unique_ptr<IFrameView> view = it->second(this, m_pDoc, *this);
  if (!view || !view->Window()) return nullptr;
  QWidget* window = view->Window();
  if (window->parentWidget() != this) window->setParent(this);
  window->hide();
  window->setGeometry(ViewRect());
  window->setProperty("controlId", viewType);
  ++m_created[viewType];
  IFrameView* result = view.get();
  m_views[viewType] = std::move(view);
  return result;
}

QRect CMainFrame::ViewRect() const {
  const QRect area = FrameArea();
  const int top = m_titleBar.parentWidget() == this ? m_titleBar.BarHeight() : 0;
  const int bottom = m_buttonBar.parentWidget() == this ? m_buttonBar.BarHeight() : 0;
  return QRect(area.x(), area.y() + top, area.width(), std::max(0, area.height() - top - bottom));
}

QRect CMainFrame::FrameArea() const {
  if (!m_bTvMode) return rect();
  const QSize size = QSize(kInitialWidth, kInitialHeight).boundedTo(this->size());
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void CMainFrame::RecalcLayout() {
  const QRect area = FrameArea();
  if (m_titleBar.parentWidget() == this)
    m_titleBar.setGeometry(area.x(), area.y(), area.width(), m_titleBar.BarHeight());
  if (m_buttonBar.parentWidget() == this)
    m_buttonBar.setGeometry(area.x(), area.bottom() + 1 - m_buttonBar.BarHeight(), area.width(),
                            m_buttonBar.BarHeight());
  if (IFrameView* view = GetActiveView()) view->Window()->setGeometry(ViewRect());
  if (m_pSurround) m_pSurround->setGeometry(rect());
}

QColor CMainFrame::TvBorderColor() { return QelResolveColor(PALETTERGB(42, 31, 0)); }

void CMainFrame::SetTvMode(BOOL on) {
  const bool changed = (on ? TRUE : FALSE) != m_bTvMode;
  m_bTvMode = on ? TRUE : FALSE;
  if (isVisible() && changed) ShowInMode();
  RecalcLayout();
  update();
}

void CMainFrame::ShowInMode() {
  if (m_bTvMode) {
    // The window covers the screen before it asks for full screen: where no window
    // manager makes full-screen windows, it is one all the same.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen && !isFullScreen()) setGeometry(screen->geometry());
    showFullScreen();
    return;
  }
  if (!isVisible()) {
    show();
    return;
  }
  showNormal();
  resize(kInitialWidth, kInitialHeight);
  CentreOnScreen();
}

void CMainFrame::paintEvent(QPaintEvent*) {
  // Only the border of the television mode is the frame's own; the bars and the
  // view cover the frame area.
  const QRegion border = QRegion(rect()).subtracted(FrameArea());
  if (border.isEmpty()) return;
  QPainter dc(this);
  for (const QRect& r : border) dc.fillRect(r, TvBorderColor());
}

void CMainFrame::CentreOnScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = frameGeometry().size();
  move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

int CMainFrame::SwitchView(int viewType, int category) {
  IFrameView* old = GetActiveView();
  const int oldType = m_nActiveType;
  if (m_pDoc) m_pDoc->SelectCategory(UINT(category));
  if (!IsViewType(viewType)) return kViewContents;

  IFrameView* view = GetView(viewType);
  const bool existed = view != nullptr;
  if (!view) view = MakeView(viewType);
  if (!view) return oldType;  // the view refused to be made: the old one stays

  m_nActiveType = viewType;
  QWidget* window = view->Window();
  if (existed) {
    window->setGeometry(ViewRect());
    window->raise();
  }
  if (old && old != view) {
    old->Window()->hide();
    old->Window()->setProperty("controlId", oldType);
  }
  window->setProperty("controlId", AFX_IDW_PANE_FIRST);
  window->show();
  if (window->focusPolicy() != Qt::NoFocus)
    window->setFocus();
  else if (QWidget* focus = focusWidget(); !focus || !focus->isVisible())
    setFocus();

  if (m_pDoc) m_pDoc->UpdateAllViews(old ? old->DocumentView() : nullptr, viewType);
  RecalcLayout();
  UpdateBarButtons();
  return oldType;
}

void CMainFrame::ShowSlot2(UINT command) {
  if (command == ID_GO_BACK)
    m_buttonBar.SetButton(2, ID_GO_BACK, IDS_GO_BACK_KEY, IDB_GO_BACK, IDB_GO_BACK_DOWN, 0, 0);
  else
    m_buttonBar.SetButton(2, ID_VIEW_ALL, IDS_VIEW_ALL_KEY, IDB_VIEW_ALL, IDB_VIEW_ALL_DOWN, 0, 0);
  m_buttonBar.ShowButton(2, TRUE);
}

void CMainFrame::ShowContents() {
  SwitchView(kViewContents, 0);
  m_titleBar.SetCaption(LoadText(IDS_FRAME_CAPTION));
  m_titleBar.EnableContents(FALSE);
  m_buttonBar.ShowButton(0, FALSE);
  m_buttonBar.ShowButton(3, FALSE);
  ShowSlot2(ID_VIEW_ALL);
}

void CMainFrame::OpenCategory(int category) {
  // Exactly four categories; anything else comes from a fault and changes nothing.
  if (category < 0 || category >= kCategoryCount) return;
  m_nCurrentCategory = category;
  SwitchView(kViewExec, category);
  m_titleBar.SetCaption(m_pDoc ? m_pDoc->GetCategoryName(UINT(category)) : QString());
  m_titleBar.EnableContents(TRUE);
  m_buttonBar.ShowButton(0, TRUE);
  m_buttonBar.ShowButton(3, TRUE);
  ShowSlot2(ID_VIEW_ALL);
}

void CMainFrame::PostOpenCategory(int category) {
  QPointer<CMainFrame> self(this);
  QMetaObject::invokeMethod(
      this, [self, category] { if (self) self->OpenCategory(category); }, Qt::QueuedConnection);
}

void CMainFrame::ShowAllTitles() {
  m_nPreviousView = SwitchView(kViewAll, m_nCurrentCategory);
  m_titleBar.SetCaption(LoadText(IDS_FRAME_CAPTION));
  m_titleBar.EnableContents(TRUE);
  m_buttonBar.ShowButton(0, TRUE);
  m_buttonBar.ShowButton(3, TRUE);
  ShowSlot2(ID_GO_BACK);
}

void CMainFrame::GoBack() {
  if (m_nPreviousView == kViewContents)
    ShowContents();
  else
    OpenCategory(m_nCurrentCategory);
}

int CMainFrame::StartInstallWizard(const CExecItem* preset) {
  CExecItem entry;  // Publisher "Unknown", CD autodetect and default start on, the rest 0
  // The wizard's mark on the title goes through the document, which tells the views.
  return RunInstallWizard(entry, preset);
}

void CMainFrame::NotifyModal(BOOL closed) {
  m_nOpenModals = std::max(0, m_nOpenModals + (closed ? -1 : 1));
  if (m_pRemote) m_pRemote->NotifyModal(closed);
  if (!m_bRemoteVisible)
    if (IFrameView* view = GetActiveView()) view->OnRemoteVisible(closed ? FALSE : TRUE);
}

BOOL CMainFrame::IsBarButtonEnabled(int slot) const { return m_buttonBar.IsButtonEnabled(slot); }
void CMainFrame::UpdateBarButtons() { UpdateCommandButtons(&m_buttonBar); }

BOOL CMainFrame::IsRemotePresent() const { return m_pRemote && m_pRemote->IsPresent() ? TRUE : FALSE; }

void CMainFrame::OnHelpContents() { vlplay::OpenHelpTopic(0, this); }

void CMainFrame::OnChar(QChar ch) {
  // While help is open its window takes every character; the view beneath gets none.
  if (vlplay::CHelpWindow* help = vlplay::CHelpWindow::Current()) {
    help->HandleChar(ch);
    return;
  }
  if (IFrameView* view = GetActiveView()) view->HandleChar(ch);
}

void CMainFrame::OnRemoteChar(QChar ch) { OnChar(ch); }

void CMainFrame::OnRemoteVisibleChanged(bool visible) {
  m_bRemoteVisible = visible ? TRUE : FALSE;
  CStartDOSDlg* dosDlg = vlplay::OpenStartDOSDlg();
  CIncorrectCDDlg* cdDlg = vlplay::OpenIncorrectCDDlg();
  // While a launcher dialog is open the view stays blocked and the dialog hears it,
  // posted: it runs once the current event is over, and not at all when the dialog
  // has gone by then.
  if (m_nOpenModals == 0 && !dosDlg && !cdDlg)
    if (IFrameView* view = GetActiveView()) view->OnRemoteVisible(m_bRemoteVisible);
  const UINT wParam = m_bRemoteVisible ? 1 : 0;
  if (dosDlg) QTimer::singleShot(0, dosDlg, [dosDlg, wParam] { dosDlg->OnRemoteVisible(wParam); });
  if (cdDlg) QTimer::singleShot(0, cdDlg, [cdDlg, wParam] { cdDlg->OnRemoteVisible(wParam); });
}

void CMainFrame::OnShutdownRequested() {
  // Closes as if the user had closed the window, once the current event is over.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
    if (m_tvSwitch)
      m_tvSwitch();
    else
      SetTvMode(!m_bTvMode);
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    OnHelpContents();
    event->accept();
    return;
  }
  const QString text = event->text();
  for (QChar ch : text) OnChar(ch);
  QWidget::keyPressEvent(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  RecalcLayout();
  QWidget::resizeEvent(event);
}

void CMainFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Full screen in the television mode: no frame of the window system to allow for.
  if (m_bSized || m_bTvMode) return;
  m_bSized = TRUE;
  // Where the window system adds a frame, the whole window is the initial size.
  const QSize extra = frameGeometry().size() - size();
  if (!extra.isEmpty() && (extra.width() > 0 || extra.height() > 0)) {
    resize(QSize(kInitialWidth, kInitialHeight) - extra);
    CentreOnScreen();
  }
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() != vlplay::CSurroundEvent::EventType()) return QWidget::event(event);
  const bool alone = static_cast<vlplay::CSurroundEvent*>(event)->Alone();
  if (!alone) {
    delete m_pSurround.data();
    event->accept();
    return true;
  }
  // Only a full-screen window on the screen is a surround; otherwise the caller hides it.
  if (!m_bTvMode || !isVisible() || isMinimized()) return true;
  if (!m_pSurround) {
    m_pSurround = new QWidget(this);
    m_pSurround->setAutoFillBackground(true);
    QPalette pal = m_pSurround->palette();
    pal.setColor(QPalette::Window, TvBorderColor());
    m_pSurround->setPalette(pal);
  }
  m_pSurround->setGeometry(rect());
  m_pSurround->raise();
  m_pSurround->show();
  event->accept();
  return true;
}

void CMainFrame::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimized, as when a started program runs: the remote's keys are that program's.
  if (event->type() == QEvent::WindowStateChange && m_pRemote) m_pRemote->SetMinimized(isMinimized());
  if (event->type() != QEvent::ActivationChange) return;
  const bool active = isActiveWindow();
  // Active again with the focus outside the view (a bar button took it when the
  // focused card went away while a dialog or the install wizard was up), the
  // remote's arrows and OK would do nothing: the keys go to the view, as at the start.
  if (IFrameView* view = GetActiveView(); active && view) {
    QWidget* window = view->Window();
    QWidget* focus = focusWidget();
    const bool inView = focus && focus->isVisible() && (focus == window || window->isAncestorOf(focus));
    if (!inView && window->focusPolicy() != Qt::NoFocus) window->setFocus(Qt::ActiveWindowFocusReason);
  }
  if (m_pRemote) {
    if (active) m_pRemote->OnActivate(m_nWindowNumber);
    m_pRemote->SetActive(active);
  }
  // The view ignores the mouse while another application is in front.
  if (IFrameView* view = GetActiveView()) view->OnRemoteVisible(active ? FALSE : TRUE);
}

