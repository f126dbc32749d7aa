#pragma once
// Steps of vlplay's main before the application object runs: the information
// switches of the command line, and the default data laid out on a first start.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

#include "platform/win32.h"

namespace vlplay {

// What the command line asks for. Help and version win over everything else; an
// option the program does not know is an error. The automation switches
// (/Embedding, /Automation, also with "-") and arguments that are no options go on
// to the start.
struct CommandLineRequest {
  enum Kind { Start, Help, Version, UnknownOption } kind = Start;
  QString option;  // the unknown option
};
CommandLineRequest ParseCommandLine(const QStringList& arguments);
// TRUE for an option the toolkit takes for itself ("-platform", "--style=..."): it
// takes it out of the arguments when the application object is made.
bool IsToolkitOption(const QString& argument);

// Prints the help or the version on out, or the unknown option on err. Returns the
// exit status (0, or 2 for an unknown option), or -1 when the program is to start.
int AnswerCommandLine(const CommandLineRequest& request, std::FILE* out = stdout,
                      std::FILE* err = stderr);

// When drive C: or the catalogue is missing, lays out the default data for a program
// in programDir. FALSE when that failed: each error went to stderr and the user was
// shown one message (showMessage, or the product's message box when empty).
BOOL PrepareFirstStart(const QString& programDir,
                       const std::function<void(const QString&)>& showMessage = {});

}  // namespace vlplay
