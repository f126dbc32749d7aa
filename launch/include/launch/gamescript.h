#pragma once
// The batch file of an MS-DOS mode run: it puts the start-up files back, changes to
// the program's drive and folder, runs the program and then the restart line.
#include <QByteArray>
#include <QString>

namespace vlplay {

// The text that puts the three start-up files and MSDOS.SYS's attributes back and
// deletes the backups, without a line end after its last command.
QByteArray GameScriptRestoreBlock();

// The whole batch text. execPath is lower-cased in place (the drive and the folder
// keep their case); commandLine is appended as it stands (with its leading space);
// restartLine is the last line, without a line end after it. Lines end in CR LF; a
// program whose lower-cased path holds ".bat" is run with "call".
QByteArray BuildGameScript(QString& execPath, const QString& commandLine, const QString& restartLine);

// Whether a text would add lines to the batch file or end it early: CR, LF, NUL or
// Ctrl-Z (end of file to MS-DOS).
bool BreaksBatchLine(const QString& text);

}  // namespace vlplay
