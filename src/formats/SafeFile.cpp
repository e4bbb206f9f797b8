#include "SafeFile.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

long FileSystemCalls::write(int fd, const char* data, long size) {
    return long(::write(fd, data, size_t(size)));
}

int FileSystemCalls::sync(int fd) {
    return ::fsync(fd);
}

int FileSystemCalls::close(int fd) {
    return ::close(fd);
}

int FileSystemCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

namespace {

FileSystemCalls g_realCalls;
FileSystemCalls* g_calls = &g_realCalls;

// Links that lead on further than this are a loop.
constexpr int MaxLinkDepth = 40;
// Random characters that make a temporary file's name unique.
constexpr int UniqueLength = 6;

// Temporary files are hidden and named after the file they replace, so what a killed save left can be found.
QString leftoverPrefix(const QString& fileName) {
    return '.' + fileName + QStringLiteral(".saving-");
}

QString systemError(int err) {
    return qt_error_string(err);
}

// The file a path finally names, through any symbolic links; nothing for a loop.
std::optional<QString> resolveLinks(const QString& path) {
    QString p = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < MaxLinkDepth; ++i) {
        const QFileInfo info(p);
        if (!info.isSymLink()) return p;
        p = info.symLinkTarget();
    }
    return std::nullopt;
}

QString uniqueSuffix() {
    static const char Chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < UniqueLength; ++i) s += QLatin1Char(Chars[QRandomGenerator::global()->bounded(62)]);
    return s;
}

// A save in progress: the temporary file, written through `fd`, and locked through `lockFd` until it has
// been renamed, so that a start-up clean-up never takes it for a leftover.
struct Temporary {
    QByteArray name;
    int fd = -1;
    int lockFd = -1;

    // Closes what is still open and, unless it became the file, removes it.
    void discard() {
        if (fd >= 0) ::close(fd);
        if (!name.isEmpty()) ::unlink(name.constData());
        release();
    }
    void release() {
        if (lockFd >= 0) ::close(lockFd);
        fd = lockFd = -1;
    }
};

bool createTemporary(const QFileInfo& target, Temporary& t) {
    const QString prefix = target.absolutePath() + '/' + leftoverPrefix(target.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        t.name = QFile::encodeName(prefix + uniqueSuffix());
        t.fd = ::open(t.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (t.fd >= 0) break;
        if (errno != EEXIST) {
            t.name.clear();
            return false;
        }
    }
    if (t.fd < 0) return false;
    t.lockFd = ::open(t.name.constData(), O_RDONLY | O_CLOEXEC);
    if (t.lockFd >= 0) ::flock(t.lockFd, LOCK_EX);
    // The new file keeps the permissions of the one it replaces.
    struct stat st {};
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &st) == 0) ::fchmod(t.fd, st.st_mode & 07777);
    return true;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    long left = long(bytes.size());
    while (left > 0) {
        const long n = g_calls->write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The rename itself reaches the disk only with its folder; a failure here loses nothing.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace SafeFile {

std::optional<QByteArray> read(const QString& path, qint64 maxSize) {
    return readRegularFile(path, maxSize);
}

SaveResult write(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return SaveResult::failure(systemError(ENOENT));
    const std::optional<QString> resolved = resolveLinks(path);
    if (!resolved) return SaveResult::failure(systemError(ELOOP));
    const QFileInfo target(*resolved);
    Temporary t;
    if (!createTemporary(target, t)) return SaveResult::failure(systemError(errno));

    if (!writeAll(t.fd, bytes) || g_calls->sync(t.fd) != 0) {
        const int err = errno;
        t.discard();
        return SaveResult::failure(systemError(err));
    }
    const int fd = t.fd;
    t.fd = -1; // closed now, whatever close() says
    if (g_calls->close(fd) != 0 ||
        g_calls->rename(t.name.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int err = errno;
        t.discard();
        return SaveResult::failure(systemError(err));
    }
    t.release();
    syncFolder(target.absolutePath());
    return {};
}

void removeLeftovers(const QString& path) {
    const std::optional<QString> resolved = resolveLinks(path);
    if (!resolved) return;
    const QFileInfo target(*resolved);
    const QDir folder(target.absolutePath());
    const QString prefix = leftoverPrefix(target.fileName());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix) || name.size() != prefix.size() + UniqueLength) continue;
        const QByteArray file = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A save that is still running holds the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(file.constData());
        ::close(fd);
    }
}

void setSystemCalls(FileSystemCalls* calls) {
    g_calls = calls ? calls : &g_realCalls;
}

} // namespace SafeFile
