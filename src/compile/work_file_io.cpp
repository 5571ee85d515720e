#include "compile/work_file_io.h"

#include "compile/work_file_name.h"
#include "platform/failure_report.h"

#include <QFile>

namespace {

void Open(QFile &file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        throw Failure(file.errorString());
}

} // namespace

QByteArray Read_Work_File(const Work_Folder &folder, const QString &name)
{
    QFile file(Work_File_Name(folder, name));
    Open(file, QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(file.errorString());
    return bytes;
}

void Write_Work_File(const Work_Folder &folder, const QString &name, QByteArrayView bytes)
{
    Write_Work_File(folder, name, QList<QByteArrayView>{bytes});
}

void Write_Work_File(const Work_Folder &folder, const QString &name, const QList<QByteArrayView> &pieces)
{
    // Overwritten in place and then cut to size rather than emptied first: the file system
    // then has no reason to push the old content to disk before the new one is written.
    QFile file(Work_File_Name(folder, name));
    if (!file.open(QIODevice::ReadWrite))
        Open(file, QIODevice::WriteOnly | QIODevice::Truncate);
    qint64 size = 0;
    for (const QByteArrayView piece : pieces) {
        if (file.write(piece.data(), piece.size()) != piece.size())
            throw Failure(file.errorString());
        size += piece.size();
    }
    if (!file.flush() || !file.resize(size))
        throw Failure(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw Failure(file.errorString());
}

QByteArray Read_First_Line(const Work_Folder &folder, const QString &name, qsizetype max_length)
{
    constexpr qsizetype kChunk = 64 * 1024;
    QFile file(Work_File_Name(folder, name));
    Open(file, QIODevice::ReadOnly);
    QByteArray line;
    while (line.size() < max_length) {
        const QByteArray chunk = file.read(qMin(kChunk, max_length - line.size()));
        if (file.error() != QFileDevice::NoError)
            throw Failure(file.errorString());
        const qsizetype end = chunk.indexOf('\r');
        if (end >= 0)
            return line + chunk.first(end);
        if (chunk.isEmpty())
            break;
        line += chunk;
    }
    return line;
}
