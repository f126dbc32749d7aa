#pragma once
// GSettings for tests: the keyfile backend below the test's private XDG_CONFIG_HOME
// and a private compiled schema folder, with the system's own schemas out of sight.
// GLib reads these once per process, so a process gets one kind of desktop; CTest
// runs every test case in its own process.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "support/test_env.h"

namespace vltest {

enum class DesktopSchema {
  None,           // no media-handling schema at all
  MediaHandling,  // the schema with its boolean autorun-never
  WithoutKey,     // the schema, but without autorun-never
  WrongType,      // autorun-never as a string
};

// Sets the process up for the given schema. Empty on success, else why it cannot be
// done here (a test then skips with that reason).
inline QString UseDesktopSchema(DesktopSchema kind) {
  static int chosen = -1;
  if (chosen >= 0)
    return chosen == int(kind) ? QString()
                               : QStringLiteral(
                                     "GSettings is set up once per process; "
                                     "run this case in its own process");
  const QString compiler = QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas"));
  if (compiler.isEmpty() && kind != DesktopSchema::None)
    return QStringLiteral("glib-compile-schemas is not installed (package libglib2.0-bin)");

  const QString schemas = MakeTempDir(QStringLiteral("schemas"));
  const QString dataDirs = MakeTempDir(QStringLiteral("data-dirs"));
  QString key;
  switch (kind) {
    case DesktopSchema::None:
      break;
    case DesktopSchema::MediaHandling:
      key = QStringLiteral(
          "    <key name=\"autorun-never\" type=\"b\"><default>false</default></key>\n");
      break;
    case DesktopSchema::WithoutKey:
      key =
          QStringLiteral("    <key name=\"automount\" type=\"b\"><default>true</default></key>\n");
      break;
    case DesktopSchema::WrongType:
      key = QStringLiteral(
          "    <key name=\"autorun-never\" type=\"s\"><default>'no'</default></key>\n");
      break;
  }
  if (kind != DesktopSchema::None) {
    const QString xml = QStringLiteral(
                            "<schemalist>\n"
                            "  <schema id=\"org.gnome.desktop.media-handling\"\n"
                            "          path=\"/org/gnome/desktop/media-handling/\">\n") +
                        key + QStringLiteral("  </schema>\n</schemalist>\n");
    if (!WriteFile(schemas + "/org.gnome.desktop.media-handling.gschema.xml", xml.toUtf8()))
      return QStringLiteral("cannot write the schema");
    QProcess compile;
    compile.start(compiler, {schemas});
    if (!compile.waitForFinished(30000) || compile.exitStatus() != QProcess::NormalExit ||
        compile.exitCode() != 0)
      return QStringLiteral("glib-compile-schemas failed: ") +
             QString::fromLocal8Bit(compile.readAllStandardError());
  }
  qputenv("GSETTINGS_BACKEND", "keyfile");
  qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
  // XDG_DATA_DIRS would otherwise bring in the machine's installed schemas.
  qputenv("XDG_DATA_DIRS", QFile::encodeName(dataDirs));
  chosen = int(kind);
  return {};
}

// The keyfile the backend writes: $XDG_CONFIG_HOME/glib-2.0/settings/keyfile.
inline QString DesktopKeyfile() {
  return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/glib-2.0/settings/keyfile");
}

// autorun-never as the keyfile holds it ("true", "false"), empty when not there.
inline QString DesktopKeyfileAutorunNever() {
  const QString text = QString::fromUtf8(ReadFile(DesktopKeyfile()));
  bool inGroup = false;
  for (const QString& raw : text.split('\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith('['))
      inGroup = line == QStringLiteral("[org/gnome/desktop/media-handling]");
    else if (inGroup && line.startsWith(QStringLiteral("autorun-never=")))
      return line.mid(14).trimmed();
  }
  return {};
}

}  // namespace vltest
