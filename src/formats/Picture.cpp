#include "Picture.h"

#include "Dib.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

namespace {

constexpr qint64 MaxPictureFile = qint64(256) << 20;
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);
// Signature, then the header chunk: length, type, width, height, bit depth, colour type.
constexpr qint64 PngHeadSize = 8 + 8 + 10;

quint32 bigEndian32(const QByteArray& d, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool isPng(const QByteArray& head) {
    return head.startsWith(PngSignature);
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
    return img.convertToFormat(QImage::Format_ARGB32);
}

std::optional<QSize> probePictureFile(const QString& path) {
    const auto head = readFileHead(path, PngHeadSize, MaxPictureFile);
    if (!head) return std::nullopt;
    if (isPng(head->bytes)) return probePng(head->bytes);
    return probeBmpFile(path);
}

std::optional<QImage> readPictureFile(const QString& path) {
    const auto data = readRegularFile(path, MaxPictureFile);
    if (!data) return std::nullopt;
    if (isPng(*data)) return readPng(*data);
    return readBmp(*data);
}
