#pragma once

// Whole reads and writes on an open descriptor. The system may move fewer bytes than asked, or
// be interrupted by a signal before it moves any; these go on until all is done, the end of the
// file is reached, or a real error stops them. They take the descriptor's number: an owner
// passes Descriptor::Get(), and a writer on another thread can hold the number alone while its
// Descriptor moves on (the recovery journal's background writer does).

#include <QByteArrayView>

#include <span>

// Writes every byte, in as many writes as the system needs. False on an error, with errno set.
bool Write_All(int fd, QByteArrayView bytes);
// Writes the pieces one after the other, gathered into as few writes as the system allows.
bool Write_All(int fd, std::span<const QByteArrayView> pieces);

// Reads up to size bytes into the buffer, fewer only at the end of the file. The count read, or
// -1 on an error, with errno set.
qsizetype Read_All(int fd, char *into, qsizetype size);
// The same from an offset, leaving the descriptor's own offset where it was (pread), so that
// other users of the descriptor are not disturbed.
qsizetype Read_All_At(int fd, char *into, qsizetype size, qint64 offset);
