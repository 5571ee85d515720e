// Feeds arbitrary file content to the reading of a script, cut into pieces where the input says,
// as the reading gets a file from the disk. Whatever a file holds, the reading must not crash,
// and it either refuses the file or gives its exact content in the editor's UTF-8; it refuses
// exactly the files whose lines the layout check refuses as a whole, wherever the pieces end;
// and the text converts back to the file's bytes.

#include "documents/script_file_reader.h"
#include "shared/ansi_text.h"
#include "shared/layout_cost.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype first_piece = qsizetype(data[0]) + 1;
    const qsizetype later_pieces = qsizetype(data[1]) + 1;
    const QByteArrayView file(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    Script_Text text;
    bool taken = true;
    for (qsizetype at = 0; at < file.size() && taken;) {
        const qsizetype piece = qMin(at == 0 ? first_piece : later_pieces, file.size() - at);
        taken = text.Take(file.sliced(at, piece));
        at += piece;
    }
    const QByteArray utf8 = Ansi_To_Utf8(file);
    Line_Cost_Check whole;
    if (taken != whole.Take(utf8))
        std::abort();
    if (taken && text.Content() != utf8)
        std::abort();

    QByteArray back;
    if (!Append_Utf8_As_Ansi(utf8, back) || back != file)
        std::abort();
    return 0;
}
