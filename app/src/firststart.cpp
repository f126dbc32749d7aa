/*
 * Sorts the command line into start, help, version or unknown option, prints the answer, and lays
 * out default data when it is missing. ParseCommandLine only classifies and AnswerCommandLine only
 * prints, so main can run the pair twice: on the raw arguments before a display is needed, and
 * again once the toolkit has removed its own options. PrepareFirstStart comes after both and needs
 * the QApplication, since a failure may open a message box.
 */
#include "app/firststart.h"

#include <QGuiApplication>

#include "res/resource.h"
#include "res/vlplay_module.h"
#include "setup/firststart.h"
#include "tessel41/dib.h"
#include "tessel41/msgbox.h"

namespace vlplay {
namespace {

// Matters for the "-" spelling: without this exemption ParseCommandLine would report "-Embedding"
// as unknown, while arguments starting with "/" pass it anyway.
bool IsAutomationSwitch(const QString& a) {
  if (!a.startsWith(QLatin1Char('/')) && !a.startsWith(QLatin1Char('-'))) return false;
  const QString name = a.mid(1);
  return name.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool IsToolkitOption(const QString& a) {
  static const char* const kOptions[] = {
      "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
      "qwindowicon", "qwindowtitle", "reverse", "session", "display", "geometry", "style",
      "stylesheet", "widgetcount", "name", "title", "visual", "ncols", "cmap", "nograb",
      "dograb", "qmljsdebugger", "testability", "sync", "fn", "font", "bg", "background",
      "fg", "foreground", "btn", "button", "im", "inputstyle"};
  // One or two dashes are cut, then everything from the first "=", so "--style=fusion" is looked
  // up as "style". The match is exact and case-sensitive. The first character is dropped
  // unchecked, so callers pass an argument that starts with a dash.
  QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
  name = name.section(QLatin1Char('='), 0, 0);
  for (const char* option : kOptions)
    if (name == QLatin1String(option)) return true;
  return false;
}

CommandLineRequest ParseCommandLine(const QStringList& arguments) {
  CommandLineRequest request;
  // Remembered rather than returned at once, because a later --help still wins.
  bool version = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) return {CommandLineRequest::Help, {}};
    if (a == QLatin1String("--version")) {
      // The first unknown option is kept and the scan goes on: "-x --version" gives Version. With
      // "-platform xcb --bogus" the raw pass reports "-platform", which main lets through, and the
      // pass after the toolkit's clean-up reports "--bogus".
      version = true;
    } else if (a.startsWith(QLatin1Char('-')) && !IsAutomationSwitch(a) &&
               request.kind == CommandLineRequest::Start) {
      request = {CommandLineRequest::UnknownOption, a};
    }
  }
  if (version) return {CommandLineRequest::Version, {}};
  return request;
}

int AnswerCommandLine(const CommandLineRequest& request, std::FILE* out, std::FILE* err) {
  switch (request.kind) {
    case CommandLineRequest::Start:
      // Negative so that it cannot be taken for an exit status; main goes on only below 0.
      return -1;
    case CommandLineRequest::Help:
      std::fprintf(out,
                   "Usage: vlplay [/Embedding | /Automation]\n"
                   "Playmoor: games and other programs in four categories, shown as large\n"
                   "pictures and started with the remote control, the keyboard or the mouse.\n"
                   "\n"
                   "  /Embedding, /Automation  serve the document type on the session bus\n"
                   "                           only, without a window\n"
                   "  --help                   show this text\n"
                   "  --version                show the version\n"
                   "\n"
                   "On the first start the program lays out drive C: and its catalogue\n"
                   "itself; vlsetup repairs them.\n");
      return 0;
    case CommandLineRequest::Version:
      std::fprintf(out, "vlplay %s\n", VL_VERSION);
      return 0;
    case CommandLineRequest::UnknownOption:
      std::fprintf(err, "vlplay: unknown option %s (see vlplay --help)\n", qPrintable(request.option));
      return 2;
  }
  return -1;
}

BOOL PrepareFirstStart(const QString& programDir,
                       const std::function<void(const QString&)>& showMessage) {
  if (!DefaultDataMissing()) return TRUE;
  const InstallReport report = LayOutDefaultData(programDir);
  if (report.ok) return TRUE;
  for (const QString& line : report.errors)
    std::fprintf(stderr, "vlplay: %s\n", qPrintable(line));
  std::fflush(stderr);
  // One failure often brings many (a drive C: that cannot be made fails every file
  // on it): the box names the first few, stderr has them all.
  constexpr qsizetype kShown = 4;
  // With six errors the box lists four lines and "(and 2 more)"; with four or fewer the extra line
  // is left out.
  QString problems = report.errors.mid(0, kShown).join(QLatin1Char('\n'));
  if (report.errors.size() > kShown)
    problems += QStringLiteral("\n(and %1 more)").arg(report.errors.size() - kShown);
  const QString text =
      QStringLiteral("Playmoor could not lay out its data for the first start:\n\n%1\n\n"
                     "Run vlsetup to repair the installation.")
          .arg(problems);
  if (showMessage) {
    showMessage(text);
  } else {
    // The product's message box takes the program's title as its caption.
    tessel41::SetCurrentResourceModule(&Module());
    QGuiApplication::setApplicationDisplayName(Module().LoadString(IDS_APP_TITLE));
    QelMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  return FALSE;
}

}  // namespace vlplay
