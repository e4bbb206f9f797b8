#pragma once

#include "formats/SafeFile.h"

#include <algorithm>
#include <cerrno>

// Test double for the system calls of a save: one step fails with the chosen error, as on a full or broken
// disk. Installed for the lifetime of the object.
class FailingFileSystem : public FileSystemCalls {
public:
    enum class Step {
        FirstWrite, // nothing written
        LaterWrite, // a few bytes written, then the disk is full
        Sync,       // the data never reaches the disk
        Close,
        Rename,
    };

    explicit FailingFileSystem(Step step, int error = ENOSPC) : m_step(step), m_error(error) {
        SafeFile::setSystemCalls(this);
    }
    ~FailingFileSystem() override { SafeFile::setSystemCalls(nullptr); }
    FailingFileSystem(const FailingFileSystem&) = delete;
    FailingFileSystem& operator=(const FailingFileSystem&) = delete;

    long write(int fd, const char* data, long size) override {
        if (m_step == Step::FirstWrite || (m_step == Step::LaterWrite && m_written > 0)) return fail();
        const long n = FileSystemCalls::write(fd, data, m_step == Step::LaterWrite ? std::min(size, 8L) : size);
        if (n > 0) m_written += n;
        return n;
    }
    int sync(int fd) override { return m_step == Step::Sync ? int(fail()) : FileSystemCalls::sync(fd); }
    int close(int fd) override {
        const int r = FileSystemCalls::close(fd); // closed either way, as the system does
        return m_step == Step::Close ? int(fail()) : r;
    }
    int rename(const char* from, const char* to) override {
        return m_step == Step::Rename ? int(fail()) : FileSystemCalls::rename(from, to);
    }

    int failures = 0;

private:
    long fail() {
        ++failures;
        errno = m_error;
        return -1;
    }

    Step m_step;
    int m_error;
    long m_written = 0;
};
