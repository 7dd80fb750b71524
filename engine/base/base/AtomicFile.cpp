/*
 * Replaces a file by writing, setting the mode, syncing, closing and only then renaming, so the
 * path never names a partly written file.
 */
#include "base/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cairn {
namespace os {

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, mode_t mode, bool* created) {
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (created) *created = fd >= 0;
    if (fd < 0) return false;
    const char* data = static_cast<const char*>(bytes);
    size_t written = 0;
    while (written < size) {
        // A short write advances the offset and the loop sends the rest; an interrupted one is
        // tried again.
        ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; the caller says who may read it.
    const bool ok = written == size && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || rename(temp.c_str(), path.c_str()) != 0) {
        // The unlink may overwrite errno, which the caller reads to learn what failed.
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    return true;
}

}  // namespace os
}  // namespace cairn
