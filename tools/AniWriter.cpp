/*
 * Builds CUR and ANI files as byte arrays in memory; nothing here touches the disk. writeAniFile
 * wraps the complete writeCurFile output of each frame in an "icon" chunk, gathers those chunks
 * into one list, and puts that list after the header and the optional rate and sequence chunks.
 * Numbers go through the little-endian helpers and inner chunks through putChunk, so sizes and
 * padding follow one rule.
 */
#include "AniWriter.h"

#include "formats/LittleEndian.h"

namespace {

using le::put16;
using le::put32;

// `id` must supply four characters, hence the space in "seq ". The size field leaves out the
// padding byte that puts the next chunk on an even offset: a 5-byte body stores 5 but takes 14
// bytes.
void putChunk(QByteArray& out, const char* id, const QByteArray& body) {
    out.append(id, 4);
    put32(out, quint32(body.size()));
    out.append(body);
    if (body.size() & 1) out.append('\0');
}

QByteArray u32List(const QList<int>& values) {
    QByteArray out;
    for (int v : values) put32(out, quint32(v));
    return out;
}

} // namespace

QByteArray writeCurFile(const QImage& image, QPoint hotSpot) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    // One bit per pixel, rounded up to whole 4-byte groups: w = 32 gives 4, w = 33 gives 8.
    const int maskStride = (w + 31) / 32 * 4;

    QByteArray dib;
    put32(dib, 40);
    put32(dib, quint32(w));
    put32(dib, quint32(h * 2)); // colours and mask
    put16(dib, 1);
    put16(dib, 32);
    put32(dib, 0);
    put32(dib, quint32(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i) put32(dib, 0);
    // Rows go bottom up, as a DIB with a positive height stores them.
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            dib.append(char(qBlue(line[x])));
            dib.append(char(qGreen(line[x])));
            dib.append(char(qRed(line[x])));
            dib.append(char(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (qAlpha(line[x]) == 0) row[x >> 3] = char(uchar(row[x >> 3]) | (0x80 >> (x & 7)));
        }
        dib.append(row);
    }

    QByteArray out;
    put16(out, 0);
    put16(out, 2); // CUR
    put16(out, 1);
    out.append(char(w >= 256 ? 0 : w)); // 0 means 256
    out.append(char(h >= 256 ? 0 : h));
    out.append('\0');
    out.append('\0');
    put16(out, quint32(hotSpot.x()));
    put16(out, quint32(hotSpot.y()));
    put32(out, quint32(dib.size()));
    // Offset of the DIB: a 6-byte directory header and one 16-byte entry.
    put32(out, 6 + 16);
    out.append(dib);
    return out;
}

QByteArray writeAniFile(const QList<QImage>& frames, const QList<QPoint>& hotSpots, const QList<int>& sequence,
                        const QList<int>& rateJiffies, int defaultRateJiffies) {
    const QSize size = frames.isEmpty() ? QSize() : frames.first().size();
    QByteArray header;
    put32(header, 36);
    put32(header, quint32(frames.size()));
    put32(header, quint32(sequence.isEmpty() ? frames.size() : sequence.size()));
    put32(header, quint32(size.width()));
    put32(header, quint32(size.height()));
    put32(header, 32);
    put32(header, 1);
    put32(header, quint32(defaultRateJiffies));
    put32(header, 1 | (sequence.isEmpty() ? 0 : 2)); // AF_ICON, AF_SEQUENCE

    QByteArray icons("fram");
    // A frame without a hot spot of its own gets (0, 0).
    for (qsizetype i = 0; i < frames.size(); ++i) putChunk(icons, "icon", writeCurFile(frames[i], hotSpots.value(i)));

    QByteArray body("ACON");
    putChunk(body, "anih", header);
    if (!rateJiffies.isEmpty()) putChunk(body, "rate", u32List(rateJiffies));
    if (!sequence.isEmpty()) putChunk(body, "seq ", u32List(sequence));
    putChunk(body, "LIST", icons);

    QByteArray out("RIFF");
    put32(out, quint32(body.size()));
    out.append(body);
    return out;
}
