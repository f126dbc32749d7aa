#pragma once
// The restart into MS-DOS mode: here a DOSBox session that a session program of its
// own runs, with C:, the CD-ROM and floppy letters of the drive map mounted and the
// swapped C:\AUTOEXEC.BAT as its start. Playmoor closes as at a restart and the
// session program starts it again when the session ends, after putting back what the
// batch file did not (startupfiles.h).
//
// The launcher asks for the restart through IDosSession. Until the program installs
// the session program's starter, the base refuses every request and says why.
#include <QChar>
#include <QString>
#include <QStringList>

#include "platform/win32.h"

class IDosSession {
 public:
  // What the session is to run.
  struct Request {
    QString gameScript;  // DOS path of the batch file just written
    BOOL installRun = FALSE;
    // A title's disc images (DOS paths, disc 1 first), mounted as the CD-ROM drive
    // at discLetter in place of its folder.
    QChar discLetter{};
    QStringList discImages{};
  };
  // The answer: started, or refused with the id of the message that says why.
  struct Result {
    bool started = false;
    UINT messageId = 0;  // a string of the program's table; 0 = no message
    explicit operator bool() const { return started; }
  };

  IDosSession() = default;
  virtual ~IDosSession();
  IDosSession(const IDosSession&) = delete;
  IDosSession& operator=(const IDosSession&) = delete;

  // Asked before anything is swapped: whatever already stands in the way of a
  // session (no DOSBox, a session still running). Base: nothing (started = true).
  virtual Result CanStart();

  // Starts the session. When it is started the caller closes the program as at a
  // restart. Base: refused, MS-DOS mode is not available (IDS_DOS_MODE_UNAVAILABLE).
  virtual Result Start(const Request& request);

  // The session starter in use: the one set with SetCurrent, else the base (never null).
  static IDosSession& Current();
  // Not owned; null goes back to the base.
  static void SetCurrent(IDosSession* session);
};
