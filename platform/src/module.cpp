/*
 * Serves a module's strings from an in-memory map and its binary data from Qt resources, both
 * looked up by number.
 */
#include "platform/module.h"

#include <QResource>

namespace platform {

Module::Module(const char* name) : m_name(QString::fromUtf8(name)) {}

void Module::AddStrings(std::initializer_list<StringResource> strings) {
  // A repeated id replaces the earlier text.
  for (const auto& s : strings) m_strings[s.id] = QString::fromUtf8(s.text);
}

QString Module::LoadString(UINT id) const {
  auto it = m_strings.find(id);
  return it == m_strings.end() ? QString() : it->second;
}

bool Module::HasString(UINT id) const { return m_strings.count(id) != 0; }

ResourceBytes Module::FindResource(const char* type, UINT id) const {
  QResource res(QStringLiteral(":/%1/%2/%3").arg(m_name, QString::fromLatin1(type)).arg(id));
  // Compressed entries count as missing, since data() would hand out the packed bytes.
  if (!res.isValid() || res.compressionAlgorithm() != QResource::NoCompression) return {};
  return {res.data(), static_cast<std::size_t>(res.size())};
}

}  // namespace platform
