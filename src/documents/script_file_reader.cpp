#include "documents/script_file_reader.h"

#include "shared/ansi_text.h"
#include "shared/descriptor.h"
#include "shared/posix_io.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

bool Script_Text::Take(QByteArrayView ansi)
{
    last_piece_ = content_.size();
    Append_Ansi_As_Utf8(ansi, content_);
    if (!lines_.Take(QByteArrayView(content_).sliced(last_piece_)))
        return false;
    // Handed on, the text keeps none of it.
    if (sink_) {
        sink_->Take(content_);
        content_.resize(0);
    }
    return true;
}

Line_Rest Script_Text::Rest_Of_Line() const
{
    Line_Rest rest;
    rest.Take(QByteArrayView(content_).sliced(last_piece_ + lines_.Taken()));
    return rest;
}

namespace {

QString Number(qint64 value)
{
    return QLocale(QLocale::English).toString(value);
}

QString Size_Refusal(const QString &path, qint64 size)
{
    return QStringLiteral("Cannot open %1: it is %2 bytes long, and the editor takes scripts of up to %3 bytes.")
        .arg(path, Number(size), Number(kLargestScriptSize));
}

// Reads on to the end of the line the reading stopped in, counting what is left of it.
void Rest_Of_Line(int file, QByteArray &piece, Line_Rest &rest)
{
    while (!rest.ended && rest.characters < kLargestScriptSize) {
        const qsizetype got = Read_All(file, piece.data(), piece.size());
        if (got <= 0)
            return;
        rest.Take(QByteArrayView(piece.constData(), got), false);
    }
}

} // namespace

QString Line_Refusal(const QString &path, const Line_Cost_Check::Excess &excess, const Line_Rest &rest)
{
    const qint64 characters = excess.characters + rest.characters;
    const Line_Kind kind = std::max(excess.kind, rest.kind);
    if (!excess.run_of_lines && kind == Line_Kind::Plain_Ascii) {
        return QStringLiteral("Cannot open %1: its line %2 is %3 characters long, and the editor takes lines of up to "
                              "%4 characters.")
            .arg(path, Number(excess.first_line + 1), Number(characters), Number(Line_Limit::kPlainAscii));
    }
    if (!excess.run_of_lines && kind == Line_Kind::Other) {
        return QStringLiteral("Cannot open %1: its line %2 is %3 characters long and holds characters beyond plain "
                              "ASCII and tabs (such as \u00e4, \u20ac or control characters), and the editor takes "
                              "such lines of up to %4 characters.")
            .arg(path, Number(excess.first_line + 1), Number(characters), Number(Line_Limit::kOther));
    }
    // Of the characters the editor shapes with the text around them, a file can hold only the
    // soft hyphen: every other byte is a letter or sign of the code page or a control character.
    if (!excess.run_of_lines) {
        return QStringLiteral("Cannot open %1: its line %2 is %3 characters long and holds soft hyphens, and the "
                              "editor takes such lines of up to %4 characters.")
            .arg(path, Number(excess.first_line + 1), Number(characters), Number(Line_Limit::kShaped));
    }
    const QString lines = QStringLiteral("Cannot open %1: its lines %2 to %3 hold %4 characters together, ")
                              .arg(path, Number(excess.first_line + 1), Number(excess.last_line + 1),
                                   Number(excess.before + characters));
    const QString limit = QStringLiteral("the editor takes at most %1 characters in any %2 lines in a row.")
                              .arg(Number(Batch_Limit::kCharacters), Number(Batch_Limit::kLines));
    const qint64 shaped = excess.before_shaped + (kind == Line_Kind::Shaped ? characters : 0);
    if (shaped == 0)
        return lines + QStringLiteral("and ") + limit;
    return lines +
           QStringLiteral("%1 of them in lines with soft hyphens, which count %2 times each, and ")
               .arg(Number(shaped), Number(Batch_Limit::kShapedWeight)) +
           limit;
}

Script_File_Reading Read_Script_File(const QString &path, Script_Sink *into)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return {};
    // Look before opening: opening some devices has effects of its own.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // Without O_NONBLOCK a named pipe put in the file's place meanwhile would block the open.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};

    // Every byte of a script is one character, and offsets into a document are 32-bit.
    if (info.st_size > kLargestScriptSize)
        return {std::nullopt, Size_Refusal(path, info.st_size)};

    // Read in pieces and converted as it comes: the raw file never needs a buffer of its own,
    // which for a large script costs as much as the reading itself.
    // A small file is read whole at once, and learns its end in the same reading.
    constexpr qint64 kPieceSize = qint64(1) << 20;
    QByteArray piece(qsizetype(std::min<qint64>(kPieceSize, info.st_size + 1)), Qt::Uninitialized);
    const qsizetype size = qsizetype(info.st_size);
    const bool loading = into && into->Begin(size, size + size / 8);
    Script_Text text(loading ? into : nullptr);
    text.Reserve(size);
    qint64 total = 0;
    for (;;) {
        // A file that grows while it is read is read up to the limit, and one byte more only to
        // learn that it went beyond it.
        const qint64 wanted = total < kLargestScriptSize ? std::min<qint64>(piece.size(), kLargestScriptSize - total) : 1;
        const qsizetype got = Read_All(file.Get(), piece.data(), qsizetype(wanted));
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (total >= kLargestScriptSize)
            return {std::nullopt, Size_Refusal(path, total + got)};
        total += got;
        if (!text.Take(QByteArrayView(piece.constData(), got))) {
            const Line_Cost_Check::Excess &excess = text.Lines().What_Went_Over();
            // Each byte of the file is one character; the line that went over, or the last of
            // the lines, is named with all it holds.
            Line_Rest rest;
            if (!excess.line_ended) {
                rest = text.Rest_Of_Line();
                if (!rest.ended)
                    Rest_Of_Line(file.Get(), piece, rest);
            }
            return {std::nullopt, Line_Refusal(path, excess, rest)};
        }
    }
    return {std::move(text.Content()), {}};
}
