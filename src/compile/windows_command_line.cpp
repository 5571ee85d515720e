#include "compile/windows_command_line.h"

#include "compile/wine.h"
#include "shared/ansi_text.h"
#include "shared/name_match.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A batch file that runs another batch file hands control to it; a loop of them must end.
constexpr int kMaxBatchDepth = 8;

std::optional<QString> Find_Program(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList directories;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        directories << QDir::current().absoluteFilePath(name.left(slash + 1));
        name = name.mid(slash + 1);
    } else {
        directories << QDir::currentPath();
        for (const QString &entry : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
            directories << entry;
    }
    if (name.isEmpty())
        return std::nullopt;
    const QStringList candidates = {name, name + QLatin1String(".COM"), name + QLatin1String(".EXE"),
                                    name + QLatin1String(".BAT"), name + QLatin1String(".CMD")};
    for (const QString &directory : directories) {
        const QDir dir(directory);
        const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &candidate : candidates) {
            if (const auto entry = Match_Name(entries, candidate))
                return dir.absoluteFilePath(*entry);
        }
    }
    return std::nullopt;
}

// The first command of a batch file: its first line that is not blank, without the "@" that
// keeps a command from being echoed.
std::optional<QString> First_Batch_Command(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    for (const QByteArray &line : content.split('\n')) {
        QByteArray command = line.trimmed();
        if (command.startsWith('@'))
            command = command.mid(1).trimmed();
        if (!command.isEmpty())
            return QString::fromUtf8(Ansi_To_Utf8(command));
    }
    return std::nullopt;
}

QByteArray Header_Of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

std::optional<QStringList> Argument_Vector_At(const QString &command_line, int depth)
{
    const QStringList words = Split_Command_Line(command_line);
    if (words.isEmpty())
        return std::nullopt;
    const std::optional<QString> program = Find_Program(words.first());
    if (!program)
        return std::nullopt;
    const QStringList arguments = words.mid(1);
    const QString suffix = QFileInfo(*program).suffix();
    if (suffix.compare(QLatin1String("BAT"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("CMD"), Qt::CaseInsensitive) == 0) {
        const std::optional<QString> command = First_Batch_Command(*program);
        if (!command || depth >= kMaxBatchDepth)
            return std::nullopt;
        return Argument_Vector_At(*command, depth + 1);
    }
    const QByteArray header = Header_Of(*program);
    if (header.startsWith("MZ"))
        return Wine_Argument_Vector(*program, arguments);
    if (header.startsWith("#!") || header.startsWith("\x7f" "ELF"))
        return QStringList{*program} + arguments;
    return std::nullopt;
}

} // namespace

QStringList Split_Command_Line(const QString &command_line)
{
    QStringList words;
    QString word;
    bool in_word = false;
    bool quoted = false;
    for (const QChar c : command_line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            in_word = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
                               c == QLatin1Char('\n'))) {
            if (in_word)
                words << word;
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words << word;
    return words;
}

std::optional<QStringList> Argument_Vector(const QString &command_line)
{
    return Argument_Vector_At(command_line, 0);
}

