/*
 * Builds the batch text in memory only; the launcher first runs BreaksBatchLine on the path and
 * arguments, which BuildGameScript inserts unchanged, then writes the result.
 */
#include "launch/gamescript.h"

namespace vlplay {

QByteArray GameScriptRestoreBlock() {
  // DEL skips hidden or read-only files, so msdos.vpm loses those attributes first; the deletion
  // comes last because the copies read the backups.
  return QByteArrayLiteral(
      "@echo off\r\ncopy c:\\autoexec.vpm c:\\autoexec.bat\r\n"
      "copy c:\\config.vpm c:\\config.sys\r\n"
      "attrib -r -h c:\\msdos.sys\r\ncopy c:\\msdos.vpm c:\\msdos.sys\r\n"
      "attrib +s +r +h -a c:\\msdos.sys\r\n"
      "attrib -r -h c:\\msdos.vpm\r\n"
      "del c:\\*.vpm");
}

QByteArray BuildGameScript(QString& execPath, const QString& commandLine, const QString& restartLine) {
  const QString drive = execPath.left(2);
  // "C:\GAMES\RUN.EXE" gives the folder "C:\GAMES".
  const qsizetype slash = execPath.lastIndexOf(QLatin1Char('\\'));
  const QString folder = slash < 0 ? QString() : execPath.left(slash);
  execPath = execPath.toLower();
  const bool isBatch = execPath.contains(QLatin1String(".bat"));
  // MS-DOS reads the file in its own code page; names outside Latin-1 cannot reach
  // it anyway, so Latin-1 keeps one byte per character.
  QByteArray text = GameScriptRestoreBlock();
  // The leading CR LF ends the block's DEL line. CD does not switch drives, hence the separate
  // drive line.
  text += "\r\n" + drive.toLatin1() + "\r\nCD " + folder.toLatin1() + "\r\ncls\r\n";
  // Without "call", control would not return from the other batch file and the restart line would
  // never run.
  if (isBatch) text += "call ";
  text += execPath.toLatin1() + commandLine.toLatin1() + "\r\n" + restartLine.toLatin1();
  return text;
}

bool BreaksBatchLine(const QString& text) {
  // Empty text passes.
  for (QChar c : text)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0) || c == QChar(0x1A))
      return true;
  return false;
}

}  // namespace vlplay
