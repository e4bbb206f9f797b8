#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading files that users hand the program (skin pictures), where the name may stand for anything.

// The first `count` bytes of a regular file and the file's size.
struct FileHead {
    QByteArray bytes;
    qint64 size = 0;
};

// Only a regular file of at most `maxBytes` is read; a folder, a FIFO, a device or a socket never is. The type is
// taken from the opened file, and opening never waits for a writer, so nothing named here can block the reader.
std::optional<FileHead> readFileHead(const QString& path, qint64 count, qint64 maxBytes);
// The whole file, on the same terms.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);
