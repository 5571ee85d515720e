#pragma once

// Files a test prepares and reads back.

#include <QByteArray>
#include <QFile>
#include <QString>

// The whole file, or a marker that is no content any test expects when it cannot be read.
inline QByteArray Read_File(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool Write_File(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
