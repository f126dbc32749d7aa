#pragma once
// The companion's key map: which input key stands for which character of the
// program, or for one of the companion's own actions, and a few options.
//
// The file is $XDG_CONFIG_HOME/playmoor/vlremote.conf, lines of "name = value" in
// the sections [keys] (the default) and [options]; docs/remote-protocol.md has the
// format. Its entries add to or replace the built-in defaults.
#include <QHash>
#include <QString>
#include <QStringList>

namespace vlremote {

// The navigation keys the program takes through PostKey, numbered as X11 keysyms
// (docs/remote-protocol.md lists them).
inline constexpr quint32 kNavUp = 0xFF52, kNavDown = 0xFF54, kNavLeft = 0xFF51, kNavRight = 0xFF53,
                         kNavReturn = 0xFF0D, kNavEscape = 0xFF1B, kNavMenu = 0xFF67,
                         kNavTab = 0xFF09, kNavBacktab = 0xFE20, kNavHelp = 0xFFBE,
                         kNavBackspace = 0xFF08;

struct Binding {
  enum Kind { None, Char, Shutdown, Hint, Nav };
  Kind kind = None;
  char16_t ch = 0;   // the character, for Char
  quint32 key = 0;   // the navigation key's keysym, for Nav

  static Binding Character(char16_t c) { return {Char, c, 0}; }
  static Binding Navigation(quint32 keysym) { return {Nav, 0, keysym}; }
  // What the key map file calls a navigation key ("up", "return", ...), and back;
  // 0 and an empty name for anything else.
  static quint32 NavKeyNamed(const QString& name);
  static QString NavKeyName(quint32 keysym);
  bool operator==(const Binding&) const = default;
};

// When the remote's kernel devices are taken for the companion alone (so that the
// desktop does not read them too): while the program is the active key target
// (auto), always (yes) or never (no).
enum class Grab { Auto, Always, Never };

struct Options {
  Grab grab = Grab::Auto;
  bool keyboards = false;       // also read full keyboards that have mapped keys
  int repeatIntervalMs = 200;   // least time between two deliveries of a held key
  QString lircdSocket;          // empty: $LIRC_SOCKET_PATH, else the usual place
  bool cec = true;              // read the television's remote through a CEC adapter
  QString inputDevices;         // folder of the kernel's event nodes; empty: /dev/input
};

class CKeyMap {
 public:
  // The built-in map (also what an absent file gives).
  static CKeyMap Defaults();

  // Reads the entries of a file's text on top of this map. Each bad line is skipped
  // and described in *problems as "<source>:<line>: <what>".
  void Parse(const QString& text, const QString& source, QStringList* problems);

  // Loads the user's file on top of the defaults; a missing file is no problem. One
  // that is no regular file (a FIFO, a link to a device) or is larger than
  // kMaxFileBytes is not read: *problems names it and the defaults stand.
  static constexpr qint64 kMaxFileBytes = 1024 * 1024;
  static CKeyMap Load(const QString& path, QStringList* problems);
  // $XDG_CONFIG_HOME/playmoor/vlremote.conf (or ~/.config/playmoor/vlremote.conf).
  static QString DefaultPath();

  // What a key does; key names compare without regard to case.
  Binding Lookup(const QString& keyName) const;
  void Set(const QString& keyName, Binding binding);
  const QHash<QString, Binding>& Entries() const { return m_keys; }

  Options& options() { return m_options; }
  const Options& options() const { return m_options; }

 private:
  QHash<QString, Binding> m_keys;  // upper-case names -> binding (None entries removed)
  Options m_options;
};

}  // namespace vlremote
