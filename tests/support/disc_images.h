#pragma once
// Real disc images made in the test: an ISO 9660 image by xorriso from files given
// as name -> content (with the volume label), and a CUE sheet with a raw BIN of one
// data track (mode 1, 2352-byte sectors) and one audio track of silence.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>

namespace vltest {

// Files by relative path ("SETUP/GAME.EXE"); false when xorriso failed. With
// executables, the files keep the run bit on the disc (Rock Ridge).
inline bool MakeIsoImage(const QString& iso, const QString& label, const QMap<QString, QByteArray>& files,
                         bool executables = false) {
  const QString tree = iso + QStringLiteral(".tree");
  QDir(tree).removeRecursively();
  for (auto it = files.begin(); it != files.end(); ++it) {
    const QString path = tree + QLatin1Char('/') + it.key();
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size()) return false;
    if (executables) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
  }
  QDir().mkpath(tree);
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet")};
  if (executables) args << QStringLiteral("-R");
  args << QStringLiteral("-V") << label << QStringLiteral("-o") << iso << tree;
  p.start(QStringLiteral("xorriso"), args);
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  QDir(tree).removeRecursively();
  return ok;
}

// A CUE sheet beside its BIN: track 1 the ISO's sectors as raw mode 1 sectors (sync,
// header, data, no error codes), track 2 audio (two seconds of silence).
inline bool MakeCueBin(const QString& cue, const QString& label, const QMap<QString, QByteArray>& files) {
  const QString iso = cue + QStringLiteral(".iso");
  if (!MakeIsoImage(iso, label, files)) return false;
  QFile in(iso);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray cooked = in.readAll();
  in.close();
  QFile::remove(iso);
  const QString bin = QFileInfo(cue).completeBaseName() + QStringLiteral(".bin");
  QFile out(QFileInfo(cue).dir().filePath(bin));
  if (!out.open(QIODevice::WriteOnly)) return false;
  const qsizetype sectors = cooked.size() / 2048;
  for (qsizetype i = 0; i < sectors; ++i) {
    QByteArray raw(2352, '\0');
    raw[0] = '\0';
    for (int k = 1; k <= 10; ++k) raw[k] = '\xff';
    const qsizetype lba = i + 150;  // the address as minutes, seconds, frames (BCD)
    auto bcd = [](int v) { return char(((v / 10) << 4) | (v % 10)); };
    raw[12] = bcd(int(lba / 4500));
    raw[13] = bcd(int(lba / 75 % 60));
    raw[14] = bcd(int(lba % 75));
    raw[15] = 1;
    raw.replace(16, 2048, cooked.mid(i * 2048, 2048));
    out.write(raw);
  }
  out.write(QByteArray(2352 * 150, '\0'));  // track 2: silence
  out.close();
  const auto msf = [](qsizetype s) {
    return QStringLiteral("%1:%2:%3")
        .arg(s / 4500, 2, 10, QLatin1Char('0'))
        .arg(s / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 75, 2, 10, QLatin1Char('0'));
  };
  QFile sheet(cue);
  if (!sheet.open(QIODevice::WriteOnly)) return false;
  sheet.write(QStringLiteral("FILE \"%1\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                             "  TRACK 02 AUDIO\n    INDEX 01 %2\n")
                  .arg(bin, msf(sectors))
                  .toUtf8());
  return sheet.error() == QFileDevice::NoError;
}

}  // namespace vltest
