#pragma once

#include "shared/descriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writes a file's new content beside it and renames it over the old one only once the new
// content is on disk, so a failed write never leaves a truncated file behind. A target that is
// read-only (no write permission in its mode bits, or none for this user), or that is not a
// regular file, is never replaced. An existing file keeps its permission bits and, where the
// user may keep them, its owner and group.
class Replacing_File {
public:
    explicit Replacing_File(const QString &path);
    ~Replacing_File();
    Replacing_File(const Replacing_File &) = delete;
    Replacing_File &operator=(const Replacing_File &) = delete;

    // Creates the new content beside the target; false when the target may not be replaced.
    bool Open();
    bool Write(QByteArrayView bytes);
    // Puts the new content in the target's place; until then the old file stays as it was.
    bool Commit();

private:
    void Discard();

    QByteArray target_;
    QByteArray temporary_;
    Descriptor file_;
    bool failed_ = false;
    bool exists_ = false;
    unsigned mode_ = 0;
    unsigned owner_ = 0;
    unsigned group_ = 0;
};
