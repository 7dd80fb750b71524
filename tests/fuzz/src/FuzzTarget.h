#pragma once
// The fuzz targets of the engine's readers, all built into one program: the
// target runs by name (CAIRN_FUZZ_TARGET, or a program name "fuzz_<name>"),
// so one link of the engine serves every reader.
#include <cstddef>
#include <cstdint>
#include <string>

namespace cairn {
namespace fuzz {

using Entry = void (*)(const uint8_t* data, size_t size);

struct Registration {
    Registration(const char* name, Entry entry);
};

// The memory one input may make the engine ask for: the peak of the heap
// while it runs (every thread's allocations, less what was live when it
// started) may pass `multiple` times its size plus `constant` bytes by
// nothing. Whatever a reader needs beyond that is memory an attacker gets
// for free: a tiny file that claims huge dimensions, counts or lengths.
// The constant covers what a reader makes whatever the input (its tables,
// a library's first set-up); the multiple, what a real file of the format
// expands to. A target whose format grows more (a compressed one) states
// its own next to it, with the reason.
struct MemoryBound {
    double multiple;
    int64_t constant;
};
constexpr MemoryBound kDefaultMemoryBound{64.0, int64_t(4) << 20};

struct BoundRegistration {
    BoundRegistration(const char* name, MemoryBound bound);
};
MemoryBound memoryBoundOf(const std::string& name);

// The disk one input may make the engine fill: the most the scratch folder
// (where every target's files, the data folder and the update folders
// live) grows while it runs, over what it held when the input started,
// judged as the heap is. The default covers the input written out as a
// file and the small records readers write back; a target whose reader
// unpacks (an archive, a package) states its own, with the reason. The
// folder is measured when the input ends, every few milliseconds while it
// runs, and wherever a target calls measureDiskUse.
struct DiskBound {
    double multiple;
    int64_t constant;
};
constexpr DiskBound kDefaultDiskBound{4.0, int64_t(1) << 20};

struct DiskBoundRegistration {
    DiskBoundRegistration(const char* name, DiskBound bound);
};
DiskBound diskBoundOf(const std::string& name);

// Counts what the scratch folder holds now into this input's disk peak; a
// target that removes what its reader wrote calls it first.
void measureDiskUse();

// Null for an unknown name.
Entry findTarget(const std::string& name);
// Every registered name, one a line, into `out`.
std::string targetNames();
// Selects the target LLVMFuzzerTestOneInput runs; false for an unknown name.
bool selectTarget(const std::string& name);

// Once per process: the engine state the readers expect (a GL table that
// does nothing, a Director, a private data folder) and the log lines out
// of the way. Safe to call more than once.
void setUpEngine();
// Ends the replay: the scratch folder goes, then the process, without the
// libraries' exit handlers. A worker a target started (the WebSocket's sets
// its TLS library up on its own thread) may still be busy then, and those
// handlers pull the library out from under it.
[[noreturn]] void endReplay(int status);
// The private folder of this process, ending with "/".
const std::string& scratchDir();
// Writes bytes to a file of the scratch folder and returns its full path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzz
}  // namespace cairn

// A target's own bound, beside its registration.
#define CAIRN_FUZZ_MEMORY_BOUND(name, multiple, constant) \
    static ::cairn::fuzz::BoundRegistration cairnFuzzBound_##name(#name, {multiple, constant})

// A target's own disk bound, beside its registration.
#define CAIRN_FUZZ_DISK_BOUND(name, multiple, constant) \
    static ::cairn::fuzz::DiskBoundRegistration cairnFuzzDiskBound_##name(#name, {multiple, constant})

#define CAIRN_FUZZ_TARGET(name)                                                               \
    static void cairnFuzz_##name(const uint8_t* data, size_t size);                           \
    static ::cairn::fuzz::Registration cairnFuzzRegistration_##name(#name, cairnFuzz_##name); \
    static void cairnFuzz_##name(const uint8_t* data, size_t size)
