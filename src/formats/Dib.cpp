#include "Dib.h"

#include "LittleEndian.h"
#include "RegularFile.h"

#include <array>
#include <bit>
#include <cstdint>

namespace {

constexpr qint64 MaxBmpFile = qint64(256) << 20;
constexpr qint64 FileHeaderSize = 14;

enum : quint32 { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6 };

using le::put16;
using le::put32;
using le::s32;
using le::u16;
using le::u32;

// One colour channel of a BI_BITFIELDS (or default) pixel layout, scaled to 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint64 max = 0;
    explicit Channel(quint32 m) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    quint32 get(quint32 px) const {
        if (!max) return 0;
        const quint64 v = (px & mask) >> shift;
        return quint32((v * 255 + max / 2) / max);
    }
};

// Where everything of one DIB lies, all offsets from data[0] and all checked against the data size.
struct Layout {
    qint64 width = 0;
    qint64 height = 0; // of the picture, without the doubling of icon frames
    bool topDown = false;
    int bpp = 0;
    quint32 masks[4] = {}; // R, G, B, A; unused for palettes and 24 bits
    qint64 paletteOffset = 0;
    qint64 paletteCount = 0;
    int paletteEntry = 4;
    qint64 pixelOffset = 0;
    qint64 stride = 0;
    qint64 maskOffset = 0;
    qint64 maskStride = 0;
    bool hasMask = false;
    bool rle = false; // run-length coded: the pixels are a stream up to the end of the data
};

qint64 strideOf(qint64 width, int bpp) {
    return (width * bpp + 31) / 32 * 4;
}
// The last row may lack its padding; some writers leave it off.
qint64 rowsBytes(qint64 stride, qint64 width, int bpp, qint64 rows) {
    return stride * (rows - 1) + (width * bpp + 7) / 8;
}

// `avail` bytes of headers are at p; the whole data is `total` bytes long (more than avail when probing a file).
// `pixelOffset` is the BMP file's pixel offset, or -1 for a DIB whose pixels follow the palette.
std::optional<Layout> parseLayout(const uchar* p, qint64 avail, qint64 total, qint64 dibStart, qint64 pixelOffset,
                                  bool iconMask) {
    if (dibStart + 4 > avail) return std::nullopt;
    const quint32 headerSize = u32(p + dibStart);
    if (dibStart + qint64(headerSize) > avail) return std::nullopt;
    const uchar* h = p + dibStart;

    Layout l;
    qint64 height = 0;
    quint32 compression = BiRgb;
    qint64 paletteStored = 0;
    qint64 masksAfterHeader = 0;
    if (headerSize == 12) { // BITMAPCOREHEADER
        l.width = u16(h + 4);
        height = u16(h + 6);
        l.bpp = u16(h + 10);
        l.paletteEntry = 3;
        paletteStored = l.bpp <= 8 ? qint64(1) << l.bpp : 0;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 || headerSize == 108 ||
               headerSize == 124) {
        l.width = s32(h + 4);
        height = s32(h + 8);
        l.bpp = u16(h + 14);
        compression = u32(h + 16);
        const quint32 clrUsed = u32(h + 32);
        if (clrUsed > 256) return std::nullopt;
        paletteStored = clrUsed ? qint64(clrUsed) : (l.bpp <= 8 ? qint64(1) << l.bpp : 0);
        if (compression == BiBitfields || compression == BiAlphaBitfields) {
            // OS/2 2.x headers use 3 for Huffman coding, not bit fields.
            if (headerSize == 64) return std::nullopt;
            if (headerSize >= 52) {
                for (int i = 0; i < 3; ++i) l.masks[i] = u32(h + 40 + 4 * i);
                if (headerSize >= 56) l.masks[3] = u32(h + 52);
            } else {
                masksAfterHeader = compression == BiAlphaBitfields ? 16 : 12;
                if (dibStart + headerSize + masksAfterHeader > total) return std::nullopt;
                if (dibStart + headerSize + masksAfterHeader <= avail) {
                    for (int i = 0; i < masksAfterHeader / 4; ++i) l.masks[i] = u32(h + 40 + 4 * i);
                }
            }
        }
    } else {
        return std::nullopt;
    }

    if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8 && l.bpp != 16 && l.bpp != 24 && l.bpp != 32) return std::nullopt;
    const bool bitfields = compression == BiBitfields || compression == BiAlphaBitfields;
    l.rle = (compression == BiRle8 && l.bpp == 8) || (compression == BiRle4 && l.bpp == 4);
    if (compression != BiRgb && !l.rle && !(bitfields && (l.bpp == 16 || l.bpp == 32))) return std::nullopt;
    if (!bitfields && l.bpp == 16) {
        l.masks[0] = 0x7C00;
        l.masks[1] = 0x03E0;
        l.masks[2] = 0x001F;
    } else if (!bitfields && l.bpp == 32) {
        l.masks[0] = 0x00FF0000;
        l.masks[1] = 0x0000FF00;
        l.masks[2] = 0x000000FF;
        l.masks[3] = 0xFF000000;
    }

    l.topDown = height < 0;
    if (height < 0) height = -height; // 64-bit, so INT_MIN is fine
    // Run-length pictures are always stored bottom-up, and no icon frame uses them.
    if (l.rle && (l.topDown || iconMask)) return std::nullopt;
    if (iconMask) {
        if (l.topDown) return std::nullopt; // icon frames are bottom-up with the mask after the colours
        height /= 2;
    }
    if (l.width < 1 || l.width > MaxImageSide || height < 1 || height > MaxImageSide) return std::nullopt;
    if (l.width * height > MaxImagePixels) return std::nullopt;
    l.height = height;

    l.paletteOffset = dibStart + headerSize + masksAfterHeader;
    l.paletteCount = l.bpp <= 8 ? std::min(paletteStored, qint64(1) << l.bpp) : 0;
    if (pixelOffset < 0) {
        l.pixelOffset = l.paletteOffset + paletteStored * l.paletteEntry;
    } else {
        if (pixelOffset < l.paletteOffset) return std::nullopt;
        l.pixelOffset = pixelOffset;
        // Trust the pixel offset over the declared colour count when the palette is shorter.
        l.paletteCount = std::min(l.paletteCount, (pixelOffset - l.paletteOffset) / l.paletteEntry);
    }
    if (l.bpp <= 8 && l.paletteCount == 0) return std::nullopt;
    if (l.paletteOffset + l.paletteCount * l.paletteEntry > total) return std::nullopt;

    l.stride = strideOf(l.width, l.bpp);
    // A stream holds at least its end-of-picture escape; the rest is checked as it is decoded.
    if (l.rle) return l.pixelOffset + 2 <= total ? std::optional(l) : std::nullopt;
    if (l.pixelOffset + rowsBytes(l.stride, l.width, l.bpp, l.height) > total) return std::nullopt;
    if (iconMask) {
        l.maskOffset = l.pixelOffset + l.stride * l.height;
        l.maskStride = strideOf(l.width, 1);
        l.hasMask = l.maskOffset + rowsBytes(l.maskStride, l.width, 1, l.height) <= total;
        // Only 32-bit frames can do without: their alpha may be all the transparency there is.
        if (!l.hasMask && l.bpp < 32) return std::nullopt;
    }
    return l;
}

using Palette = std::array<QRgb, 256>;

Palette paletteOf(const uchar* p, const Layout& l) {
    Palette palette;
    palette.fill(0xFF000000);
    for (qint64 i = 0; i < l.paletteCount; ++i) {
        const uchar* e = p + l.paletteOffset + i * l.paletteEntry;
        palette[size_t(i)] = qRgb(e[2], e[1], e[0]);
    }
    return palette;
}

// Where a run-length stream stands: the next byte to read, and the pixel it writes next (rows counted from the
// bottom, as stored).
struct RleCursor {
    qint64 at = 0;
    qint64 x = 0;
    qint64 y = 0;
};

// How far a row of the stream may reach: to the end of the row's padding. ImageMagick codes the padding bytes of
// each row as pixels; they are left out of the picture.
qint64 rleRowEnd(const Layout& l) {
    return l.stride * 8 / l.bpp;
}

// `count` pixels from the cursor on; the index of pixel k is index(k). False when they would leave the row or
// the picture. Only checks when there is no image to write to.
template <typename Index>
bool putRun(const Layout& l, RleCursor& c, qint64 count, const Palette& palette, QImage* img, Index index) {
    if (c.y >= l.height || c.x + count > rleRowEnd(l)) return false;
    if (img) {
        auto* row = reinterpret_cast<QRgb*>(img->scanLine(int(l.height - 1 - c.y)));
        for (qint64 k = 0, x = c.x; k < count && x < l.width; ++k, ++x) row[x] = palette[index(k)];
    }
    c.x += count;
    return true;
}

// A literal run of `count` pixels: their indexes follow, padded to an even number of bytes.
bool putLiteral(const uchar* s, qint64 size, const Layout& l, RleCursor& c, qint64 count, const Palette& palette,
                QImage* img) {
    const bool nibbles = l.bpp == 4;
    const qint64 bytes = nibbles ? (count + 1) / 2 : count;
    if (c.at + bytes > size) return false;
    const uchar* d = s + c.at;
    const bool ok =
        nibbles ? putRun(l, c, count, palette, img, [d](qint64 k) { return (d[k / 2] >> (k & 1 ? 0 : 4)) & 0x0F; })
                : putRun(l, c, count, palette, img, [d](qint64 k) { return d[k]; });
    c.at += bytes + (bytes & 1);
    return ok;
}

// Decodes (or, without an image, only checks) a BI_RLE8 or BI_RLE4 stream: runs of one index (in RLE4 two
// alternating ones), literal runs, and the end-of-line, end-of-picture and jump escapes. Anything that would
// reach past a row (with its padding), past the top row or past the data fails the whole picture. Pixels the stream
// jumps over keep the first palette colour, as they do in a fresh Windows bitmap.
bool walkRle(const uchar* s, qint64 size, const Layout& l, const Palette& palette, QImage* img) {
    RleCursor c;
    while (c.at + 2 <= size) {
        const int count = s[c.at], value = s[c.at + 1];
        c.at += 2;
        if (count > 0) {
            const int hi = l.bpp == 4 ? value >> 4 : value, lo = l.bpp == 4 ? value & 0x0F : value;
            if (!putRun(l, c, count, palette, img, [hi, lo](qint64 k) { return k & 1 ? lo : hi; })) return false;
        } else if (value == 0) { // end of line
            c.x = 0;
            ++c.y;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // jump right and up
            if (c.at + 2 > size) return false;
            c.x += s[c.at];
            c.y += s[c.at + 1];
            c.at += 2;
            if (c.x > rleRowEnd(l) || c.y >= l.height) return false;
        } else if (!putLiteral(s, size, l, c, value, palette, img)) {
            return false;
        }
    }
    // A stream cut short fails, unless it already reached the end of the last row.
    return c.y >= l.height || (c.y == l.height - 1 && c.x >= l.width);
}

// A run-length picture: the stream is checked through before the picture is made, so a small damaged file never
// costs a picture of the size it declares.
std::optional<QImage> decodeRle(const uchar* p, qint64 total, const Layout& l) {
    const Palette palette = paletteOf(p, l);
    const uchar* stream = p + l.pixelOffset;
    if (!walkRle(stream, total - l.pixelOffset, l, palette, nullptr)) return std::nullopt;
    QImage img(int(l.width), int(l.height), QImage::Format_ARGB32);
    if (img.isNull()) return std::nullopt;
    img.fill(palette[0]);
    walkRle(stream, total - l.pixelOffset, l, palette, &img);
    return img;
}

std::optional<QImage> decodeLayout(const uchar* p, qint64 total, const Layout& l, bool iconMask) {
    if (l.rle) return decodeRle(p, total, l);
    QImage img(int(l.width), int(l.height), QImage::Format_ARGB32);
    if (img.isNull()) return std::nullopt;

    const Palette palette = paletteOf(p, l);
    const Channel r(l.masks[0]), g(l.masks[1]), b(l.masks[2]), a(l.masks[3]);
    // Only bit fields carry alpha: 32-bit pixels, and 16-bit ones such as ARGB1555 and ARGB4444.
    const bool hasAlpha = (l.bpp == 16 || l.bpp == 32) && l.masks[3] != 0;
    bool anyAlpha = false;

    const int w = int(l.width);
    for (int y = 0; y < int(l.height); ++y) {
        const uchar* row = p + l.pixelOffset + y * l.stride;
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(l.topDown ? y : int(l.height) - 1 - y));
        switch (l.bpp) {
        case 1:
            for (int x = 0; x < w; ++x) dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < w; ++x) dst[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            break;
        case 8:
            for (int x = 0; x < w; ++x) dst[x] = palette[row[x]];
            break;
        case 16:
        case 32:
            for (int x = 0; x < w; ++x) {
                const quint32 px = l.bpp == 16 ? u16(row + 2 * x) : u32(row + 4 * x);
                const quint32 alpha = hasAlpha ? a.get(px) : 255;
                anyAlpha |= alpha != 0;
                dst[x] = qRgba(int(r.get(px)), int(g.get(px)), int(b.get(px)), int(alpha));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x) dst[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        }
    }

    const bool storedAlpha = hasAlpha && anyAlpha;
    if (hasAlpha && !anyAlpha) {
        // Writers that leave the fourth byte at zero mean an opaque picture.
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) line[x] |= 0xFF000000;
        }
    }
    if (iconMask && l.hasMask && !storedAlpha) {
        for (int y = 0; y < int(l.height); ++y) {
            const uchar* row = p + l.maskOffset + y * l.maskStride;
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(int(l.height) - 1 - y));
            for (int x = 0; x < w; ++x) {
                if ((row[x >> 3] >> (7 - (x & 7))) & 1) line[x] = 0;
            }
        }
    }
    return img;
}

// Whether the pixels decode: always for uncompressed ones, whose size is checked with the headers.
bool streamIsSound(const uchar* p, qint64 total, const Layout& l) {
    return !l.rle || walkRle(p + l.pixelOffset, total - l.pixelOffset, l, paletteOf(p, l), nullptr);
}

const uchar* bytes(const QByteArray& data) {
    return reinterpret_cast<const uchar*>(data.constData());
}

bool isBmpSignature(const QByteArray& data) {
    return data.size() >= FileHeaderSize && data.startsWith("BM");
}

std::optional<Layout> parseBmp(const QByteArray& head, qint64 total) {
    if (!isBmpSignature(head)) return std::nullopt;
    const qint64 pixelOffset = u32(bytes(head) + 10);
    return parseLayout(bytes(head), head.size(), total, FileHeaderSize, pixelOffset, false);
}

} // namespace

std::optional<QImage> decodeDib(const QByteArray& data, bool iconMask) {
    const auto layout = parseLayout(bytes(data), data.size(), data.size(), 0, -1, iconMask);
    if (!layout) return std::nullopt;
    return decodeLayout(bytes(data), data.size(), *layout, iconMask);
}

std::optional<QSize> probeDib(const QByteArray& data, bool iconMask) {
    const auto layout = parseLayout(bytes(data), data.size(), data.size(), 0, -1, iconMask);
    if (!layout || !streamIsSound(bytes(data), data.size(), *layout)) return std::nullopt;
    return QSize(int(layout->width), int(layout->height));
}

std::optional<QImage> readBmp(const QByteArray& data) {
    const auto layout = parseBmp(data, data.size());
    if (!layout) return std::nullopt;
    return decodeLayout(bytes(data), data.size(), *layout, false);
}

std::optional<QImage> readBmpFile(const QString& path) {
    const auto data = readRegularFile(path, MaxBmpFile);
    if (!data) return std::nullopt;
    return readBmp(*data);
}

std::optional<QSize> probeBmpHead(const QByteArray& head, qint64 fileSize) {
    if (fileSize > MaxBmpFile) return std::nullopt;
    const auto layout = parseBmp(head, fileSize);
    if (!layout) return std::nullopt;
    return QSize(int(layout->width), int(layout->height));
}

std::optional<QSize> probeBmpFile(const QString& path) {
    // The headers and the bit masks that may follow them; the pixels are only checked to be there.
    const auto head = readFileHead(path, BmpHeadBytes, MaxBmpFile);
    if (!head) return std::nullopt;
    const auto layout = parseBmp(head->bytes, head->size);
    if (!layout) return std::nullopt;
    if (layout->rle) {
        // Whether a run-length stream decodes is known only from the whole stream.
        const auto data = readRegularFile(path, MaxBmpFile);
        if (!data || !streamIsSound(bytes(*data), data->size(), *layout)) return std::nullopt;
    }
    return QSize(int(layout->width), int(layout->height));
}

QByteArray writeBmp(const QImage& image, bool withAlpha) {
    if (image.isNull()) return {};
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const quint32 w = quint32(img.width());
    const quint32 h = quint32(img.height());
    const quint32 infoSize = withAlpha ? 124 : 40;
    const quint32 stride = quint32(strideOf(w, withAlpha ? 32 : 24));
    const quint32 offset = quint32(FileHeaderSize) + infoSize;
    if (qint64(stride) * h > qint64(0xFFFFFFFF) - offset) return {};
    const quint32 pixelBytes = stride * h;

    QByteArray out;
    out.reserve(int(offset + pixelBytes));
    out.append("BM");
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);

    put32(out, infoSize);
    put32(out, w);
    put32(out, h); // positive: bottom-up
    put16(out, 1);
    put16(out, withAlpha ? 32 : 24);
    put32(out, withAlpha ? BiBitfields : BiRgb);
    put32(out, pixelBytes);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    if (withAlpha) {
        put32(out, 0x00FF0000);
        put32(out, 0x0000FF00);
        put32(out, 0x000000FF);
        put32(out, 0xFF000000);
        put32(out, 0x73524742);                        // 'sRGB'
        for (int i = 0; i < 9 + 3; ++i) put32(out, 0); // end points, gamma
        put32(out, 4);                                 // LCS_GM_IMAGES
        put32(out, 0);
        put32(out, 0);
        put32(out, 0);
    }

    for (int y = int(h) - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const qsizetype start = out.size();
        for (quint32 x = 0; x < w; ++x) {
            const QRgb c = line[x];
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            if (withAlpha) out.append(char(qAlpha(c)));
        }
        while (out.size() - start < qsizetype(stride)) out.append('\0');
    }
    return out;
}
