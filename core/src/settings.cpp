#include "core/settings.h"

#include <string_view>

#include "platform/profile.h"

namespace vlplay {

int IntSetting::Get() const {
  return static_cast<int>(platform::GetProfileInt(QLatin1String(section), QLatin1String(key),
                                                  defaultValue));
}

BOOL IntSetting::Set(int value) const {
  return platform::WriteProfileInt(QLatin1String(section), QLatin1String(key), value);
}

QString StringSetting::Get() const {
  return platform::GetProfileString(QLatin1String(section), QLatin1String(key),
                                    QString::fromUtf8(defaultValue));
}

BOOL StringSetting::Set(const QString& value) const {
  // A null string would delete the key: store what was asked for, "" included.
  return platform::WriteProfileString(QLatin1String(section), QLatin1String(key),
                                      value.isNull() ? QStringLiteral("") : value);
}

bool StringSetting::IsStored() const {
  // The store hands back the caller's default for a missing key, so a default no
  // stored text can equal tells the two apart.
  const QString unset = QStringLiteral("\x01unset");
  // A stored empty string differs from the marker and gives true; a missing key returns the marker
  // itself and gives false.
  return platform::GetProfileString(QLatin1String(section), QLatin1String(key), unset) != unset;
}

namespace settings {

QString SortKey(UINT category) { return QStringLiteral("Sort%1").arg(category); }

int GetSortMode(UINT category) {
  return static_cast<int>(
      platform::GetProfileInt(QLatin1String(kConfigSectionSort), SortKey(category), kSortDefault));
}

BOOL SetSortMode(UINT category, int mode) {
  return platform::WriteProfileInt(QLatin1String(kConfigSectionSort), SortKey(category), mode);
}

}  // namespace settings

namespace {

constexpr SettingInfo Row(const IntSetting& s) {
  return {s.section, s.key, SettingType::Integer, s.defaultValue, nullptr};
}
constexpr SettingInfo Row(const StringSetting& s) {
  return {s.section, s.key, SettingType::String, 0, s.defaultValue};
}

constexpr SettingInfo kTable[] = {
#define VL_SETTING_ROW(name, kind, key, value) Row(settings::name),
    VL_CONFIG_SETTINGS(VL_SETTING_ROW)
#undef VL_SETTING_ROW
    {kConfigSectionSort, settings::kSortKeyFormat, SettingType::Integer, settings::kSortDefault,
     nullptr},
};

// "Sort" followed by a category number written in decimal digits only.
bool IsSortKey(QStringView key) {
  const QStringView prefix = u"Sort";
  // At least one character must follow the prefix, so "Sort" alone is refused.
  if (key.size() <= prefix.size() || !key.startsWith(prefix, Qt::CaseInsensitive)) return false;
  const QStringView digits = key.mid(prefix.size());
  // Checked by hand because toUInt would also accept surrounding white space.
  for (QChar c : digits)
    if (c.unicode() < '0' || c.unicode() > '9') return false;
  bool ok = false;
  (void)digits.toUInt(&ok);  // fits in a category number
  // False on overflow: with a 32-bit unsigned int "Sort4294967295" still passes and
  // "Sort4294967296" does not.
  return ok;
}

}  // namespace

std::span<const SettingInfo> AllSettings() { return kTable; }

const SettingInfo* FindSetting(QStringView key) {
  for (const SettingInfo& row : kTable) {
    // The string_view compares the text, where two plain char pointers would compare addresses.
    // This row matches by pattern: "sort2" finds it, while the literal "Sort%u" does not, since
    // "%" is no digit.
    if (std::string_view(row.key) == settings::kSortKeyFormat) {
      if (IsSortKey(key)) return &row;
    } else if (key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace vlplay
