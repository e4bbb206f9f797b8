/*
 * Reads an animated cursor from RIFF data into frames, an order of steps and a time for each step.
 * The file is read under a size limit and split into chunks; the header, order and rates are
 * checked before the frames are decoded one by one as cursor images. Sequence entries are indices
 * into the frames, and rateMs runs parallel to the sequence. Input that fails a check gives no
 * cursor at all, never a partial one.
 */
#include "AniCursor.h"

#include "LittleEndian.h"

#include "Dib.h"
#include "SafeFile.h"

#include <algorithm>

namespace {

constexpr qint64 MaxAniFile = qint64(16) << 20;
constexpr int MaxCursorSide = 256;                  // the largest cursor Windows draws
constexpr quint32 MaxFrames = 1024;                 // frames, and steps
// Room for 256 frames of the full 256 by 256 pixels.
constexpr qint64 MaxTotalPixels = qint64(16) << 20; // over all frames of one cursor
constexpr quint32 MaxJiffies = 60 * 60 * 60;        // an hour per step is already absurd

using le::u16;
using le::u32;
// PNG stores its numbers with the high byte first, unlike the RIFF and cursor fields around it.
// The uchar casts keep bytes from 0x80 up from being sign-extended.
quint32 u32be(const char* p) {
    return (quint32(uchar(p[0])) << 24) | (quint32(uchar(p[1])) << 16) | (quint32(uchar(p[2])) << 8) |
           quint32(uchar(p[3]));
}

// The offset counts from the start of the whole data, also for chunks nested in a list, so it can
// be used without knowing the parent.
struct Chunk {
    QByteArray id;
    qint64 offset = 0; // of the chunk's data
    qint64 size = 0;
};

// Splits data[begin, end) into RIFF chunks; nothing when a chunk claims more than there is.
std::optional<QList<Chunk>> chunksOf(const QByteArray& data, qint64 begin, qint64 end) {
    QList<Chunk> chunks;
    qint64 pos = begin;
    // Not "!=": the pad byte of a last odd chunk can carry pos to end + 1.
    while (pos < end) {
        if (end - pos < 8) return std::nullopt;
        Chunk c{data.mid(pos, 4), pos + 8, u32(data.constData() + pos + 4)};
        // Sizes are 32-bit values held in 64 bits, so neither this nor the step to the next chunk
        // can overflow.
        if (c.size > end - c.offset) return std::nullopt;
        chunks.append(c);
        // At most 4096 chunks, so that a file full of empty 8-byte chunks cannot grow the list
        // without end.
        if (chunks.size() > qsizetype(MaxFrames) * 4) return std::nullopt;
        // Chunks are padded to even sizes; a last odd chunk without its pad byte is tolerated.
        pos = c.offset + c.size + (c.size & 1);
    }
    return chunks;
}

// A jiffy is 1/60 second: 10 become 166 ms. 0 counts as 1 and gives 16 ms, so no step lasts no
// time; the upper limit gives 3600000 ms.
int jiffiesToMs(quint32 jiffies) {
    return int(qint64(std::clamp(jiffies, 1u, MaxJiffies)) * 1000 / 60);
}

} // namespace

// Reads a 6-byte directory header and the first 16-byte entry; further images in the data are
// ignored. Type 1 is an icon, type 2 a cursor. The size bytes of the entry are not used, as the
// image itself tells its size.
std::optional<CursorFrame> readCursorImage(const QByteArray& data) {
    if (data.size() < 6 + 16) return std::nullopt;
    const char* p = data.constData();
    const quint16 type = u16(p + 2);
    if (u16(p) != 0 || (type != 1 && type != 2) || u16(p + 4) == 0) return std::nullopt;
    const char* entry = p + 6;
    const qint64 size = u32(entry + 8);
    const qint64 offset = u32(entry + 12);
    // The offset is checked against the data first, so the subtraction cannot go below zero.
    if (size < 8 || offset < 6 + 16 || offset > data.size() || size > data.size() - offset) return std::nullopt;
    const QByteArray image = data.mid(offset, size);

    QImage img;
    if (image.startsWith("\x89PNG\r\n\x1a\n")) {
        // The IHDR chunk comes first; check the size before the decoder allocates anything.
        if (image.size() < 24 || image.mid(12, 4) != "IHDR") return std::nullopt;
        // After the 8-byte signature come the chunk's length and name, 4 bytes each, so the width
        // is at 16 and the height at 20.
        const quint32 w = u32be(image.constData() + 16);
        const quint32 h = u32be(image.constData() + 20);
        if (w < 1 || h < 1 || w > MaxCursorSide || h > MaxCursorSide) return std::nullopt;
        img = QImage::fromData(image, "PNG");
        if (img.isNull()) return std::nullopt;
        img = img.convertToFormat(QImage::Format_ARGB32);
    } else {
        // The size is asked for first, so that an oversized bitmap is refused before it is
        // decoded.
        const auto dibSize = probeDib(image, true);
        if (!dibSize || dibSize->width() > MaxCursorSide || dibSize->height() > MaxCursorSide) return std::nullopt;
        auto decoded = decodeDib(image, true);
        if (!decoded) return std::nullopt;
        img = std::move(*decoded);
    }

    // Icons carry no hot spot, so they get their centre: (16, 16) for 32 by 32.
    QPoint hotSpot(img.width() / 2, img.height() / 2);
    if (type == 2) {
        // Held inside the image: 40 in a cursor 32 pixels wide becomes 31.
        hotSpot =
            QPoint(std::min(int(u16(entry + 4)), img.width() - 1), std::min(int(u16(entry + 6)), img.height() - 1));
    }
    return CursorFrame{img, hotSpot};
}

std::optional<AnimatedCursor> readAniCursor(const QByteArray& data) {
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "ACON") return std::nullopt;
    // The RIFF size leaves out the first 8 bytes. Data beyond this end is ignored, but an end
    // beyond the data is refused.
    const qint64 riffEnd = 8 + qint64(u32(data.constData() + 4));
    if (riffEnd < 12 || riffEnd > data.size()) return std::nullopt;
    const auto chunks = chunksOf(data, 12, riffEnd);
    if (!chunks) return std::nullopt;

    const char* p = data.constData();
    std::optional<Chunk> header, rate, seq;
    std::optional<QList<Chunk>> icons;
    // The first chunk of each kind counts; repeats and unknown chunks are passed over.
    for (const Chunk& c : *chunks) {
        if (c.id == "anih" && !header) {
            header = c;
        } else if (c.id == "rate" && !rate) {
            rate = c;
        } else if (c.id == "seq " && !seq) {
            seq = c;
        } else if (c.id == "LIST" && c.size >= 4 && data.mid(c.offset, 4) == "fram" && !icons) {
            const auto sub = chunksOf(data, c.offset + 4, c.offset + c.size);
            if (!sub) return std::nullopt;
            icons.emplace();
            for (const Chunk& s : *sub) {
                if (s.id == "icon") icons->append(s);
            }
        }
    }
    if (!header || header->size < 36 || !icons) return std::nullopt;

    const char* h = p + header->offset;
    const quint32 frameCount = u32(h + 4);
    const quint32 headerSteps = u32(h + 8);
    const quint32 headerRate = u32(h + 28);
    // The header must agree with the icons found, so an index below frameCount is valid for the
    // decoded frames too.
    if (frameCount == 0 || frameCount > MaxFrames || qsizetype(frameCount) != icons->size()) return std::nullopt;

    AnimatedCursor cursor;
    // A "seq " chunk is used whether or not the header's AF_SEQUENCE flag announces it.
    if (seq) {
        // A header without a step count leaves it to the chunk: 16 bytes make 4 steps. Entries
        // beyond a given count are ignored.
        const quint32 steps = headerSteps ? headerSteps : quint32(seq->size / 4);
        if (steps == 0 || steps > MaxFrames || qint64(steps) * 4 > seq->size) return std::nullopt;
        for (quint32 i = 0; i < steps; ++i) {
            const quint32 frame = u32(p + seq->offset + 4 * i);
            if (frame >= frameCount) return std::nullopt;
            cursor.sequence.append(int(frame));
        }
    } else {
        for (quint32 i = 0; i < frameCount; ++i) cursor.sequence.append(int(i));
    }
    // Rates belong to steps, not frames. With 5 steps and a 12-byte chunk, the first 3 have their
    // own and the last 2 take the header's.
    const qint64 rates = rate ? rate->size / 4 : 0;
    for (qsizetype i = 0; i < cursor.sequence.size(); ++i) {
        cursor.rateMs.append(jiffiesToMs(i < rates ? u32(p + rate->offset + 4 * i) : headerRate));
    }

    qint64 pixels = 0;
    for (const Chunk& icon : *icons) {
        auto frame = readCursorImage(data.mid(icon.offset, icon.size));
        if (!frame) return std::nullopt;
        pixels += qint64(frame->image.width()) * frame->image.height();
        // Checked after each frame, so decoding stops at the first one that goes over the total.
        if (pixels > MaxTotalPixels) return std::nullopt;
        cursor.frames.append(std::move(*frame));
    }
    return cursor;
}

std::optional<AnimatedCursor> readAniCursorFile(const QString& path) {
    const std::optional<QByteArray> data = SafeFile::read(path, MaxAniFile);
    if (!data) return std::nullopt;
    return readAniCursor(*data);
}
