#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The outcome of a save. When it failed, the file on disk is as it was before.
struct SaveResult {
    bool ok = true;
    QString reason; // why it failed, in words for the user ("No space left on device")

    static SaveResult failure(QString reason) { return SaveResult{false, std::move(reason)}; }
    explicit operator bool() const { return ok; }
};

// The system calls a save makes, so that a test can make any one of them fail as a full or broken disk would.
// They return what the system calls return, with errno set on failure.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;
    virtual long write(int fd, const char* data, long size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
};

// Whole files, read and written so that nothing is lost.
namespace SafeFile {

// The contents of a regular file of at most `maxSize` bytes; nothing when it is missing, not a regular file
// (a pipe or a device could block or never end), unreadable or larger. Allocates what the file holds.
std::optional<QByteArray> read(const QString& path, qint64 maxSize);

// Replaces the file with `bytes`: they go to a temporary file beside it, and only once every write, the sync
// to the disk and the close have succeeded is it renamed over the old file. A symbolic link is followed, so
// the file it names is replaced and the link stays. The file keeps its permissions; a new one gets the
// usual ones.
SaveResult write(const QString& path, const QByteArray& bytes);

// Removes what saves of `path` left behind when they were killed half-way. A save still running holds a lock
// on its temporary file, which is left alone.
void removeLeftovers(const QString& path);

// The system calls the saves use; nullptr puts the real ones back. For tests.
void setSystemCalls(FileSystemCalls* calls);

} // namespace SafeFile
