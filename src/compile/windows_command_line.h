#pragma once

// How a Windows command interpreter would run a command line, worked out for Linux: the first
// word names the program, looked for in the working directory and then along PATH, the name as
// given first and then with .COM, .EXE, .BAT and .CMD, all without regard to case.

#include <QString>
#include <QStringList>

#include <optional>

// The words of a command line: separated by blanks and tabs; double quotes group words that
// hold blanks and are removed.
QStringList Split_Command_Line(const QString &command_line);

// The argument vector that runs the command line as one process, the program's path first.
// A batch file (.BAT, .CMD) stands for its first command line; a Windows executable (starting
// with "MZ") runs through `wine` from PATH (see wine.h); a script (#!) or an ELF program
// runs directly. No value when the program is not found or cannot be run here.
std::optional<QStringList> Argument_Vector(const QString &command_line);

