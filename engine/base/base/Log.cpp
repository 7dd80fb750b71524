#include "base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace cairn {

namespace {

struct Sinks {
    std::mutex mutex;
    std::vector<std::pair<int, LogSink>> list;
    int nextId = 1;
};

Sinks& sinks() {
    static Sinks* s = new Sinks;  // never destroyed: logging may run during static teardown
    return *s;
}

constexpr size_t kFirstBufferSize = 16384;
// A negative answer from the formatter is an encoding error that no buffer
// size cures; a few doublings are tried, then the line is dropped rather
// than growing without end.
constexpr int kMaxFormatRetries = 4;

}  // namespace

void logv(const char* format, va_list args) {
    size_t size = kFirstBufferSize;
    char* buffer = nullptr;
    int length = -1;
    for (int attempt = 0; attempt <= kMaxFormatRetries; ++attempt) {
        buffer = static_cast<char*>(malloc(size));
        if (!buffer) return;
        va_list copy;
        va_copy(copy, args);
        // Leave room for the newline and the terminator behind the text.
        length = vsnprintf(buffer, size - 2, format, copy);
        va_end(copy);
        if (length >= 0) break;
        free(buffer);
        buffer = nullptr;
        size *= 2;
    }
    if (!buffer) return;
    if (static_cast<size_t>(length) + 2 > size - 1) {
        size = static_cast<size_t>(length) + 2;
        char* bigger = static_cast<char*>(realloc(buffer, size));
        if (!bigger) {
            free(buffer);
            return;
        }
        buffer = bigger;
        va_list copy;
        va_copy(copy, args);
        vsnprintf(buffer, size - 1, format, copy);
        va_end(copy);
    }
    buffer[length] = '\n';
    buffer[length + 1] = 0;
    const size_t lineLength = static_cast<size_t>(length) + 1;
    fwrite(buffer, 1, lineLength, stdout);
    fflush(stdout);

    // The console receives lines through its sink, so logging never has to
    // reach the Director (main-thread state) from whatever thread logs.
    std::vector<LogSink> targets;
    {
        std::lock_guard<std::mutex> lock(sinks().mutex);
        targets.reserve(sinks().list.size());
        for (auto& s : sinks().list) targets.push_back(s.second);
    }
    if (!targets.empty()) {
        const std::string line(buffer, lineLength);
        for (auto& t : targets) t(line);
    }
    free(buffer);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

int addLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinks().mutex);
    int id = sinks().nextId++;
    sinks().list.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    std::lock_guard<std::mutex> lock(sinks().mutex);
    auto& l = sinks().list;
    for (auto it = l.begin(); it != l.end(); ++it) {
        if (it->first == id) {
            l.erase(it);
            return;
        }
    }
}

}  // namespace cairn
