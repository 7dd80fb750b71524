// The tree is walked with the system calls themselves, not the directory
// functions of the C library or std::filesystem: those allocate, and the
// walk runs beside the input whose heap is being counted.
#include "DiskMeter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace cairn {
namespace fuzz {
namespace diskmeter {

// Deeper folders than this are an input's doing, and counted no further.
constexpr int kMaxDepth = 24;

std::atomic<int> s_rootFd{-1};
std::atomic<bool> s_armed{false};
// Bumped at every arming: a measure begun for one input is not counted
// into the next.
std::atomic<uint64_t> s_generation{0};
std::atomic<int64_t> s_peak{0};
std::atomic<int64_t> s_base{0};
std::atomic<int64_t> s_allowed{INT64_MAX};
std::atomic<void (*)(int64_t)> s_onPast{nullptr};

int64_t treeBytes(int dirFd, int depth) {
    int64_t total = 0;
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            // struct linux_dirent64: inode (8), offset (8), record length
            // (2), type (1), then the name.
            unsigned short length = 0;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const char* name = buffer + at + 19;
            at += length;
            if (length == 0) return total;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            struct stat st {};
            if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                if (depth >= kMaxDepth) continue;
                const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0) continue;
                total += treeBytes(fd, depth + 1);
                close(fd);
            } else if (S_ISREG(st.st_mode)) {
                total += static_cast<int64_t>(st.st_size);
            }
        }
    }
    return total;
}

int64_t measure() {
    const int root = s_rootFd.load();
    if (root < 0) return 0;
    // A descriptor of its own: the walk reads the directory's position.
    const int fd = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int64_t bytes = treeBytes(fd, 0);
    close(fd);
    return bytes;
}

void raisePeak(int64_t bytes) {
    int64_t peak = s_peak.load();
    while (bytes > peak && !s_peak.compare_exchange_weak(peak, bytes)) {
    }
}

void watch() {
    for (;;) {
        if (s_armed.load()) {
            const uint64_t generation = s_generation.load();
            const int64_t bytes = measure();
            if (s_armed.load() && s_generation.load() == generation) {
                raisePeak(bytes);
                void (*onPast)(int64_t) = s_onPast.load();
                if (onPast && bytes - s_base.load() > s_allowed.load()) onPast(bytes - s_base.load());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace diskmeter

void startDiskMeter(const std::string& root) {
    if (diskmeter::s_rootFd.load() >= 0) return;
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    diskmeter::s_rootFd.store(fd);
    std::thread(diskmeter::watch).detach();
}

int64_t diskBytesNow() { return diskmeter::measure(); }

int64_t armDiskMeter(int64_t allowed, void (*onPast)(int64_t grown)) {
    const int64_t now = diskmeter::measure();
    diskmeter::s_peak.store(now);
    diskmeter::s_base.store(now);
    diskmeter::s_allowed.store(allowed);
    diskmeter::s_onPast.store(onPast);
    ++diskmeter::s_generation;
    diskmeter::s_armed.store(true);
    return now;
}

void noteDiskNow() { diskmeter::raisePeak(diskmeter::measure()); }

int64_t disarmDiskMeter() {
    diskmeter::s_armed.store(false);
    diskmeter::raisePeak(diskmeter::measure());
    return diskmeter::s_peak.load();
}

}  // namespace fuzz
}  // namespace cairn
