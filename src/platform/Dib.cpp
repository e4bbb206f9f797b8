/*
 * Every reader here answers nullopt and the writer an empty byte array, whatever input they are
 * given.
 */
#include "Dib.h"

std::optional<QImage> decodeDib(const QByteArray&, bool) { return std::nullopt; }
std::optional<QImage> readBmp(const QByteArray&) { return std::nullopt; }
std::optional<QImage> readBmpFile(const QString&) { return std::nullopt; }
std::optional<QSize> probeBmpFile(const QString&) { return std::nullopt; }
QByteArray writeBmp(const QImage&, bool) { return {}; }
