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
// The private folder of this process, ending with "/".
const std::string& scratchDir();
// Writes bytes to a file of the scratch folder and returns its full path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzz
}  // namespace cairn

#define CAIRN_FUZZ_TARGET(name)                                                               \
    static void cairnFuzz_##name(const uint8_t* data, size_t size);                           \
    static ::cairn::fuzz::Registration cairnFuzzRegistration_##name(#name, cairnFuzz_##name); \
    static void cairnFuzz_##name(const uint8_t* data, size_t size)
