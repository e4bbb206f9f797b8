#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// Device-independent bitmaps, as BMP files and cursor frames carry them.

// No picture of the program comes near this many pixels (256 MB as ARGB32); anything larger is refused, by
// the readers and by every bitmap built from what they read.
inline constexpr qint64 MaxImagePixels = qint64(1) << 26;
// Nor is any side longer than this.
inline constexpr qint64 MaxImageSide = 32768;

// Decodes a DIB (BITMAPINFOHEADER or a later version, palette, pixels) starting at data[0].
// `iconMask`: the stored height is twice the picture's and an AND mask follows the colour pixels (cursor
// and icon frames). Bit depths 1, 4, 8, 16, 24 and 32; BI_RGB, BI_BITFIELDS, and BI_RLE8 and BI_RLE4 for
// pictures. Pixels with an alpha mask (32 bits, and 16 bits with bit fields: ARGB1555, ARGB4444) keep their alpha
// when any pixel has a non-zero alpha, and are opaque otherwise. Sizes are checked against the data before anything
// is allocated.
std::optional<QImage> decodeDib(const QByteArray& data, bool iconMask);
// The picture size decodeDib would give (without the doubling of icon frames), or nothing where it would fail
// on the headers or the data size.
std::optional<QSize> probeDib(const QByteArray& data, bool iconMask);

// A whole BMP file ("BM" header, then a DIB). Nothing else is accepted.
std::optional<QImage> readBmp(const QByteArray& data);
std::optional<QImage> readBmpFile(const QString& path);
// Only the size, read from the headers, with the same checks as readBmp (a run-length stream is read through to
// know that it decodes). Only regular files are read: see readRegularFile.
std::optional<QSize> probeBmpFile(const QString& path);
// The size from the headers at the start of a BMP file of `fileSize` bytes, with readBmp's checks of the headers and
// the data size; whether a run-length stream decodes is not known from them. `head` holds the file's first
// BmpHeadBytes, or all of it.
std::optional<QSize> probeBmpHead(const QByteArray& head, qint64 fileSize);
inline constexpr qint64 BmpHeadBytes = 14 + 124 + 16; // file header, the longest info header, bit masks

// Writes a BMP file: 32 bits per pixel with alpha (BITMAPV5HEADER) or 24 bits without.
QByteArray writeBmp(const QImage& image, bool withAlpha);
