#pragma once
// The one open of every file a script or a file can name, for reading and
// for writing, and the bound of a whole-file read. A FIFO's open waits for
// its other end and its reads for data; a terminal's reads wait for input,
// and some devices never end (/dev/zero). A caller that must not stop (the
// main thread, whose frames stop with it, or the console's thread, which the
// run waits for at its end) takes only what a file system holds: regular
// files, and for reading folders too, whose reads fail at once. The path is
// opened with O_NONBLOCK, so the open itself cannot wait, and what was
// opened is what is checked, so a path swapped between a look and the open
// changes nothing.
//
// tools/check_file_opens.py fails the tree on an open by path anywhere else.
#include <stdint.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace cairn {
namespace os {

// The most bytes one whole-file read takes: 256 MiB. Every file the engine
// reads whole (a script, a texture, a font, a property list, the user
// defaults) is far smaller; a larger one, a sparse file of 4 GiB for
// instance, would cost its size in memory and seconds of the main thread
// before anything could say it is not what was meant. It is refused, with
// the log line "<who>: <path> is <n> bytes, more than the 268435456 one
// read takes; it is not read" (errno EFBIG).
constexpr int64_t kWholeFileReadLimit = int64_t(256) << 20;

// Whether the open itself may wait. A worker whose owner lets it go when
// it does not come back (an audio decode) may wait for a FIFO's writer as
// for a hung network file system; it still reads only what a regular file
// or a folder holds.
enum class OpenWait { Never, Allowed };

// A descriptor of `path` (close-on-exec, reads that block as usual), or -1:
// the path does not open (errno as the open left it), or it names a FIFO,
// a device or a socket, which is closed again and logged as
// "<who>: <path> is a FIFO, not a regular file; it is not read" (errno
// EINVAL).
int openForReading(const std::string& path, const char* who, OpenWait wait = OpenWait::Never);
// The same as a binary stdio stream, or null.
FILE* fopenForReading(const std::string& path, const char* who);

// How a write open treats what the file held: cut to nothing, as fopen's
// "wb" does, or kept for reading and writing in place, as "r+b" does (which
// also does not create the file).
enum class WriteMode { Truncate, Update };

// A descriptor of `path` for writing (close-on-exec, writes that block as
// usual), or -1: the path does not open (errno as the open left it), or it
// names anything but a regular file, which is logged as "<who>: <path> is
// a FIFO, not a regular file; it is not written" (errno EINVAL, or ENXIO
// for a FIFO no one reads). A file the open creates gets `permissions`
// (less the umask). Nothing is cut before what was opened is known to be a
// regular file.
int openForWriting(const std::string& path, const char* who, WriteMode mode = WriteMode::Truncate,
                   mode_t permissions = 0666);
// The same as a binary stdio stream ("wb" or "r+b"), or null.
FILE* fopenForWriting(const std::string& path, const char* who, WriteMode mode = WriteMode::Truncate);

// Whether `size` bytes of `path` may be read at once: within
// kWholeFileReadLimit, or else logged as above (errno EFBIG). For what a
// reader reads whole without a descriptor of its own (an entry of a pack).
bool wholeReadAllowed(int64_t size, const std::string& path, const char* who);
// The size of the regular file open on `fd`, or -1: fstat fails (errno as
// it left it), or the size passes kWholeFileReadLimit (logged as above).
int64_t wholeFileSize(int fd, const std::string& path, const char* who);
// The whole of `path` in `out`, read through openForReading and within
// kWholeFileReadLimit however much the file grows meanwhile. False, with
// `out` empty, when it does not open, is refused, or a read fails.
bool readWholeFile(const std::string& path, const char* who, std::string* out);

}  // namespace os
}  // namespace cairn
