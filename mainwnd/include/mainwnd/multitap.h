#pragma once
// Text typed with a remote's number keys, as on a telephone: each key stands for a
// few characters (2: a b c 2), pressed again soon after it gives the next of them in
// place of the last, and another key or a pause accepts the character. The first
// letter at the start of the text or after a space is a capital, the others are lower
// case. Works on the text before the cursor alone; the caller applies the edit.
#include <QChar>
#include <QString>
#include <QStringView>

class CMultiTap {
 public:
  // How long after a key the same key still changes the character it gave.
  static constexpr qint64 kCycleMs = 1200;

  // What a key press does to the text before the cursor: the last character replaced
  // (the same key again) or a new one inserted. ch is null for a key that types
  // nothing (not a digit).
  struct Edit {
    bool replace = false;
    QChar ch;
  };

  // The characters of a number key, in the order its presses give them ("abc2" for
  // '2'); empty for any other character.
  static QString CharactersOf(QChar digit);

  // A number key pressed at nowMs (any steady clock); before is the text before the
  // cursor as it is now.
  Edit Press(QChar digit, qint64 nowMs, QStringView before);
  // The character in progress is accepted as it stands: the next key starts anew.
  void Accept() { m_last = QChar(); }

 private:
  QChar m_last;       // the key of the character in progress; null when none
  qint64 m_lastMs = 0;
  int m_index = 0;    // which of its characters it shows
};
