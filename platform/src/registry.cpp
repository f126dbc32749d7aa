#include "platform/registry.h"

#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace platform {

struct HKEY__ {
  QStringList path;  // folded names below the root
  REGSAM access = 0;
};

namespace {

QString Fold(const QString& name) { return name.toCaseFolded(); }

struct Value {
  QString name;  // as spelled when created
  DWORD type = REG_NONE;
  QByteArray data;
};

struct Node {
  QString name;
  std::map<QString, std::unique_ptr<Node>> keys;  // by folded name
  std::map<QString, Value> values;                // by folded name
};

// Identity of the file on disk, to notice another process's save.
struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};
  bool operator==(const Stamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

Stamp StampOfStat(const struct stat& st) {
  Stamp s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  return s;
}

Stamp StampOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return Stamp();
  return StampOfStat(st);
}

Stamp StampOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return Stamp();
  return StampOfStat(st);
}

// Reads what is left of fd; false with errno set on a read error.
bool ReadAll(int fd, QByteArray* out) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out->append(buf, n);
  }
}

// ---- file format ---------------------------------------------------------------
// {"format": "playmoor-registry", "version": 1, "root": <key>} where a key is
// {"keys": {name: <key>, ...}, "values": {name: <value>, ...}} and a value is
// {"type": n} plus "string" (REG_SZ / REG_EXPAND_SZ ending in one zero byte),
// "dword" (4-byte REG_DWORD) or "hex" (anything else).

constexpr const char* kFormat = "playmoor-registry";

QJsonObject ValueToJson(const Value& v) {
  QJsonObject o;
  o["type"] = static_cast<qint64>(v.type);
  const QByteArray& d = v.data;
  if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !d.isEmpty() && d.endsWith('\0') &&
      d.indexOf('\0') == d.size() - 1) {
    QByteArray text = d.left(d.size() - 1);
    QString s = QString::fromUtf8(text);
    if (s.toUtf8() == text) {
      o["string"] = s;
      return o;
    }
  }
  if (v.type == REG_DWORD && d.size() == 4) {
    DWORD n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<BYTE>(d[i]);
    o["dword"] = static_cast<qint64>(n);
    return o;
  }
  o["hex"] = QString::fromLatin1(d.toHex());
  return o;
}

bool ValueFromJson(const QJsonValue& jv, Value* v) {
  if (!jv.isObject()) return false;
  QJsonObject o = jv.toObject();
  if (!o.value("type").isDouble()) return false;
  double t = o.value("type").toDouble();
  if (t < 0 || t > 0xFFFFFFFFu) return false;
  v->type = static_cast<DWORD>(t);
  if (o.contains("string")) {
    if (!o.value("string").isString()) return false;
    v->data = o.value("string").toString().toUtf8();
    v->data.append('\0');
  } else if (o.contains("dword")) {
    double n = o.value("dword").toDouble(-1);
    if (!o.value("dword").isDouble() || n < 0 || n > 0xFFFFFFFFu) return false;
    DWORD d = static_cast<DWORD>(n);
    v->data.resize(4);
    for (int i = 0; i < 4; ++i) v->data[i] = static_cast<char>((d >> (8 * i)) & 0xff);
  } else if (o.contains("hex")) {
    if (!o.value("hex").isString()) return false;
    QByteArray hex = o.value("hex").toString().toLatin1();
    if (hex.size() % 2 != 0) return false;
    for (char c : hex)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v->data = QByteArray::fromHex(hex);
  } else {
    return false;
  }
  return true;
}

QJsonObject NodeToJson(const Node& n) {
  QJsonObject keys, values;
  for (const auto& [folded, child] : n.keys) keys[child->name] = NodeToJson(*child);
  for (const auto& [folded, v] : n.values) values[v.name] = ValueToJson(v);
  QJsonObject o;
  if (!keys.isEmpty()) o["keys"] = keys;
  if (!values.isEmpty()) o["values"] = values;
  return o;
}

bool NodeFromJson(const QJsonValue& jv, Node* n, int depth) {
  if (!jv.isObject() || depth > 512) return false;
  QJsonObject o = jv.toObject();
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (it.key() != "keys" && it.key() != "values") return false;
  }
  if (o.contains("keys")) {
    if (!o.value("keys").isObject()) return false;
    QJsonObject keys = o.value("keys").toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
      if (it.key().isEmpty() || it.key().contains('\\')) return false;
      auto child = std::make_unique<Node>();
      child->name = it.key();
      if (!NodeFromJson(it.value(), child.get(), depth + 1)) return false;
      n->keys[Fold(it.key())] = std::move(child);
    }
  }
  if (o.contains("values")) {
    if (!o.value("values").isObject()) return false;
    QJsonObject values = o.value("values").toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
      Value v;
      v.name = it.key();
      if (!ValueFromJson(it.value(), &v)) return false;
      n->values[Fold(it.key())] = std::move(v);
    }
  }
  return true;
}

// ---- the store ---------------------------------------------------------------------

// Holds an exclusive lock on the store's lock file for its lifetime.
class FileLock {
 public:
  explicit FileLock(const QString& path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return;
    while (::flock(m_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(m_fd);
        m_fd = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
  }
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

enum class LoadState { Ok, Unreadable };

class Store {
 public:
  static Store& Instance() {
    static Store store;
    return store;
  }
  ~Store() {
    if (m_pinFd >= 0) ::close(m_pinFd);
  }

  std::mutex mu;

  // The store follows XDG_CONFIG_HOME as it is now: a process that points it
  // elsewhere (a test giving each case its own folders) gets the other store, and
  // nothing of the tree read from the old file is carried over.
  QString Path() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    const QString path = base + "/playmoor/registry.json";
    if (path != m_path) {
      m_path = path;
      m_loaded = false;
      m_sweptTemporaries = false;  // the other folder has its own leftovers
    }
    return m_path;
  }

  // Brings the tree up to date with the file. Caller holds mu; locked says whether
  // it also holds the file lock, force that the file is read even when its stamp
  // looks unchanged.
  //
  // The stamp alone can miss a change: file times may tick coarsely, and a save
  // that replaces the file frees the old inode for the next one. So writers read
  // the file again under the lock (Transact), and the version last read stays
  // open (m_pinFd): its inode cannot be handed to a later file while we compare.
  LoadState Refresh(bool locked = false, bool force = false) {
    const QString path = Path();
    if (!force && m_loaded && StampOf(path) == m_stamp) return m_state;
    // One descriptor for stamp and bytes, so both belong to the same version.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      m_root = Node();
      Pin(-1, Stamp());
      m_loaded = true;
      m_state = LoadState::Ok;
      return m_state;
    }
    int readError = fd < 0 ? errno : 0;
    QByteArray bytes;
    if (fd >= 0 && !ReadAll(fd, &bytes)) readError = errno;
    const Stamp now = fd >= 0 ? StampOfFd(fd) : StampOf(path);
    if (readError) {
      Report(QStringLiteral("cannot read %1 (%2); settings are not saved until it is readable")
                 .arg(path, QString::fromLocal8Bit(std::strerror(readError))));
      Pin(fd, now);
      m_loaded = true;
      m_state = LoadState::Unreadable;
      return m_state;
    }
    Node root;
    QString why;
    const ParseResult parsed = Parse(bytes, &root, &why);
    if (parsed == ParseResult::Newer) {
      // Written by a later version of the store: keep it as it is, touch nothing.
      Report(QStringLiteral("%1 has a format this program does not know (%2); settings are "
                            "not saved")
                 .arg(path, why));
      Pin(fd, now);
      m_loaded = true;
      m_state = LoadState::Unreadable;
      return m_state;
    }
    if (parsed == ParseResult::Ok) {
      m_root = std::move(root);
      Pin(fd, now);
      m_loaded = true;
      m_state = LoadState::Ok;
      return m_state;
    }
    // Damaged: move it aside under the lock, unless a writer replaced it meanwhile
    // (fd, still open, keeps its inode from being reused until we know).
    {
      std::unique_ptr<FileLock> lock;
      if (!locked) lock = std::make_unique<FileLock>(path + ".lock");
      if (!(StampOf(path) == now)) {
        ::close(fd);
        m_loaded = false;
      } else {
        const QString aside =
            path + ".damaged-" +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
        if ((locked || lock->Held()) && ::rename(QFile::encodeName(path).constData(),
                                                 QFile::encodeName(aside).constData()) == 0) {
          Report(QStringLiteral("%1 is damaged (%2); it was moved aside to %3 and the "
                                "settings start empty")
                     .arg(path, why, aside));
          ::close(fd);
          m_root = Node();
          Pin(-1, StampOf(path));
          m_loaded = true;
          m_state = LoadState::Ok;
          return m_state;
        }
        Report(QStringLiteral("%1 is damaged (%2) and cannot be moved aside; settings are "
                              "not saved until it is repaired")
                   .arg(path, why));
        Pin(fd, now);
        m_loaded = true;
        m_state = LoadState::Unreadable;
        return m_state;
      }
    }
    return Refresh(locked, force);
  }

  const Node& Root() const { return m_root; }

  // Runs one change as a transaction on the file. fn returns ERROR_SUCCESS when it
  // changed the tree, kUnchanged when the tree already held the change (the file is
  // then not written again: each save costs a sync to disk); anything else leaves
  // the file alone. Caller holds mu.
  static constexpr LONG kUnchanged = -1;
  LONG Transact(const std::function<LONG(Node&)>& fn) {
    const QString path = Path();
    QDir().mkpath(QFileInfo(path).absolutePath());
    FileLock lock(path + ".lock");
    if (!lock.Held()) return ERROR_CANTWRITE;
    if (Refresh(true, true) != LoadState::Ok) return ERROR_CANTWRITE;
    if (!m_sweptTemporaries) SweepTemporaries(path);
    LONG rc = fn(m_root);
    if (rc == kUnchanged) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    if (!Save(path)) {
      m_loaded = false;  // the tree no longer matches the file: re-read next time
      return ERROR_CANTWRITE;
    }
    // Nobody else saves while we hold the lock: the file is the one just written.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      Pin(fd, StampOfFd(fd));
    } else {
      Pin(-1, Stamp());
      m_loaded = false;
    }
    return ERROR_SUCCESS;
  }

  std::set<HKEY__*> handles;

 private:
  enum class ParseResult { Ok, Damaged, Newer };

  ParseResult Parse(const QByteArray& bytes, Node* root, QString* why) {
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
      *why = err.errorString();
      return ParseResult::Damaged;
    }
    QJsonObject top = doc.object();
    if (!doc.isObject() || top.value("format").toString() != kFormat ||
        !top.value("version").isDouble()) {
      *why = QStringLiteral("not a registry file");
      return ParseResult::Damaged;
    }
    if (top.value("version").toInt() != 1) {
      *why = QStringLiteral("version %1").arg(top.value("version").toInt());
      return top.value("version").toInt() > 1 ? ParseResult::Newer : ParseResult::Damaged;
    }
    if (!NodeFromJson(top.value("root"), root, 0)) {
      *why = QStringLiteral("malformed key or value");
      return ParseResult::Damaged;
    }
    return ParseResult::Ok;
  }

  bool Save(const QString& path) {
    QJsonObject top;
    top["format"] = QString::fromLatin1(kFormat);
    top["version"] = 1;
    top["root"] = NodeToJson(m_root);
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
    return WriteFileAtomically(path, bytes, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  // A writer killed in the middle of a save leaves its temporary file behind. With
  // the lock held no save is under way, so such files are stale.
  void SweepTemporaries(const QString& path) {
    m_sweptTemporaries = true;
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1Char('.');
    QDir dir = info.absoluteDir();
    for (const QString& name : dir.entryList({prefix + QStringLiteral("??????")}, QDir::Files)) {
      if (name.size() == prefix.size() + 6 && !name.endsWith(QLatin1String(".lock")))
        dir.remove(name);
    }
  }

  // Keeps fd (the version the tree was read from, or -1) open in place of the last.
  void Pin(int fd, const Stamp& stamp) {
    if (m_pinFd >= 0 && m_pinFd != fd) ::close(m_pinFd);
    m_pinFd = fd;
    m_stamp = stamp;
  }

  void Report(const QString& text) {
    if (m_reported.count(text)) return;
    m_reported.insert(text);
    std::fprintf(stderr, "playmoor: registry: %s\n", text.toLocal8Bit().constData());
  }

  QString m_path;
  Node m_root;
  Stamp m_stamp;
  int m_pinFd = -1;
  bool m_loaded = false;
  bool m_sweptTemporaries = false;
  LoadState m_state = LoadState::Ok;
  std::set<QString> m_reported;
};

bool IsRoot(HKEY key) { return key == HKEY_CURRENT_USER; }

// Splits a subkey path into folded components and spellings.
LONG SplitPath(const QString& subKey, QStringList* folded, QStringList* spelled) {
  if (subKey.isEmpty()) return ERROR_SUCCESS;
  QStringList parts = subKey.split(QLatin1Char('\\'));
  if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();  // trailing backslash
  for (const QString& p : parts) {
    if (p.isEmpty()) return ERROR_BAD_PATHNAME;
    if (spelled) spelled->append(p);
    folded->append(Fold(p));
  }
  return ERROR_SUCCESS;
}

// Resolves a handle to its base path; ERROR_INVALID_HANDLE for unknown handles.
LONG BasePath(Store& s, HKEY key, QStringList* path, REGSAM* access) {
  if (IsRoot(key)) {
    path->clear();
    if (access) *access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  if (!key || !s.handles.count(key)) return ERROR_INVALID_HANDLE;
  *path = key->path;
  if (access) *access = key->access;
  return ERROR_SUCCESS;
}

Node* Find(Node& root, const QStringList& path) {
  Node* n = &root;
  for (const QString& p : path) {
    auto it = n->keys.find(p);
    if (it == n->keys.end()) return nullptr;
    n = it->second.get();
  }
  return n;
}

const Node* Find(const Node& root, const QStringList& path) {
  return Find(const_cast<Node&>(root), path);
}

HKEY NewHandle(Store& s, const QStringList& path, REGSAM access) {
  auto* h = new HKEY__;
  h->path = path;
  h->access = access;
  s.handles.insert(h);
  return h;
}

// Resolves the key a handle names for reading: ERROR_KEY_DELETED when it is gone.
LONG ReadKey(Store& s, HKEY key, REGSAM need, const Node** node) {
  QStringList path;
  REGSAM access = 0;
  if (LONG rc = BasePath(s, key, &path, &access)) return rc;
  if ((access & need) != need) return ERROR_ACCESS_DENIED;
  if (s.Refresh() != LoadState::Ok) return ERROR_CANTREAD;
  *node = Find(s.Root(), path);
  return *node ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, const QString& subKey, DWORD options, REGSAM samDesired, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  QStringList path, sub;
  if (LONG rc = BasePath(s, key, &path, nullptr)) return rc;
  if (LONG rc = SplitPath(subKey, &sub, nullptr)) return rc;
  if (s.Refresh() != LoadState::Ok) return ERROR_CANTREAD;
  if (!Find(s.Root(), path)) return ERROR_KEY_DELETED;
  path += sub;
  if (!Find(s.Root(), path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(s, path, samDesired);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, const QString& subKey, DWORD reserved, const char* className,
                    DWORD options, REGSAM samDesired, const void* security, HKEY* result,
                    DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  QStringList path, sub, spelled;
  if (LONG rc = BasePath(s, key, &path, nullptr)) return rc;
  if (LONG rc = SplitPath(subKey, &sub, &spelled)) return rc;
  if (s.Refresh() != LoadState::Ok) return ERROR_CANTREAD;
  const Node* base = Find(s.Root(), path);
  if (!base) return ERROR_KEY_DELETED;
  QStringList full = path + sub;
  if (Find(s.Root(), full)) {
    if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    *result = NewHandle(s, full, samDesired);
    return ERROR_SUCCESS;
  }
  LONG rc = s.Transact([&](Node& root) -> LONG {
    Node* n = Find(root, path);
    if (!n) return ERROR_KEY_DELETED;
    for (int i = 0; i < sub.size(); ++i) {
      auto& slot = n->keys[sub[i]];
      if (!slot) {
        slot = std::make_unique<Node>();
        slot->name = spelled[i];
      }
      n = slot.get();
    }
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (disposition) *disposition = REG_CREATED_NEW_KEY;
  *result = NewHandle(s, full, samDesired);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsRoot(key)) return ERROR_SUCCESS;
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  auto it = s.handles.find(key);
  if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
  s.handles.erase(it);
  delete key;
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const QString& valueName, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* cbData) {
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  const Node* n = nullptr;
  if (LONG rc = ReadKey(s, key, KEY_QUERY_VALUE, &n)) return rc;
  auto it = n->values.find(Fold(valueName));
  if (it == n->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  if (type) *type = v.type;
  const DWORD size = static_cast<DWORD>(v.data.size());
  if (data) {
    if (*cbData < size) {
      *cbData = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, v.data.constData(), size);
  }
  if (cbData) *cbData = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const QString& valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD cbData) {
  if (!data && cbData) return ERROR_INVALID_PARAMETER;
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  QStringList path;
  REGSAM access = 0;
  if (LONG rc = BasePath(s, key, &path, &access)) return rc;
  if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(cbData));
  return s.Transact([&](Node& root) -> LONG {
    Node* n = Find(root, path);
    if (!n) return ERROR_KEY_DELETED;
    const QString folded = Fold(valueName);
    if (auto it = n->values.find(folded);
        it != n->values.end() && it->second.type == type && it->second.data == bytes)
      return Store::kUnchanged;
    Value& v = n->values[folded];
    if (v.name.isNull()) v.name = valueName.isNull() ? QString("") : valueName;
    v.type = type;
    v.data = bytes;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, const QString& valueName) {
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  QStringList path;
  REGSAM access = 0;
  if (LONG rc = BasePath(s, key, &path, &access)) return rc;
  if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return s.Transact([&](Node& root) -> LONG {
    Node* n = Find(root, path);
    if (!n) return ERROR_KEY_DELETED;
    return n->values.erase(Fold(valueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

namespace {
LONG DeleteKeyImpl(HKEY key, const QString& subKey, bool tree) {
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  QStringList path, sub;
  if (LONG rc = BasePath(s, key, &path, nullptr)) return rc;
  if (LONG rc = SplitPath(subKey, &sub, nullptr)) return rc;
  if (sub.isEmpty() && !tree) return ERROR_BAD_PATHNAME;
  return s.Transact([&](Node& root) -> LONG {
    Node* base = Find(root, path);
    if (!base) return ERROR_KEY_DELETED;
    if (sub.isEmpty()) {  // tree without subkey: empty the key itself
      base->keys.clear();
      base->values.clear();
      return ERROR_SUCCESS;
    }
    Node* parent = Find(*base, sub.mid(0, sub.size() - 1));
    if (!parent) return ERROR_FILE_NOT_FOUND;
    auto it = parent->keys.find(sub.last());
    if (it == parent->keys.end()) return ERROR_FILE_NOT_FOUND;
    if (!tree && !it->second->keys.empty()) return ERROR_ACCESS_DENIED;
    parent->keys.erase(it);
    return ERROR_SUCCESS;
  });
}
}  // namespace

LONG RegDeleteKey(HKEY key, const QString& subKey) { return DeleteKeyImpl(key, subKey, false); }
LONG RegDeleteTree(HKEY key, const QString& subKey) { return DeleteKeyImpl(key, subKey, true); }

LONG RegEnumKey(HKEY key, DWORD index, QString* name) {
  if (!name) return ERROR_INVALID_PARAMETER;
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  const Node* n = nullptr;
  if (LONG rc = ReadKey(s, key, 0, &n)) return rc;
  if (index >= n->keys.size()) return ERROR_NO_MORE_ITEMS;
  auto it = n->keys.begin();
  std::advance(it, index);
  *name = it->second->name;
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, QString* name, DWORD* type) {
  if (!name) return ERROR_INVALID_PARAMETER;
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  const Node* n = nullptr;
  if (LONG rc = ReadKey(s, key, KEY_QUERY_VALUE, &n)) return rc;
  if (index >= n->values.size()) return ERROR_NO_MORE_ITEMS;
  auto it = n->values.begin();
  std::advance(it, index);
  *name = it->second.name;
  if (type) *type = it->second.type;
  return ERROR_SUCCESS;
}

LONG RegQueryStringValue(HKEY key, const QString& valueName, QString* value) {
  DWORD type = 0, size = 0;
  if (LONG rc = RegQueryValueEx(key, valueName, nullptr, &type, nullptr, &size)) return rc;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_BAD_FORMAT;
  // Another process may change the value between the two calls: retry on growth.
  for (int attempt = 0; attempt < 4; ++attempt) {
    QByteArray buf(static_cast<qsizetype>(size), '\0');
    LONG rc =
        RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc) return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_BAD_FORMAT;
    buf.truncate(static_cast<qsizetype>(size));
    const qsizetype zero = buf.indexOf('\0');
    if (zero >= 0) buf.truncate(zero);
    if (value) *value = QString::fromUtf8(buf);
    return ERROR_SUCCESS;
  }
  return ERROR_MORE_DATA;
}

LONG RegSetStringValue(HKEY key, const QString& valueName, const QString& value) {
  QByteArray bytes = value.toUtf8();
  bytes.append('\0');
  return RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.constData()),
                       static_cast<DWORD>(bytes.size()));
}

LONG RegQueryDwordValue(HKEY key, const QString& valueName, DWORD* value) {
  DWORD type = 0, size = 0;
  if (LONG rc = RegQueryValueEx(key, valueName, nullptr, &type, nullptr, &size)) return rc;
  if (type != REG_DWORD || size != 4) return ERROR_BAD_FORMAT;
  BYTE b[4] = {};
  size = 4;
  if (LONG rc = RegQueryValueEx(key, valueName, nullptr, &type, b, &size)) return rc;
  if (type != REG_DWORD || size != 4) return ERROR_BAD_FORMAT;
  if (value) *value = DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
  return ERROR_SUCCESS;
}

LONG RegSetDwordValue(HKEY key, const QString& valueName, DWORD value) {
  BYTE b[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
  return RegSetValueEx(key, valueName, 0, REG_DWORD, b, 4);
}

QString RegistryFilePath() {
  Store& s = Store::Instance();
  std::lock_guard<std::mutex> g(s.mu);
  return s.Path();
}

}  // namespace platform
