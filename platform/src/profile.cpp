/*
 * Keeps per-user integer and string settings as registry values under Software, company,
 * application and section. The company and application names are process-wide state behind one
 * mutex, and the path is rebuilt from them on each call, so renaming redirects later calls and
 * leaves existing data under the old path. Each read or write opens the section key, performs one
 * operation and closes the key again; reads fall back to the caller's default.
 */
#include "platform/profile.h"

#include <mutex>

#include "platform/registry.h"

namespace platform {
namespace {

struct Names {
  std::mutex mu;
  QString company = QStringLiteral("Velmora");
  QString application = QStringLiteral("Velmora Playmoor");
};

Names& TheNames() {
  static Names names;
  return names;
}

// Opens the section key; create makes it (and the application key) when missing.
HKEY OpenSection(const QString& section, bool create, REGSAM access) {
  // ProfileRegistryPath locks the names' non-recursive mutex itself, so callers must not hold it
  // here.
  const QString path = ProfileRegistryPath() + QLatin1Char('\\') + section;
  HKEY key = nullptr;
  LONG rc = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    access, nullptr, &key, nullptr)
                   : RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, access, &key);
  return rc == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

void SetRegistryKey(const QString& company) {
  std::lock_guard<std::mutex> g(TheNames().mu);
  TheNames().company = company;
}

void SetProfileApplicationName(const QString& application) {
  std::lock_guard<std::mutex> g(TheNames().mu);
  TheNames().application = application;
}

QString ProfileCompanyKey() {
  std::lock_guard<std::mutex> g(TheNames().mu);
  return TheNames().company;
}

QString ProfileApplicationName() {
  std::lock_guard<std::mutex> g(TheNames().mu);
  return TheNames().application;
}

QString ProfileRegistryPath() {
  std::lock_guard<std::mutex> g(TheNames().mu);
  // Reads both fields under one lock; calling the getters here would lock the same mutex twice.
  return QStringLiteral("Software\\") + TheNames().company + QLatin1Char('\\') +
         TheNames().application;
}

UINT GetProfileInt(const QString& section, const QString& entry, int defaultValue) {
  HKEY key = OpenSection(section, false, KEY_QUERY_VALUE);
  if (!key) return static_cast<UINT>(defaultValue);
  DWORD value = 0;
  LONG rc = RegQueryDwordValue(key, entry, &value);
  RegCloseKey(key);
  // Negative numbers survive as bit patterns: -1 is stored as 0xFFFFFFFF, and casting the result
  // back to int gives -1.
  return rc == ERROR_SUCCESS ? static_cast<UINT>(value) : static_cast<UINT>(defaultValue);
}

BOOL WriteProfileInt(const QString& section, const QString& entry, int value) {
  HKEY key = OpenSection(section, true, KEY_SET_VALUE);
  if (!key) return FALSE;
  LONG rc = RegSetDwordValue(key, entry, static_cast<DWORD>(value));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

QString GetProfileString(const QString& section, const QString& entry,
                         const QString& defaultValue) {
  HKEY key = OpenSection(section, false, KEY_QUERY_VALUE);
  if (!key) return defaultValue;
  QString value;
  LONG rc = RegQueryStringValue(key, entry, &value);
  RegCloseKey(key);
  // A stored empty string counts as found; a missing entry or a non-string value yields the
  // default.
  return rc == ERROR_SUCCESS ? value : defaultValue;
}

BOOL WriteProfileString(const QString& section, const QString& entry, const QString& value) {
  // Null, not empty, selects deletion: a null entry removes the whole section, a null value just
  // that entry.
  if (entry.isNull()) {
    HKEY app = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, ProfileRegistryPath(), 0, KEY_WRITE, &app))
      return TRUE;  // nothing to delete
    // An empty section would clear everything under the application key.
    LONG rc = RegDeleteTree(app, section);
    RegCloseKey(app);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  }
  if (value.isNull()) {
    // Opened without create, so deleting an entry never adds a section.
    HKEY key = OpenSection(section, false, KEY_SET_VALUE);
    if (!key) return TRUE;
    LONG rc = RegDeleteValue(key, entry);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  }
  HKEY key = OpenSection(section, true, KEY_SET_VALUE);
  if (!key) return FALSE;
  LONG rc = RegSetStringValue(key, entry, value);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace platform
