#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <limits>
#include <optional>

// Pictures as users make them for skins: a BMP or a PNG file, told apart by their first bytes whatever the file
// is called. Both come out as ARGB32 with the alpha they store, and both are held to the limits of Dib.h.

// What reading a picture takes, as its headers tell before anything is decoded.
struct PictureInfo {
    QSize size;
    // The most memory reading it takes at once: the file's bytes, the picture in the format the decoder gives
    // (16-bit PNGs take 8 bytes a pixel) and, where that format cannot become ARGB32 in place, the ARGB32 copy.
    qint64 readingBytes = 0;

    bool operator==(const PictureInfo&) const = default;
};

inline constexpr qint64 NoPictureLimit = std::numeric_limits<qint64>::max();

// The size and cost from the headers, with every check that can be made without decoding: for a BMP, all of
// readBmp's; for a PNG, its signature and header. Only regular files are read.
std::optional<PictureInfo> probePictureFile(const QString& path);
// Nothing when the picture cannot be read, or when reading it would take more than `maxBytes`: that is judged by the
// headers, before the file is read whole.
std::optional<QImage> readPictureFile(const QString& path, qint64 maxBytes = NoPictureLimit);

// A PNG: the size its header declares is checked before anything is decoded, so a small file can never ask for a
// huge picture.
std::optional<QSize> probePng(const QByteArray& head);
std::optional<QImage> readPng(const QByteArray& data);
