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
#include "tessel41/dlgitem.h"

namespace {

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
// when OK is the only button, and No for a Yes/No question (so that the remote's Back
// answers every box); otherwise nothing (and no closing from the title bar).
// A disabled button is not pressed.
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
    // A disabled Cancel button keeps the box open as it keeps Escape from answering.
    if (m_escape && m_escape->isEnabled()) {
      m_escape->click();
      e->accept();
    } else {
      e->ignore();
    }
  }

 private:
  QPointer<QAbstractButton> m_escape;
};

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

}  // namespace tessel41

LONG CBTHookProc(int nCode, QWidget* hWnd, void*) {
  if (nCode != HCBT_CREATEWND || !hWnd) return 0;
  const QString& name = State().appName;
  auto* dialog = qobject_cast<QDialog*>(hWnd);
  // Windows of the library's own already carry the look, and so does a window taken
  // over before.
  if (!dialog || CThemedWindow::FromHandle(hWnd)) return 0;
  const QString title = hWnd->windowTitle();
  if (title.isEmpty() || title != name) return 0;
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
  // The box is a child of its owner, which may go while the box is up (the program
  // closing under it): then the owner takes the box along and nothing was answered.
  QPointer<CQelMessageBox> box = new CQelMessageBox(owner, nullptr);
  box->setWindowTitle(State().appName);
  box->setText(text);
  box->setTextFormat(Qt::PlainText);
  switch (nType & MB_ICONMASK) {
    case MB_ICONHAND:
      box->setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box->setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box->setIcon(QMessageBox::Warning);
      break;
    case MB_ICONASTERISK:
      box->setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  // The platform's button sets, left to right, with their captions and result ids.
  struct Btn {
    int id;
    const char* text;
  };
  static const Btn kOk{IDOK, "OK"}, kCancel{IDCANCEL, "Cancel"}, kAbort{IDABORT, "&Abort"},
      kRetry{IDRETRY, "&Retry"}, kIgnore{IDIGNORE, "&Ignore"}, kYes{IDYES, "&Yes"},
      kNo{IDNO, "&No"};
  std::vector<Btn> order;
  switch (nType & MB_TYPEMASK) {
    case MB_OK:
      order = {kOk};
      break;
    case MB_OKCANCEL:
      order = {kOk, kCancel};
      break;
    case MB_ABORTRETRYIGNORE:
      order = {kAbort, kRetry, kIgnore};
      break;
    case MB_YESNOCANCEL:
      order = {kYes, kNo, kCancel};
      break;
    case MB_YESNO:
      order = {kYes, kNo};
      break;
    case MB_RETRYCANCEL:
      order = {kRetry, kCancel};
      break;
    default:
      delete box.data();
      return 0;  // a button set the platform does not have
  }
  // All in one role, so the button box keeps them in this order whatever the desktop's
  // usual button order is.
  std::vector<QPushButton*> buttons;
  for (const Btn& b : order) {
    QPushButton* button = box->addButton(QString::fromLatin1(b.text), QMessageBox::ActionRole);
    tessel41::SetDlgCtrlID(button, b.id);
    buttons.push_back(button);
    if (b.id == IDCANCEL) box->SetEscape(button);
  }
  const std::size_t def = (nType & MB_DEFMASK) >> 8;
  box->setDefaultButton(buttons[def < buttons.size() ? def : 0]);
  if (order.size() == 1) box->SetEscape(buttons[0]);
  // A Yes/No question without Cancel: Escape (the remote's Back) answers No.
  if ((nType & MB_TYPEMASK) == MB_YESNO) box->SetEscape(buttons[1]);

  box->exec();
  if (!box) return 0;
  int result = 0;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (box->clickedButton() == buttons[i]) result = order[i].id;
  delete box.data();
  return result;
}

int QelMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  HINSTANCE module = tessel41::CurrentResourceModule();
  const QString text = module ? module->LoadString(nIDPrompt) : QString();
  return QelMessageBox(text, nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}
