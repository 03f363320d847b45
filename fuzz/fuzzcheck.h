#pragma once

// What the fuzz targets share: a check that ends the run, so that libFuzzer keeps the input as a
// crash, and a file in memory for code that reads from a path.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace tavik::fuzz {

// Stops the run with the broken invariant on standard error.
inline void check(bool holds, const char *invariant)
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
}

// An anonymous file in memory, reached through /proc/self/fd: a regular file as far as stat and
// open can tell, refilled for every input without touching a disk.
class MemoryFile {
public:
    MemoryFile()
        : m_fd(::memfd_create("fuzz-input", 0))
    {
        check(m_fd >= 0, "memfd_create works");
    }
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

    void fill(const uint8_t *data, size_t size)
    {
        check(::ftruncate(m_fd, 0) == 0, "the memory file can be emptied");
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(m_fd, data + done, size - done, off_t(done));
            check(n > 0, "the memory file takes the input");
            done += size_t(n);
        }
    }

private:
    int m_fd;
};

} // namespace tavik::fuzz
