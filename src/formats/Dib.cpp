#include "Dib.h"

#include "LittleEndian.h"

#include <QFile>

#include <bit>
#include <cstdint>

namespace {

constexpr qint64 MaxSide = 32768;
constexpr qint64 MaxBmpFile = qint64(256) << 20;
constexpr qint64 FileHeaderSize = 14;
constexpr qint64 MaxInfoHeader = 124;

enum : quint32 { BiRgb = 0, BiBitfields = 3, BiAlphaBitfields = 6 };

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
    if (compression != BiRgb && !(bitfields && (l.bpp == 16 || l.bpp == 32))) return std::nullopt;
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
    if (iconMask) {
        if (l.topDown) return std::nullopt; // icon frames are bottom-up with the mask after the colours
        height /= 2;
    }
    if (l.width < 1 || l.width > MaxSide || height < 1 || height > MaxSide) return std::nullopt;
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

std::optional<QImage> decodeLayout(const uchar* p, const Layout& l, bool iconMask) {
    QImage img(int(l.width), int(l.height), QImage::Format_ARGB32);
    if (img.isNull()) return std::nullopt;

    QRgb palette[256];
    for (QRgb& c : palette) c = 0xFF000000;
    for (qint64 i = 0; i < l.paletteCount; ++i) {
        const uchar* e = p + l.paletteOffset + i * l.paletteEntry;
        palette[i] = qRgb(e[2], e[1], e[0]);
    }
    const Channel r(l.masks[0]), g(l.masks[1]), b(l.masks[2]), a(l.masks[3]);
    const bool hasAlpha = l.bpp == 32 && l.masks[3] != 0;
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
            for (int x = 0; x < w; ++x) {
                const quint32 px = u16(row + 2 * x);
                dst[x] = qRgb(int(r.get(px)), int(g.get(px)), int(b.get(px)));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x) dst[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                const quint32 px = u32(row + 4 * x);
                const quint32 alpha = hasAlpha ? a.get(px) : 255;
                anyAlpha |= alpha != 0;
                dst[x] = qRgba(int(r.get(px)), int(g.get(px)), int(b.get(px)), int(alpha));
            }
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
    return decodeLayout(bytes(data), *layout, iconMask);
}

std::optional<QSize> probeDib(const QByteArray& data, bool iconMask) {
    const auto layout = parseLayout(bytes(data), data.size(), data.size(), 0, -1, iconMask);
    if (!layout) return std::nullopt;
    return QSize(int(layout->width), int(layout->height));
}

std::optional<QImage> readBmp(const QByteArray& data) {
    const auto layout = parseBmp(data, data.size());
    if (!layout) return std::nullopt;
    return decodeLayout(bytes(data), *layout, false);
}

std::optional<QImage> readBmpFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (file.size() > MaxBmpFile) return std::nullopt;
    return readBmp(file.read(MaxBmpFile));
}

std::optional<QSize> probeBmpFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    if (size > MaxBmpFile) return std::nullopt;
    // The headers and the bit masks that may follow them; the pixels are only checked to be there.
    const QByteArray head = file.read(FileHeaderSize + MaxInfoHeader + 16);
    const auto layout = parseBmp(head, size);
    if (!layout) return std::nullopt;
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
