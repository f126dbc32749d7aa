#include "mainwnd/multitap.h"

namespace {

// The characters of the keys '0' to '9'.
const char* const kKeyCharacters[10] = {
    " 0", ".-'1", "abc2", "def3", "ghi4", "jkl5", "mno6", "pqrs7", "tuv8", "wxyz9",
};

}  // namespace

QString CMultiTap::CharactersOf(QChar digit) {
  if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) return {};
  return QString::fromLatin1(kKeyCharacters[digit.unicode() - '0']);
}

CMultiTap::Edit CMultiTap::Press(QChar digit, qint64 nowMs, QStringView before) {
  const QString cycle = CharactersOf(digit);
  if (cycle.isEmpty()) {
    Accept();
    return {};
  }
  Edit edit;
  edit.replace = digit == m_last && nowMs - m_lastMs >= 0 && nowMs - m_lastMs < kCycleMs &&
                 !before.isEmpty();
  m_index = edit.replace ? (m_index + 1) % cycle.size() : 0;
  m_last = digit;
  m_lastMs = nowMs;
  // The character it follows decides the case: a capital at the start and after a space.
  const QStringView preceding = edit.replace ? before.chopped(1) : before;
  const bool capital = preceding.isEmpty() || preceding.back().isSpace();
  const QChar ch = cycle.at(m_index);
  edit.ch = capital ? ch.toUpper() : ch;
  return edit;
}
