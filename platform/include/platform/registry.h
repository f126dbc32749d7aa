#pragma once
// The per-user registry store: a hierarchy of keys below HKEY_CURRENT_USER, each
// holding named, typed values (REG_SZ, REG_DWORD, REG_BINARY; other type numbers
// are kept as raw bytes). Key and value names compare without regard to case and
// keep the spelling they were created with.
//
// The calls are those of the Win32 registry with the same parameters and result
// codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA, ...). Differences:
// - names are QString; a null or empty value name is the key's default value;
// - REG_SZ data is UTF-8 with its terminating zero byte, as the ANSI calls count it;
// - only HKEY_CURRENT_USER is a root.
//
// Storage: one file, $XDG_CONFIG_HOME/playmoor/registry.json (~/.config when the
// variable is not set). Every change is one transaction: the store takes an
// exclusive lock on the file's ".lock" companion, reads the file again, applies
// the change and replaces the file atomically, so two processes writing different
// values lose neither. Reads pick up other processes' changes as well. A damaged
// file is reported once on stderr and moved aside as
// "registry.json.damaged-<UTC timestamp>"; the store then starts empty. A file that
// cannot be read is reported and left alone: opens fail with ERROR_CANTREAD and
// nothing is written over it.
//
// Key handles are cheap objects naming a key by its path; a handle whose key was
// deleted answers ERROR_KEY_DELETED. Close every handle you open or create.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/win32.h"
#include "platform/winerror.h"

namespace platform {

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// The predefined root key (a fixed handle value, as on Win32). Closing it does nothing.
#define HKEY_CURRENT_USER \
  (reinterpret_cast<::platform::HKEY>(static_cast<std::uintptr_t>(0x80000001u)))

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Access rights. A handle answers queries only with KEY_QUERY_VALUE, sets and value
// deletions only with KEY_SET_VALUE (ERROR_ACCESS_DENIED otherwise).
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
// Dispositions reported by RegCreateKeyEx.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below key (subKey may be empty: a new handle to key itself).
// Never creates: ERROR_FILE_NOT_FOUND when a key of the path is missing.
// Path components are separated by backslashes; a leading backslash or an empty
// component gives ERROR_BAD_PATHNAME.
LONG RegOpenKeyEx(HKEY key, const QString& subKey, DWORD options, REGSAM samDesired, HKEY* result);

// Opens the key, creating it and its missing parents. className and security are
// ignored (pass nullptr); disposition may be null.
LONG RegCreateKeyEx(HKEY key, const QString& subKey, DWORD reserved, const char* className,
                    DWORD options, REGSAM samDesired, const void* security, HKEY* result,
                    DWORD* disposition);

LONG RegCloseKey(HKEY key);

// As Win32: type and cbData may be null; with data null the size is reported;
// with data set, *cbData is the buffer size in and the value's size out, and a
// buffer that is too small gives ERROR_MORE_DATA with the buffer left untouched.
// ERROR_FILE_NOT_FOUND when the value does not exist.
LONG RegQueryValueEx(HKEY key, const QString& valueName, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* cbData);

// Stores cbData bytes of data under valueName with the given type (for REG_SZ
// include the terminating zero, for REG_DWORD 4 little-endian bytes).
LONG RegSetValueEx(HKEY key, const QString& valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD cbData);

LONG RegDeleteValue(HKEY key, const QString& valueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKey(HKEY key, const QString& subKey);  // for tests
// Deletes a key with all its subkeys and values; an empty subKey deletes the
// contents of key but not key itself.
LONG RegDeleteTree(HKEY key, const QString& subKey);

// Names of subkeys and values by index, in a stable (case-insensitive) order;
// ERROR_NO_MORE_ITEMS past the end. type may be null.
LONG RegEnumKey(HKEY key, DWORD index, QString* name);
LONG RegEnumValue(HKEY key, DWORD index, QString* name, DWORD* type);

// Conveniences over RegQueryValueEx / RegSetValueEx. RegQueryStringValue succeeds
// only for a REG_SZ or REG_EXPAND_SZ value, RegQueryDwordValue only for a 4-byte
// REG_DWORD value; a value of another type gives ERROR_BAD_FORMAT.
LONG RegQueryStringValue(HKEY key, const QString& valueName, QString* value);
LONG RegSetStringValue(HKEY key, const QString& valueName, const QString& value);
LONG RegQueryDwordValue(HKEY key, const QString& valueName, DWORD* value);
LONG RegSetDwordValue(HKEY key, const QString& valueName, DWORD value);

// The file that holds the store.
QString RegistryFilePath();  // for tests

}  // namespace platform
