/*
 * Opens files by path and judges the resulting descriptor with fstat before handing it over. The
 * stream functions wrap the descriptor functions, and readWholeFile adds a size check before the
 * read and another for each piece. A refused descriptor is closed through closeKeepingErrno, so
 * the caller still sees the reason.
 */
#include "base/FileOpen.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Log.h"

namespace cairn {
namespace os {

namespace fileopen {

// Null covers folders as well as regular files, which is enough for reading; openForWriting
// therefore tests S_ISREG itself.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return nullptr;
}

// The error arrives by value, so it is read from errno before close can change it. Returning -1
// lets callers refuse in one statement.
int closeKeepingErrno(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

// Clears this one flag and writes the others back as they were.
void blockingAgain(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

}  // namespace fileopen

int openForReading(const std::string& path, const char* who, OpenWait wait) {
    const int flags = O_RDONLY | O_CLOEXEC | (wait == OpenWait::Never ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0) return fileopen::closeKeepingErrno(fd, errno);
    // This check also runs for OpenWait::Allowed: a FIFO whose writer did turn up is still
    // refused.
    if (const char* kind = fileopen::kindOf(st.st_mode)) {
        log("%s: %s is %s, not a regular file; it is not read", who, path.c_str(), kind);
        return fileopen::closeKeepingErrno(fd, EINVAL);
    }
    if (flags & O_NONBLOCK) fileopen::blockingAgain(fd);
    return fd;
}

FILE* fopenForReading(const std::string& path, const char* who) {
    const int fd = openForReading(path, who);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "rb");
    // A successful fdopen gives the descriptor to the stream, and fclose then closes it; after a
    // failure it is still ours to close.
    if (!fp) ::close(fd);
    return fp;
}

int openForWriting(const std::string& path, const char* who, WriteMode mode, mode_t permissions) {
    // No O_TRUNC: what the path names is cut only once it is known to be a
    // regular file.
    const int flags = O_CLOEXEC | O_NONBLOCK | (mode == WriteMode::Update ? O_RDWR : O_WRONLY | O_CREAT);
    const int fd = ::open(path.c_str(), flags, permissions);
    if (fd < 0) {
        // A FIFO no one reads does not open without waiting; say so, since
        // the error's own text names no FIFO.
        struct stat st {};
        // Kept aside because stat and log may both change errno.
        const int error = errno;
        if (error == ENXIO && stat(path.c_str(), &st) == 0 && fileopen::kindOf(st.st_mode))
            log("%s: %s is %s, not a regular file; it is not written", who, path.c_str(), fileopen::kindOf(st.st_mode));
        errno = error;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) return fileopen::closeKeepingErrno(fd, errno);
    if (!S_ISREG(st.st_mode)) {
        const char* kind = fileopen::kindOf(st.st_mode);
        log("%s: %s is %s, not a regular file; it is not written", who, path.c_str(), kind ? kind : "not a file");
        return fileopen::closeKeepingErrno(fd, EINVAL);
    }
    if (mode == WriteMode::Truncate && ftruncate(fd, 0) != 0) return fileopen::closeKeepingErrno(fd, errno);
    fileopen::blockingAgain(fd);
    return fd;
}

FILE* fopenForWriting(const std::string& path, const char* who, WriteMode mode) {
    const int fd = openForWriting(path, who, mode);
    if (fd < 0) return nullptr;
    // The mode has to fit the access the descriptor was opened with. Here "wb" cuts nothing, since
    // fdopen does not truncate; openForWriting has already done it.
    FILE* fp = fdopen(fd, mode == WriteMode::Update ? "r+b" : "wb");
    if (!fp) ::close(fd);
    return fp;
}

bool wholeReadAllowed(int64_t size, const std::string& path, const char* who) {
    // The limit itself is allowed: 268435456 bytes pass and 268435457 are refused.
    if (size <= kWholeFileReadLimit) return true;
    log("%s: %s is %lld bytes, more than the %lld one read takes; it is not read", who, path.c_str(),
        static_cast<long long>(size), static_cast<long long>(kWholeFileReadLimit));
    errno = EFBIG;
    return false;
}

int64_t wholeFileSize(int fd, const std::string& path, const char* who) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0) return -1;
    if (!wholeReadAllowed(static_cast<int64_t>(st.st_size), path, who)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool readWholeFile(const std::string& path, const char* who, std::string* out) {
    out->clear();
    const int fd = openForReading(path, who);
    if (fd < 0) return false;
    const int64_t size = wholeFileSize(fd, path, who);
    if (size < 0) {
        fileopen::closeKeepingErrno(fd, errno);
        return false;
    }
    // The size only sets the reservation. The loop reads to the end of the file, so one that grew
    // or shrank since fstat still comes out as read.
    out->reserve(static_cast<size_t>(size));
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // A folder gets past the open and fails here, at its first read.
        if (got < 0) {
            out->clear();
            fileopen::closeKeepingErrno(fd, errno);
            return false;
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (!wholeReadAllowed(static_cast<int64_t>(out->size()) + got, path, who)) {
            out->clear();
            // clear alone keeps the capacity, which can be near the whole limit by now; this asks
            // for the memory back.
            out->shrink_to_fit();
            fileopen::closeKeepingErrno(fd, EFBIG);
            return false;
        }
        out->append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

}  // namespace os
}  // namespace cairn
