#include "cataloguewnd/catalogueui.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include "cataloguewnd/updateprogressdlg.h"
#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"

static_assert(catalogue::kMbOk == MB_OK && catalogue::kMbYesNo == MB_YESNO);

// Serves the progress window only. Timers of other objects are held (each one is
// sent once more when the gate opens, a repeating one keeps its rhythm); socket
// activations are dropped, as a socket with data keeps signalling; user input and
// close requests for other windows are dropped; their repaints wait for the end.
class CCatalogueUi::Gate : public QObject {
 public:
  explicit Gate(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
  ~Gate() override {
    qApp->removeEventFilter(this);
    for (const auto& [object, id] : m_timers)
      if (object) QCoreApplication::postEvent(object.data(), new QTimerEvent(id));
    for (const QPointer<QWidget>& w : m_repaint)
      if (w) w->update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (Served(watched)) return false;
    switch (event->type()) {
      case QEvent::Timer: {
        const int id = static_cast<QTimerEvent*>(event)->timerId();
        const std::pair<QPointer<QObject>, int> entry(watched, id);
        if (std::find(m_timers.begin(), m_timers.end(), entry) == m_timers.end())
          m_timers.push_back(entry);
        return true;
      }
      case QEvent::SockAct:
      case QEvent::SockClose:
        return true;
      case QEvent::UpdateRequest:
      case QEvent::Paint:
        if (watched->isWidgetType()) {
          QWidget* top = static_cast<QWidget*>(watched)->window();
          if (!m_repaint.contains(top)) m_repaint.push_back(top);
        }
        return true;
      case QEvent::Close:
        event->ignore();
        return true;
      default:
        break;
    }
    if (IsUserInput(event->type())) return true;
    return false;
  }

 private:
  bool Served(QObject* watched) const {
    if (!m_window) return false;
    if (watched == m_window || watched == m_window->windowHandle()) return true;
    if (watched->isWidgetType()) return static_cast<QWidget*>(watched)->window() == m_window;
    return false;
  }

  static bool IsUserInput(QEvent::Type t) {
    switch (t) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::DragLeave:
      case QEvent::Drop:
      case QEvent::InputMethod:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::NonClientAreaMouseMove:
        return true;
      default:
        return false;
    }
  }

  QPointer<QWidget> m_window;
  std::vector<std::pair<QPointer<QObject>, int>> m_timers;
  QList<QPointer<QWidget>> m_repaint;
};

CCatalogueUi::CCatalogueUi() = default;

CCatalogueUi::~CCatalogueUi() { EndProgress(); }

// The product message box with VLPLAY's string. A box that cannot be shown (no
// screen) answers No to a question: nothing is deleted on a guess.
int CCatalogueUi::MessageBox(UINT id, UINT type) {
  const int answer = QelMessageBox(vlplay::Module().LoadString(id), type);
  if (answer != 0) return answer;
  return type == catalogue::kMbYesNo ? IDNO : IDOK;
}

void CCatalogueUi::BeginProgress(long total) {
  EndProgress();
  m_pDialog = std::make_unique<CUpdateProgressDlg>(total);
  m_pDialog->Create();
  m_pGate = std::make_unique<Gate>(m_pDialog.get());
}

void CCatalogueUi::StepProgress() {
  if (!m_pDialog) return;
  m_pDialog->Step();
  m_pDialog->PumpMessages();
}

bool CCatalogueUi::ProgressCancelled() { return m_pDialog && m_pDialog->m_bCancelled; }

void CCatalogueUi::EndProgress() {
  if (m_pDialog) m_pDialog->DestroyWindow();
  m_pGate.reset();
  m_pDialog.reset();
}

void InstallCatalogueUi() {
  static CCatalogueUi* ui = nullptr;
  // Windows need the widget application; without one the catalogue keeps its
  // answers without a screen.
  if (ui || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  ui = new CCatalogueUi;  // lives to the end of the process, like the application
  catalogue::SetUi(ui);
}
