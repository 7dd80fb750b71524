#pragma once
// Opening a file to read without waiting on what the path names. A FIFO's
// open waits for a writer and its reads for data; a terminal's reads wait
// for input, and some devices never end. A reader that must not stop (the
// main thread, whose frames stop with it) takes only what a file system
// holds: regular files, and folders, whose reads fail at once. The path is
// opened with O_NONBLOCK, so the open itself cannot wait, and what was
// opened is what is checked, so a path swapped between a look and the open
// changes nothing.
#include <cstdio>
#include <string>

namespace cairn {
namespace os {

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

}  // namespace os
}  // namespace cairn
