#include "Picture.h"

#include "Dib.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <algorithm>

namespace {

constexpr qint64 MaxPictureFile = qint64(256) << 20;
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);
// Signature, then the header chunk: length, type, width, height, bit depth, colour type.
constexpr qint64 PngHeadSize = 8 + 8 + 10;
// Enough for what PNG writers put before the pixels (colour profiles, text), which the decoder reads before it
// can tell the format it gives.
constexpr qint64 ProbeHeadBytes = qint64(1) << 20;
constexpr qint64 Argb32Bytes = 4;

quint32 bigEndian32(const QByteArray& d, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool isPng(const QByteArray& head) {
    return head.startsWith(PngSignature);
}

qint64 pixelsOf(QSize size) {
    return qint64(size.width()) * size.height();
}

// The format Qt's decoder will give, from the chunks before the pixels; Invalid when they are damaged or do not all
// lie in `head`.
QImage::Format pngFormat(const QByteArray& head) {
    QBuffer buffer;
    buffer.setData(head);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage::Format_Invalid;
    QImageReader reader(&buffer, "png");
    return reader.imageFormat();
}

// The decoded picture and, unless its format is one Qt turns into ARGB32 in place (those of 32 bits), the copy.
qint64 pngDecodedBytes(const QByteArray& head, QSize size) {
    const qint64 pixels = pixelsOf(size);
    QImage::Format format = pngFormat(head);
    // What comes before the pixels is too long to read here: the format of its depth that takes the most with its
    // copy.
    if (format == QImage::Format_Invalid) format = head[24] == 16 ? QImage::Format_RGBA64 : QImage::Format_Indexed8;
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 line = (qint64(size.width()) * bits + 31) / 32 * 4; // Qt pads each row to 32 bits
    return line * size.height() + (bits == 32 ? 0 : pixels * Argb32Bytes);
}

// What reading a file of `fileSize` bytes that starts with `head` takes, from its headers alone.
std::optional<PictureInfo> infoOf(const QByteArray& head, qint64 fileSize) {
    if (isPng(head)) {
        const auto size = probePng(head);
        if (!size) return std::nullopt;
        return PictureInfo{*size, fileSize + pngDecodedBytes(head, *size)};
    }
    // BMPs decode straight into ARGB32.
    const auto size = probeBmpHead(head, fileSize);
    if (!size) return std::nullopt;
    return PictureInfo{*size, fileSize + pixelsOf(*size) * Argb32Bytes};
}

bool fits(const std::optional<PictureInfo>& info, qint64 maxBytes) {
    return info && info->readingBytes <= maxBytes;
}

// The file's first bytes: a BMP's headers, or what a PNG holds before its pixels.
std::optional<FileHead> pictureHead(const QString& path) {
    auto head = readFileHead(path, std::max(PngHeadSize, BmpHeadBytes), MaxPictureFile);
    if (head && isPng(head->bytes)) head = readFileHead(path, ProbeHeadBytes, MaxPictureFile);
    return head;
}

} // namespace

std::optional<QSize> probePng(const QByteArray& head) {
    if (head.size() < PngHeadSize || !isPng(head)) return std::nullopt;
    if (bigEndian32(head, 8) != 13 || head.mid(12, 4) != "IHDR") return std::nullopt;
    const qint64 w = bigEndian32(head, 16), h = bigEndian32(head, 20);
    if (w < 1 || h < 1 || w > MaxImageSide || h > MaxImageSide) return std::nullopt;
    // Sixteen bits a channel decode at twice the bytes before they become ARGB32.
    const qint64 bytesPerPixel = head[24] == 16 ? 8 : 4;
    if (w * h * bytesPerPixel > MaxImagePixels * 4) return std::nullopt;
    return QSize(int(w), int(h));
}

std::optional<QImage> readPng(const QByteArray& data) {
    const auto size = probePng(data);
    if (!size) return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    // The header was checked above; Qt's own limit must not refuse what that allowed.
    reader.setAllocationLimit(int((MaxImagePixels * 8) >> 20) + 1);
    QImage img;
    if (!reader.read(&img) || img.size() != *size) return std::nullopt;
    // Pixels as stored, like a BMP's: the key colour must match what the skin's author picked.
    img.setColorSpace(QColorSpace());
    // Given away, so that a picture of 32 bits becomes ARGB32 without a second copy.
    return std::move(img).convertToFormat(QImage::Format_ARGB32);
}

std::optional<PictureInfo> probePictureFile(const QString& path) {
    const auto head = pictureHead(path);
    if (!head) return std::nullopt;
    // Whether a run-length stream decodes is known only once it has been read through.
    if (!isPng(head->bytes) && !probeBmpFile(path)) return std::nullopt;
    return infoOf(head->bytes, head->size);
}

std::optional<QImage> readPictureFile(const QString& path, qint64 maxBytes) {
    // Judged by the headers before the file is read whole, then by what was read, which may have changed since.
    const auto head = pictureHead(path);
    if (!head || !fits(infoOf(head->bytes, head->size), maxBytes)) return std::nullopt;
    const auto data = readRegularFile(path, MaxPictureFile);
    if (!data || !fits(infoOf(*data, data->size()), maxBytes)) return std::nullopt;
    if (isPng(*data)) return readPng(*data);
    return readBmp(*data);
}
