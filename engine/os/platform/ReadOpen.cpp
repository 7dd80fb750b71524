/*
 * Opens the path first and classifies the resulting descriptor with fstat, then either hands it
 * out, bare or wrapped in a stdio stream, or closes it.
 */
#include "platform/ReadOpen.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Log.h"

namespace cairn {
namespace os {

namespace readopen {

// Null means the kind is accepted.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return nullptr;
}

}  // namespace readopen

int openForReading(const std::string& path, const char* who, OpenWait wait) {
    const int flags = O_RDONLY | O_CLOEXEC | (wait == OpenWait::Never ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        // close may overwrite errno, and the caller is to see why fstat failed.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (const char* kind = readopen::kindOf(st.st_mode)) {
        ::close(fd);
        log("%s: %s is %s, not a regular file; it is not read", who, path.c_str(), kind);
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK was wanted for the open alone; clearing it gives callers ordinary blocking reads.
    if (flags & O_NONBLOCK) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* fopenForReading(const std::string& path, const char* who) {
    const int fd = openForReading(path, who);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "rb");
    // A failed fdopen leaves the descriptor open; after success, fclose on the stream closes it.
    if (!fp) ::close(fd);
    return fp;
}

}  // namespace os
}  // namespace cairn
