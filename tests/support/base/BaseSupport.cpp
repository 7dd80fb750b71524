#include "BaseSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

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

TempDir::TempDir() {
    char tmpl[] = "/tmp/cairn-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    _path = std::string(made ? made : "/tmp") + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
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
    auto state = _state;
    _id = addLogSink([state](const std::string& line) {
        std::lock_guard<std::mutex> lock(state->mutex);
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
