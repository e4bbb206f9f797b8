#include "RegularFile.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Up to `count` bytes from the start; fewer only at the end of the file.
std::optional<QByteArray> readUpTo(int fd, qint64 count) {
    QByteArray out(qsizetype(count), Qt::Uninitialized);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, out.data() + done, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += n;
    }
    out.truncate(qsizetype(done));
    return out;
}

} // namespace

std::optional<FileHead> readFileHead(const QString& path, qint64 count, qint64 maxBytes) {
    // Without O_NONBLOCK, opening a FIFO waits until something writes to it.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) return std::nullopt;
    auto bytes = readUpTo(file.fd(), std::min<qint64>(count, st.st_size));
    if (!bytes) return std::nullopt;
    return FileHead{std::move(*bytes), qint64(st.st_size)};
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes) {
    auto head = readFileHead(path, maxBytes, maxBytes);
    if (!head || head->bytes.size() != head->size) return std::nullopt; // it changed while it was read
    return std::move(head->bytes);
}
