// Every program answers --help and --version on stdout with status 0, and refuses an
// option it does not know on stderr with a non-zero status, before it touches the
// session bus, the display or any file. The conventions are checked on every
// program of VL_PROGRAMS (tests/programs/CMakeLists.txt); the texts of each on top.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

// Picks a program by the last part of its path in the |-separated VL_PROGRAMS list; the first
// match wins. The names in the case table must therefore equal the file names exactly, any
// extension included. A name that is not in the list gives a null QString, which the caller stops
// on before trying to run it.
QString Program(const QString& name) {
  for (const QString& path : QStringLiteral(VL_PROGRAMS).split(QLatin1Char('|')))
    if (QFileInfo(path).fileName() == name) return path;
  return QString();
}

// A status of -1 means that the run gave no usable exit code; RunProgram sets status and both
// texts only after a normal exit.
struct Outcome {
  int status = -1;
  QString out, err;
};

// Runs the program without a session bus or a display: answering these switches
// needs neither.
Outcome RunProgram(const QString& path, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The address is replaced rather than removed because D-Bus libraries look for a default session
  // bus when the variable is unset. A socket path that does not exist makes any attempt to connect
  // fail.
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  p.setProcessEnvironment(env);
  p.start(path, args);
  Outcome r;
  // waitForFinished is false both for a program that never started and for one still running after
  // 30000 ms. A crash ends the wait but not with NormalExit. All three leave the status at -1 with
  // empty texts.
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.status = p.exitCode();
  r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

}  // namespace

TEST(ProgramCommandLine, EveryProgramKeepsTheConventions) {
  const QString version = QStringLiteral(VL_VERSION);
  for (const QString& path : QStringLiteral(VL_PROGRAMS).split(QLatin1Char('|'))) {
    const QString name = QFileInfo(path).fileName();
    SCOPED_TRACE(name.toStdString());
    const Outcome help = RunProgram(path, {QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: %1").arg(name))) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    const Outcome ver = RunProgram(path, {QStringLiteral("--version")});
    EXPECT_EQ(ver.status, 0);
    // Compared whole, so a second line, a missing newline or a different version string fails.
    EXPECT_EQ(ver.out, QStringLiteral("%1 %2\n").arg(name, version));
    const Outcome bad = RunProgram(path, {QStringLiteral("--no-such-option")});
    EXPECT_NE(bad.status, 0);
    // -1 would pass the check for a non-zero status above, so a crash would look like a proper
    // refusal without this line.
    EXPECT_NE(bad.status, -1) << "it crashed or hung";
    EXPECT_TRUE(bad.out.isEmpty()) << bad.out.toStdString();
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--no-such-option"))) << bad.err.toStdString();
  }
}

TEST(ProgramCommandLine, HelpVersionAndUnknownOptions) {
  const QString version = QStringLiteral(VL_VERSION);
  struct Case {
    const char* program;
    QStringList args;
    int status;
    const char* out;  // regular expression the output must match (whole)
    const char* err;
  } cases[] = {
      {"vlplay", {"--help"}, 0, "^Usage: vlplay \\[/Embedding \\| /Automation\\]\n.*--version.*\n$", "^$"},
      {"vlplay", {"-h"}, 0, "^Usage: vlplay .*", "^$"},
      {"vlplay", {"--version"}, 0, "^vlplay @V@\n$", "^$"},
      {"vlplay", {"--frobnicate"}, 2, "^$", "^vlplay: unknown option --frobnicate \\(see vlplay --help\\)\n$"},
      {"vlsetup", {"--help"}, 0, "^Usage: vlsetup \\[--velimage <library>\\] \\[--quiet\\]\n.*--version.*\n$", "^$"},
      {"vlsetup", {"--version"}, 0, "^vlsetup @V@\n$", "^$"},
      {"vlsetup", {"--frobnicate"}, 2, "^$", "^vlsetup: unknown option --frobnicate \\(see vlsetup --help\\)\n$"},
      {"vlsetup", {"--velimage"}, 2, "^$", "^vlsetup: --velimage needs the path of the picture control library\n$"},
      {"vlremote", {"--help"}, 0, "^Usage: vlremote \\[--verbose\\]\n.*--version.*Key map: .*\n$", "^$"},
      {"vlremote", {"--version"}, 0, "^vlremote @V@\n$", "^$"},
      {"vlremote", {"--frobnicate"}, 2, "^$", "^vlremote: unknown argument --frobnicate \\(see vlremote --help\\)\n$"},
      {"vldos", {"--help"}, 0, "^Usage: vldos .*BATCH-FILE\n.*--version.*\n$", "^$"},
      {"vldos", {"--version"}, 0, "^vldos @V@\n$", "^$"},
      {"vldos", {}, 2, "^$", "^vldos: no batch file given \\(see vldos --help\\)\n$"},
  };
  for (const Case& c : cases) {
    const QString path = Program(QString::fromLatin1(c.program));
    SCOPED_TRACE((QString::fromLatin1(c.program) + ' ' + c.args.join(' ')).toStdString());
    // An ASSERT here leaves the whole test, so the cases after a missing program are not run.
    ASSERT_FALSE(path.isEmpty());
    const Outcome r = RunProgram(path, c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    const auto matches = [&version](const char* pattern, const QString& text) {
      // The version is escaped because it goes into a pattern: 1.2 becomes 1\.2, whereas a bare
      // dot would also accept 1x2.
      const QString p = QString::fromLatin1(pattern).replace("@V@", QRegularExpression::escape(version));
      // The search itself is not anchored, so the patterns bring their own ^ and $. The dot has to
      // match newlines too, or .*--version.* could not span the lines of a help text.
      return QRegularExpression(p, QRegularExpression::DotMatchesEverythingOption).match(text).hasMatch();
    };
    EXPECT_TRUE(matches(c.out, r.out)) << "stdout: " << r.out.toStdString();
    EXPECT_TRUE(matches(c.err, r.err)) << "stderr: " << r.err.toStdString();
  }
}
