#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Pictures as users make them for skins: a BMP or a PNG file, told apart by their first bytes whatever the file
// is called. Both come out as ARGB32 with the alpha they store, and both are held to the limits of Dib.h.

// The size from the headers, with every check that can be made without decoding: for a BMP, all of readBmp's;
// for a PNG, its signature and header. Only regular files are read.
std::optional<QSize> probePictureFile(const QString& path);
std::optional<QImage> readPictureFile(const QString& path);

// A PNG: the size its header declares is checked before anything is decoded, so a small file can never ask for a
// huge picture.
std::optional<QSize> probePng(const QByteArray& head);
std::optional<QImage> readPng(const QByteArray& data);
