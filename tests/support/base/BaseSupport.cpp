/*
 * Gives tests their paths, file reads, scratch directories, FIFOs and captured log lines. The
 * classes tie a resource to an object's life: the constructor sets it up and the destructor takes
 * it down. Two of them share state with code that runs outside their own methods, a helper thread
 * and a log sink, and guard it with a mutex.
 */
#include "BaseSupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "base/Log.h"

namespace cairn {
namespace test {

std::string outputDir() {
    std::string dir = CAIRN_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    return dir + "/";
}

std::string fixturePath(const std::string& relative) {
    return std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/" + relative;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct WriterlessFifo::Rescue {
    std::mutex mutex;
    std::condition_variable condition;
    bool gone = false;
    std::thread thread;
};

// The thread starts only if mkfifo succeeded. When the path already exists, no thread runs and the
// destructor leaves that file alone.
WriterlessFifo::WriterlessFifo(const std::string& path, double seconds) : _path(path), _rescue(new Rescue) {
    _made = mkfifo(path.c_str(), 0600) == 0;
    if (!_made) return;
    Rescue* rescue = _rescue.get();
    rescue->thread = std::thread([rescue, path, seconds] {
        std::unique_lock<std::mutex> lock(rescue->mutex);
        if (rescue->condition.wait_for(lock, std::chrono::duration<double>(seconds), [rescue] { return rescue->gone; }))
            return;
        // A writer's open succeeds only while a reader waits in its open.
        while (!rescue->condition.wait_for(lock, std::chrono::milliseconds(20), [rescue] { return rescue->gone; })) {
            // Without a reader the non-blocking open fails at once and the loop tries again. On
            // success the immediate close gives the reader end of file.
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) close(fd);
        }
    });
}

WriterlessFifo::~WriterlessFifo() {
    if (_rescue->thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_rescue->mutex);
            // Set under the lock, so the thread cannot miss it between testing the flag and going
            // to sleep. The join has to come before _rescue is freed, since the thread holds a
            // bare pointer to it.
            _rescue->gone = true;
        }
        _rescue->condition.notify_all();
        _rescue->thread.join();
    }
    if (_made) unlink(_path.c_str());
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/cairn-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    _path = std::string(made ? made : "/tmp") + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // When mkdtemp fails the path is "/tmp/", 5 characters, and this test keeps remove_all off the
    // shared directory.
    if (_path.size() > 5) std::filesystem::remove_all(_path, ec);
}

bool TempDir::write(const std::string& name, const std::string& content) const {
    const std::string full = file(name);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

struct LogCapture::State {
    std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : _state(std::make_shared<State>()) {
    // The sink holds its own reference, so the state lives at least as long as the sink does.
    auto state = _state;
    _id = addLogSink([state](const std::string& line) {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Drops one trailing newline: "ab\n" has size 3 and is stored as "ab". An empty line is
        // stored as it is.
        state->lines.push_back(line.substr(0, line.size() - (line.empty() || line.back() != '\n' ? 0 : 1)));
    });
}

LogCapture::~LogCapture() { removeLogSink(_id); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->lines;
}

bool LogCapture::contains(const std::string& fragment) const {
    for (const auto& l : lines())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace test
}  // namespace cairn
