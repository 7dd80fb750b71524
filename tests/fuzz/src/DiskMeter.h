#pragma once
// The fuzz program's measure of the bytes a folder tree holds, and the peak
// of it while an input runs (FuzzMain.cpp judges each input by it).
#include <cstdint>
#include <string>

namespace cairn {
namespace fuzz {

// Starts watching `root` (once): while armed, a thread of its own measures
// the tree every few milliseconds, so what a reader writes and removes
// again before it returns is seen too.
void startDiskMeter(const std::string& root);
// The bytes of every file below the root now (links are not followed).
int64_t diskBytesNow();
// Arms the watch for one input; the peak starts from what is there now,
// which is returned. When the watch sees the tree grow past `allowed`
// bytes over that, it calls `onPast` with the growth at once: a reader
// filling the disk is stopped while there is still room.
int64_t armDiskMeter(int64_t allowed, void (*onPast)(int64_t grown));
// Adds a measure taken now to the peak.
void noteDiskNow();
// Stops the watch and gives the peak since armDiskMeter, the end counted.
int64_t disarmDiskMeter();

}  // namespace fuzz
}  // namespace cairn
