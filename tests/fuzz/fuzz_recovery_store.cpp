// Feeds arbitrary bytes to the reader of the recovery store, as a store cut or damaged anywhere
// may hold them, once as they are and once with every record's checksum made right (so that the
// records' contents get tried, not only their checksums). The reader must not crash, and what it
// offers must be what a plain reading of the records confirms: the same start, names and text,
// rebuilt here by the simplest means, and nothing from beyond the first record that fails.

#include "recovery/store_format.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace {

quint64 Get_64(const char *at) { return qFromLittleEndian<quint64>(at); }
quint32 Get_32(const char *at) { return qFromLittleEndian<quint32>(at); }

quint32 Crc(QByteArrayView bytes)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.data()), size_t(bytes.size())));
}

// The records read one by one into a plain byte array, each edit applied where it says.
store_format::Read_Result Plain_Reading(QByteArrayView bytes)
{
    store_format::Read_Result result;
    if (bytes.size() < 8 || bytes.first(8) != store_format::Magic())
        return result;
    qsizetype at = 8;
    result.confirmed = at;
    bool named = false;
    bool has_text = false;
    QByteArray text;
    while (bytes.size() - at >= 16) {
        const char *head = bytes.data() + at;
        const quint64 length = Get_64(head + 8);
        if (length > quint64(bytes.size() - at - 16) || head[5] || head[6] || head[7])
            break;
        const QByteArrayView payload = bytes.sliced(at + 16, qsizetype(length));
        if (Crc(bytes.sliced(at + 4, 12 + qsizetype(length))) != Get_32(head))
            break;
        const char kind = head[4];
        const char *p = payload.data();
        const qsizetype size = text.size();
        if (!result.started) {
            if (kind != 'H' || length != 20)
                break;
            result.started = true;
            result.window.run = Get_64(p);
            result.window.process = Get_32(p + 8);
            result.window.window = Get_32(p + 12);
            result.window.generation = Get_32(p + 16);
        } else if (kind == 'N') {
            if (length < 8 || Get_32(p) > length - 8 || Get_32(p + 4 + Get_32(p)) != length - 8 - Get_32(p))
                break;
            result.window.names.caption = QString::fromUtf8(payload.sliced(4, Get_32(p)));
            result.window.names.file_name = QString::fromUtf8(payload.sliced(8 + Get_32(p)));
            named = true;
        } else if (kind == 'T') {
            text = payload.toByteArray();
            has_text = true;
        } else if (kind == 'I' && has_text && length >= 8 && Get_64(p) <= quint64(size)) {
            text.insert(qsizetype(Get_64(p)), payload.sliced(8));
        } else if (kind == 'D' && has_text && length == 16 && Get_64(p) <= quint64(size) &&
                   Get_64(p + 8) <= quint64(size) - Get_64(p)) {
            text.remove(qsizetype(Get_64(p)), qsizetype(Get_64(p + 8)));
        } else {
            break;
        }
        at += 16 + qsizetype(length);
        result.confirmed = at;
    }
    result.whole = result.started && named && has_text;
    if (result.whole)
        result.window.text = text;
    return result;
}

// Every record's checksum set to what its bytes give, as far as the lengths lead.
QByteArray With_Checksums_Made_Right(QByteArray bytes)
{
    qsizetype at = 8;
    while (bytes.size() - at >= 16) {
        const quint64 length = Get_64(bytes.constData() + at + 8);
        if (length > quint64(bytes.size() - at - 16))
            break;
        qToLittleEndian(Crc(QByteArrayView(bytes).sliced(at + 4, 12 + qsizetype(length))), bytes.data() + at);
        at += 16 + qsizetype(length);
    }
    return bytes;
}

void Check(QByteArrayView bytes)
{
    const store_format::Read_Result read = store_format::Read(bytes);
    const store_format::Read_Result plain = Plain_Reading(bytes);
    if (read.started != plain.started || read.whole != plain.whole || read.confirmed != plain.confirmed ||
        read.confirmed > bytes.size())
        std::abort();
    if (read.started && (read.window.run != plain.window.run || read.window.process != plain.window.process ||
                         read.window.window != plain.window.window || read.window.generation != plain.window.generation))
        std::abort();
    if (read.whole && (read.window.text != plain.window.text || !(read.window.names == plain.window.names)))
        std::abort();
    if (!read.whole && !read.window.text.isEmpty())
        std::abort();
    // What the store offers, its confirmed part alone offers too.
    const std::optional<Recovered_Window> offered = Read_Recovery_Store(bytes);
    const std::optional<Recovered_Window> prefix = Read_Recovery_Store(bytes.first(qsizetype(read.confirmed)));
    if (bool(offered) != read.whole || bool(prefix) != bool(offered) || (offered && offered->text != prefix->text))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Check(bytes);
    // The magic given, so that the records behind it are read.
    QByteArray store = store_format::Magic().toByteArray();
    store.append(bytes);
    Check(With_Checksums_Made_Right(store));
    return 0;
}
