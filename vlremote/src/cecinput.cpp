#include <dlfcn.h>
#include <libcec/cec.h>

#include <QDir>
#include <QMetaObject>
#include <cstdio>

#include "vlremote/cecinput.h"

namespace vlremote {

// libcec through its two C entry points, found at run time; everything else is the
// adapter object's virtual methods.
struct CCecInput::Lib {
  void* handle = nullptr;
  CEC::ICECAdapter* adapter = nullptr;
  void (*destroy)(CEC::ICECAdapter*) = nullptr;
  CEC::ICECCallbacks callbacks;
  CEC::libcec_configuration config;
  QString adapterName;
  bool open = false;

  // The adapter's code lives in the library, so the adapter is closed and destroyed before
  // dlclose. This also undoes a Start that failed half way, hence the test before each step.
  ~Lib() {
    if (adapter) {
      if (open) adapter->Close();  // no callbacks after this
      if (destroy) destroy(adapter);
    }
    if (handle) dlclose(handle);
  }
};

namespace {

// Runs on libcec's own thread: the report is handed to the input's thread.
void OnCecKeyPress(void* param, const CEC::cec_keypress* key) {
  auto* input = static_cast<CCecInput*>(param);
  if (!input || !key) return;
  // Code and duration are copied out here because the lambda runs later, when the report behind
  // the pointer may be gone.
  const unsigned code = unsigned(key->keycode);
  const unsigned duration = key->duration;
  QMetaObject::invokeMethod(
      input, [input, code, duration] { input->HandleReport(code, duration); }, Qt::QueuedConnection);
}

}  // namespace

CCecInput::CCecInput(QObject* parent) : QObject(parent) {}
CCecInput::~CCecInput() = default;

bool CCecInput::IsOpen() const { return m_lib && m_lib->open; }
QString CCecInput::AdapterName() const { return m_lib ? m_lib->adapterName : QString(); }

bool CCecInput::Start(QString* why, const QString& libraryPath) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (IsOpen()) return true;
  auto lib = std::make_unique<Lib>();
  const QByteArray path = libraryPath.isEmpty() ? QByteArray("libcec.so." CEC_LIB_VERSION_MAJOR_STR)
                                                : libraryPath.toLocal8Bit();
  lib->handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!lib->handle)
    return fail(QStringLiteral("libcec is not installed (package libcec6): %1").arg(QString::fromLocal8Bit(dlerror())));
  using InitFn = CEC::ICECAdapter* (*)(CEC::libcec_configuration*);
  auto init = reinterpret_cast<InitFn>(dlsym(lib->handle, "CECInitialise"));
  lib->destroy = reinterpret_cast<void (*)(CEC::ICECAdapter*)>(dlsym(lib->handle, "CECDestroy"));
  if (!init || !lib->destroy) return fail(QStringLiteral("%1 is no libcec").arg(QString::fromLocal8Bit(path)));

  lib->callbacks.Clear();
  lib->callbacks.keyPress = &OnCecKeyPress;
  lib->config.Clear();
  std::snprintf(lib->config.strDeviceName, sizeof lib->config.strDeviceName, "Playmoor");
  lib->config.clientVersion = CEC::LIBCEC_VERSION_CURRENT;
  lib->config.bActivateSource = 0;  // the television stays on the input it shows
  lib->config.deviceTypes.Add(CEC::CEC_DEVICE_TYPE_PLAYBACK_DEVICE);
  lib->config.comboKey = CEC::CEC_USER_CONTROL_CODE_UNKNOWN;  // every key is a key of its own
  lib->config.iButtonRepeatRateMs = 0;                        // the television's repeats
  lib->config.callbackParam = this;
  lib->config.callbacks = &lib->callbacks;
  lib->adapter = init(&lib->config);
  if (!lib->adapter) return fail(QStringLiteral("libcec could not be set up"));
  // Kept without an adapter too: one plugged in later is opened with it.
  m_lib = std::move(lib);
  return OpenAdapter(why);
}

bool CCecInput::OpenAdapter(QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (!m_lib || !m_lib->adapter) return fail(QStringLiteral("libcec is not loaded"));
  if (m_lib->open) return true;
  ++m_lookups;
  CEC::cec_adapter_descriptor adapters[4];
  const int8_t found = m_lib->adapter->DetectAdapters(adapters, 4, nullptr, true);
  if (found <= 0) return fail(QStringLiteral("no CEC adapter found"));
  const QString name = QString::fromLocal8Bit(adapters[0].strComName);
  if (!m_lib->adapter->Open(adapters[0].strComName))
    return fail(QStringLiteral("the CEC adapter %1 cannot be opened").arg(name));
  m_lib->open = true;
  m_lib->adapterName = name;
  return true;
}

namespace {
// The device nodes of a folder that a CEC adapter comes as: USB adapters are serial
// devices, a board's own CEC a cec device.
QStringList AdapterNodes(const QString& dir) {
  return QDir(dir).entryList({QStringLiteral("ttyACM*"), QStringLiteral("ttyUSB*"), QStringLiteral("cec*")},
                             QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}
}  // namespace

bool CCecInput::WatchForAdapter(const QString& devDir) {
  if (!m_lib || !m_lib->adapter) return false;
  if (m_watcher) return true;
  auto watcher = std::make_unique<QFileSystemWatcher>();
  if (!watcher->addPath(devDir)) return false;
  m_devDir = devDir;
  m_devNodes = AdapterNodes(devDir);
  connect(watcher.get(), &QFileSystemWatcher::directoryChanged, this, &CCecInput::OnDevChanged);
  m_watcher = std::move(watcher);
  return true;
}

void CCecInput::OnDevChanged() {
  const QStringList now = AdapterNodes(m_devDir);
  bool added = false;
  for (const QString& node : now) added = added || !m_devNodes.contains(node);
  m_devNodes = now;
  if (!added || IsOpen()) return;
  QString why;
  if (OpenAdapter(&why)) {
    emit message(QStringLiteral("HDMI-CEC: reading %1").arg(AdapterName()));
    // One adapter is read; the watch has done its work.
    m_watcher.release()->deleteLater();
  } else {
    emit message(QStringLiteral("HDMI-CEC: a device appeared: %1").arg(why));
  }
}

// For code 0x71, a report with duration 0 emits KEY_BLUE as a press, a second one with duration 0
// emits it as a repeat, and one with duration 350 emits nothing and ends the hold.
void CCecInput::HandleReport(unsigned code, unsigned duration) {
  bool repeat = false;
  if (m_tracker.Report(code, duration, &repeat)) emit key(CecKeyName(code), repeat);
}

}  // namespace vlremote
