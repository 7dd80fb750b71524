// The entry points libFuzzer calls, shared by the fuzzing build and the
// replay driver, and the engine set-up every target relies on.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "DiskMeter.h"
#include "FuzzTarget.h"
#include "HeapMeter.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "platform/Bundle.h"
#include "platform/GL.h"

namespace cairn {
namespace fuzz {

namespace {

std::map<std::string, Entry>& registry() {
    static std::map<std::string, Entry> targets;
    return targets;
}

std::map<std::string, MemoryBound>& bounds() {
    static std::map<std::string, MemoryBound> table;
    return table;
}

std::map<std::string, DiskBound>& diskBounds() {
    static std::map<std::string, DiskBound> table;
    return table;
}

Entry s_selected = nullptr;
std::string s_selectedName;
MemoryBound s_bound = kDefaultMemoryBound;
DiskBound s_diskBound = kDefaultDiskBound;
std::string s_scratch;

// Every run, each replay test's included, makes a scratch folder: gone at
// exit, or /tmp fills with them. Registered before the engine starts, so
// it runs after whatever the engine writes there on its way out.
void removeScratch() {
    std::error_code ignored;
    if (!s_scratch.empty() && s_scratch != "/tmp/") std::filesystem::remove_all(s_scratch, ignored);
}

}  // namespace

Registration::Registration(const char* name, Entry entry) { registry()[name] = entry; }

BoundRegistration::BoundRegistration(const char* name, MemoryBound bound) { bounds()[name] = bound; }

MemoryBound memoryBoundOf(const std::string& name) {
    auto it = bounds().find(name);
    return it == bounds().end() ? kDefaultMemoryBound : it->second;
}

DiskBoundRegistration::DiskBoundRegistration(const char* name, DiskBound bound) { diskBounds()[name] = bound; }

DiskBound diskBoundOf(const std::string& name) {
    auto it = diskBounds().find(name);
    return it == diskBounds().end() ? kDefaultDiskBound : it->second;
}

void measureDiskUse() { noteDiskNow(); }

Entry findTarget(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::string targetNames() {
    std::string names;
    for (const auto& entry : registry()) names += entry.first + "\n";
    return names;
}

bool selectTarget(const std::string& name) {
    s_selected = findTarget(name);
    s_selectedName = name;
    s_bound = memoryBoundOf(name);
    s_diskBound = diskBoundOf(name);
    return s_selected != nullptr;
}

void setUpEngine() {
    static bool done = false;
    if (done) return;
    done = true;
    // Readers log every refusal; millions of inputs would drown the
    // fuzzer's own report, which goes to standard error.
    if (!std::getenv("CAIRN_FUZZ_VERBOSE")) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    char pattern[] = "/tmp/cairn-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    s_scratch = std::string(dir ? dir : "/tmp") + "/";
    if (dir) std::atexit(removeScratch);
    os::setAppDataDirectory(s_scratch + "data/");
    gl::install(gl::nullTable());
    Director::getInstance();
    FileUtils::getInstance()->addSearchPath(s_scratch, true);
    if (dir) startDiskMeter(s_scratch);
}

void endReplay(int status) {
    std::fflush(nullptr);
    removeScratch();
    std::_Exit(status);
}

const std::string& scratchDir() { return s_scratch; }

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = s_scratch + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return path;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    return path;
}

}  // namespace fuzz
}  // namespace cairn

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string name;
    if (const char* env = std::getenv("CAIRN_FUZZ_TARGET")) name = env;
    if (name.empty() && argc && *argc > 0) {
        const char* program = std::strrchr((*argv)[0], '/');
        program = program ? program + 1 : (*argv)[0];
        if (std::strncmp(program, "fuzz_", 5) == 0) name = program + 5;
    }
    if (!cairn::fuzz::selectTarget(name)) {
        // Standard error, not the engine log: this is the fuzzer's console.
        const std::string text = "cairn fuzz: unknown target \"" + name + "\"; set CAIRN_FUZZ_TARGET to one of:\n" +
                                 cairn::fuzz::targetNames();
        if (write(STDERR_FILENO, text.data(), text.size()) < 0) std::exit(3);
        std::exit(2);
    }
    cairn::fuzz::setUpEngine();
    return 0;
}

namespace cairn {
namespace fuzz {
namespace {

void runSelected(const uint8_t* data, size_t size) {
    s_selected(data, size);
    // What the readers autoreleased goes now, as after a frame.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void say(const std::string& text) {
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;
}

size_t s_inputSize = 0;
int64_t s_diskAllowed = 0;

// From the disk meter's thread while the input runs, or once it ended: the
// fuzzer's console, and a crash it keeps the input of.
void diskPast(int64_t written) {
    say("cairn fuzz: input of " + std::to_string(s_inputSize) + " bytes made " + s_selectedName + " write " +
        std::to_string(written) + " bytes to disk, past its bound of " + std::to_string(s_diskAllowed) + " (" +
        std::to_string(s_diskBound.multiple) + " x size + " + std::to_string(s_diskBound.constant) + ")\n");
    std::abort();
}

}  // namespace
}  // namespace fuzz
}  // namespace cairn

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cairn::fuzz;
    if (!s_selected) return 0;
    // What a target sets up once for every input (a library's tables, a
    // worker, a listening socket) is no input's cost: an empty input pays
    // it before the first one is measured.
    static const bool warmed = [] {
        static const uint8_t none = 0;
        runSelected(&none, 0);
        return true;
    }();
    (void)warmed;
    const int64_t allowed = static_cast<int64_t>(s_bound.multiple * static_cast<double>(size)) + s_bound.constant;
    const int64_t diskAllowed =
        static_cast<int64_t>(s_diskBound.multiple * static_cast<double>(size)) + s_diskBound.constant;
    // CAIRN_FUZZ_HEAP_REPORT: a line for every input, and no input fails;
    // for setting a target's bounds from its whole corpus.
    const bool report = std::getenv("CAIRN_FUZZ_HEAP_REPORT") != nullptr;
    s_inputSize = size;
    s_diskAllowed = diskAllowed;
    const int64_t diskBefore = armDiskMeter(report ? INT64_MAX : diskAllowed, &diskPast);
    const int64_t before = heapLiveBytes();
    resetHeapPeak();
    runSelected(data, size);
    const int64_t used = heapPeakBytes() - before;
    const int64_t written = disarmDiskMeter() - diskBefore;
    if (report) {
        say("heap " + s_selectedName + " size " + std::to_string(size) + " peak " + std::to_string(used) + " allowed " +
            std::to_string(allowed) + " disk " + std::to_string(written) + " allowed " + std::to_string(diskAllowed) +
            "\n");
        return 0;
    }
    if (heapMeterWorks() && used > allowed) {
        // The fuzzer's console: a crash it keeps the input of.
        say("cairn fuzz: input of " + std::to_string(size) + " bytes made " + s_selectedName + " use " +
            std::to_string(used) + " bytes of heap at its peak, past its bound of " + std::to_string(allowed) + " (" +
            std::to_string(s_bound.multiple) + " x size + " + std::to_string(s_bound.constant) + ")\n");
        std::abort();
    }
    if (written > diskAllowed) diskPast(written);
    return 0;
}
