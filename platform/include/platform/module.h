#pragma once
// A module's resources by numeric id, as a module handle picks them on Win32:
// every deliverable (TESSEL41, VLPLAY, VELIMAGE) owns one Module with its string
// table and its binary resources (bitmaps, icons, cursors). Ids repeat across
// modules, so callers always say which module they mean.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>

#include "platform/win32.h"

namespace platform {

struct StringResource {
  UINT id;
  const char* text;  // UTF-8
};

struct ResourceBytes {
  const std::uint8_t* data = nullptr;  // in place: valid for the life of the module
  std::size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

class Module {
 public:
  // name is the Qt resource prefix used by vl_add_module_resources().
  explicit Module(const char* name);
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const QString& Name() const { return m_name; }

  void AddStrings(std::initializer_list<StringResource> strings);
  // The string with that id, or an empty string when the table has none.
  QString LoadString(UINT id) const;
  bool HasString(UINT id) const;

  // Binary resource of a type ("bitmap", "icon", "cursor", ...) and id, in place;
  // empty when the module has none.
  ResourceBytes FindResource(const char* type, UINT id) const;

 private:
  QString m_name;
  std::map<UINT, QString> m_strings;
};

using HINSTANCE = const Module*;

}  // namespace platform
