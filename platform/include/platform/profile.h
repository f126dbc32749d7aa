#pragma once
// The per-user settings store of the application framework, on the registry store:
// GetProfileInt(section, key) reads
//   HKEY_CURRENT_USER\Software\<company>\<application>\<section>, value <key>.
// Integers are REG_DWORD values, strings REG_SZ. Sections and keys compare without
// regard to case ("config" and "Config" are one section). A missing value, or one
// of the other type, reads as the caller's default.
//
// The company key is "Velmora" and the application key "Velmora Playmoor" until
// SetRegistryKey / SetProfileApplicationName change them (process-wide), as the
// framework's application object does at start-up.
#include <QString>

#include "platform/win32.h"

namespace platform {

// Selects the company key, as the framework's SetRegistryKey.
void SetRegistryKey(const QString& company);
// Selects the application key (the framework uses the application's title).
void SetProfileApplicationName(const QString& application);
QString ProfileCompanyKey();
QString ProfileApplicationName();
// "Software\<company>\<application>", below HKEY_CURRENT_USER.
QString ProfileRegistryPath();

// The integer, or defaultValue when the key is missing or not an integer.
UINT GetProfileInt(const QString& section, const QString& entry, int defaultValue);
// Writes the integer, creating the section; FALSE when the store cannot be written.
BOOL WriteProfileInt(const QString& section, const QString& entry, int value);

// The string, or defaultValue when the key is missing or not a string.
QString GetProfileString(const QString& section, const QString& entry,
                         const QString& defaultValue = QString());
// Writes the string, creating the section. As with the framework, a null value
// (QString()) deletes the entry and a null entry deletes the whole section; an
// empty string "" is stored as an empty string.
BOOL WriteProfileString(const QString& section, const QString& entry, const QString& value);

}  // namespace platform
