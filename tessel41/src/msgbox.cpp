#include "tessel41/msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "tessel41/dialogex.h"
#include "tessel41/dib.h"
#include "tessel41/propsheetex.h"

namespace {

constexpr char kTakenOverProperty[] = "vlTakenOver";

// State of the message box, one set per process.
struct MessageBoxState {
  bool initialized = false;
  QString appName;
  QPointer<QObject> hook;
  QPointer<QWidget> mainWindow;
  // The watch goes when the library unloads, unless the application took it first.
  ~MessageBoxState() { delete hook.data(); }
};

MessageBoxState& State() {
  static MessageBoxState state;
  return state;
}

// Stands in for the window-creation hook: sees every window as it is first shown.
class CreationWatch : public QObject {
 public:
  using QObject::QObject;
  ~CreationWatch() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) CBTHookProc(HCBT_CREATEWND, w, nullptr);
    }
    return false;
  }
};

// The framework's box, with the platform's Escape rule: Cancel when there is one, OK
// when OK is the only button, otherwise nothing (and no closing from the title bar).
class CQelMessageBox : public QMessageBox {
 public:
  CQelMessageBox(QWidget* parent, QAbstractButton* escape)
      : QMessageBox(parent), m_escape(escape) {}
  void SetEscape(QAbstractButton* b) { m_escape = b; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) {
      if (m_escape) m_escape->click();
      e->accept();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (m_escape) {
      m_escape->click();
      e->accept();
    } else {
      e->ignore();
    }
  }

 private:
  QPointer<QAbstractButton> m_escape;
};

int ResultOf(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Abort:
      return IDABORT;
    case QMessageBox::Retry:
      return IDRETRY;
    case QMessageBox::Ignore:
      return IDIGNORE;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return 0;
  }
}

void SetUp() {
  MessageBoxState& s = State();
  s.appName = QGuiApplication::applicationDisplayName();
  if (QWidget* main = tessel41::MainWindow()) {
    main->raise();
    main->activateWindow();
  }
  if (QCoreApplication* app = QCoreApplication::instance()) {
    auto* watch = new CreationWatch(app);
    app->installEventFilter(watch);
    s.hook = watch;
  }
  s.initialized = true;
}

}  // namespace

namespace tessel41 {

void SetMainWindow(QWidget* w) { State().mainWindow = w; }

QWidget* MainWindow() {
  if (State().mainWindow) return State().mainWindow.data();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

QString MessageBoxAppName() { return State().appName; }

}  // namespace tessel41

LONG CBTHookProc(int nCode, QWidget* hWnd, void*) {
  if (nCode != HCBT_CREATEWND || !hWnd) return 0;
  const QString& name = State().appName;
  auto* dialog = qobject_cast<QDialog*>(hWnd);
  // Our own dialogs already carry the look; a window is taken over once.
  if (!dialog || dynamic_cast<CDialogEx*>(hWnd) || dynamic_cast<CPropertySheetEx*>(hWnd) ||
      hWnd->property(kTakenOverProperty).toBool())
    return 0;
  const QString title = hWnd->windowTitle();
  if (title.isEmpty() || title != name) return 0;
  hWnd->setProperty(kTakenOverProperty, true);
  auto* dlg = new CDialogEx(0u, nullptr, TRUE);
  dlg->SetAutoDelete();
  dlg->CreateFromHWND(hWnd);
  return 0;
}

int QelMessageBox(const QString& text, UINT nType, UINT) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  if (!State().initialized) SetUp();

  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  if (!owner) owner = tessel41::MainWindow();
  CQelMessageBox box(owner, nullptr);
  box.setWindowTitle(State().appName);
  box.setText(text);
  box.setTextFormat(Qt::PlainText);
  switch (nType & MB_ICONMASK) {
    case MB_ICONHAND:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONASTERISK:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  using SB = QMessageBox::StandardButton;
  std::vector<SB> order;
  switch (nType & MB_TYPEMASK) {
    case MB_OK:
      order = {SB::Ok};
      break;
    case MB_OKCANCEL:
      order = {SB::Ok, SB::Cancel};
      break;
    case MB_ABORTRETRYIGNORE:
      order = {SB::Abort, SB::Retry, SB::Ignore};
      break;
    case MB_YESNOCANCEL:
      order = {SB::Yes, SB::No, SB::Cancel};
      break;
    case MB_YESNO:
      order = {SB::Yes, SB::No};
      break;
    case MB_RETRYCANCEL:
      order = {SB::Retry, SB::Cancel};
      break;
    default:
      return 0;  // a button set the platform does not have
  }
  std::vector<QPushButton*> buttons;
  for (SB b : order) buttons.push_back(box.addButton(b));
  const std::size_t def = (nType & MB_DEFMASK) >> 8;
  box.setDefaultButton(buttons[def < buttons.size() ? def : 0]);
  if (QAbstractButton* cancel = box.button(SB::Cancel))
    box.SetEscape(cancel);
  else if (order.size() == 1)
    box.SetEscape(buttons[0]);

  box.exec();
  return ResultOf(box.standardButton(box.clickedButton()));
}

int QelMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  HINSTANCE module = tessel41::CurrentResourceModule();
  const QString text = module ? module->LoadString(nIDPrompt) : QString();
  return QelMessageBox(text, nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}
