#include "compile/wine.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

quint32 Little_Endian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Debian's `wine` is a shell script that picks the 32-bit loader named in its line
// "wine32=PATH" when that is installed (package wine32), else the 64-bit one, which cannot run
// 32-bit programs. Any other Wine is taken to run both kinds.
bool Wine_Runs_32_Bit_Programs(const QString &wine)
{
    QFile file(wine);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(64 * 1024);
    if (!head.startsWith("#!"))
        return true;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("wine32="))
            return QFileInfo(QString::fromLocal8Bit(trimmed.mid(7))).isExecutable();
    }
    return true;
}

void Tell_User(const QString &line)
{
    qWarning().noquote() << QStringLiteral("velk_ide: ") + line;
}

} // namespace

Windows_Program_Kind Kind_Of_Windows_Program(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Windows_Program_Kind::Unknown;
    const QByteArray dos = file.read(0x40);
    if (dos.size() < 0x40 || !dos.startsWith("MZ"))
        return Windows_Program_Kind::Unknown;
    const quint32 pe_at = Little_Endian(dos, 0x3C, 4);
    if (!file.seek(pe_at))
        return Windows_Program_Kind::Unknown;
    const QByteArray pe = file.read(6);
    if (pe.size() < 6 || !pe.startsWith(QByteArrayView("PE\0\0", 4)))
        return Windows_Program_Kind::Unknown;
    switch (Little_Endian(pe, 4, 2)) {
    case 0x014C: return Windows_Program_Kind::Bits_32;
    case 0x8664: return Windows_Program_Kind::Bits_64;
    default: return Windows_Program_Kind::Unknown;
    }
}

std::optional<QStringList> Wine_Argument_Vector(const QString &program, const QStringList &arguments)
{
    const QString name = QFileInfo(program).fileName();
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (wine.isEmpty()) {
        Tell_User(QStringLiteral("%1 is a Windows program and Wine is not installed; install it with "
                                 "scripts/install-wine (Debian packages wine, wine64 and wine32)")
                      .arg(name));
        return std::nullopt;
    }
    if (Kind_Of_Windows_Program(program) == Windows_Program_Kind::Bits_32 && !Wine_Runs_32_Bit_Programs(wine)) {
        Tell_User(QStringLiteral("%1 is a 32-bit Windows program and the installed Wine runs only 64-bit "
                                 "programs; install wine32 with scripts/install-wine (it adds the i386 "
                                 "architecture)")
                      .arg(name));
        return std::nullopt;
    }
    return QStringList{wine, program} + arguments;
}

QStringList Compiler_Environment()
{
    if (qEnvironmentVariableIsSet("WINEDEBUG"))
        return {};
    return {QStringLiteral("WINEDEBUG=-all")};
}
