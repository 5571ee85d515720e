#pragma once

// Running a Windows program (the game's compiler) on Linux through Wine.

#include <QString>
#include <QStringList>

#include <optional>

enum class Windows_Program_Kind { Unknown, Bits_32, Bits_64 };

// Whether a Windows executable is a 32-bit (i386) or a 64-bit (x86-64) program, from its PE header.
Windows_Program_Kind Kind_Of_Windows_Program(const QString &path);

// The argument vector that runs a Windows program through `wine` from PATH. No value when Wine
// is missing or cannot run this kind of program; one line on standard error then says why and
// what to install, since the message box that follows has no room for it.
std::optional<QStringList> Wine_Argument_Vector(const QString &program, const QStringList &arguments);

// What the compiler's process gets in its environment beside the editor's own: WINEDEBUG=-all
// unless the user set WINEDEBUG, so that Wine's diagnostics do not flood the terminal on every F5.
QStringList Compiler_Environment();

