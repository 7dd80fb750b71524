/*
 * Formats a printf-style message into one line, writes it to stdout, then passes it to the
 * registered sinks. The sink list and its id counter share one mutex, held while the list is
 * copied or edited.
 */
#include "core/Log.h"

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

}  // namespace

void logv(const char* format, va_list args) {
    std::string line;
    {
        char first[kFirstBufferSize];
        va_list copy;
        // vsnprintf uses up the list it is given, so the first pass takes a copy and args stays
        // valid for the second.
        va_copy(copy, args);
        int n = vsnprintf(first, sizeof(first), format, copy);
        va_end(copy);
        if (n < 0) return;
        if (static_cast<size_t>(n) < sizeof(first)) {
            line.assign(first, static_cast<size_t>(n));
        } else {
            // n leaves out the terminator: 20000 characters need 20001 bytes, and the last resize
            // cuts the zero off again.
            line.resize(static_cast<size_t>(n) + 1);
            vsnprintf(&line[0], line.size(), format, args);
            line.resize(static_cast<size_t>(n));
        }
    }
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), stdout);
    fflush(stdout);

    // Sinks run from a copy, outside the lock, so one may add or remove sinks without deadlock.
    std::vector<LogSink> targets;
    {
        std::lock_guard<std::mutex> lock(sinks().mutex);
        for (auto& s : sinks().list) targets.push_back(s.second);
    }
    for (auto& t : targets) t(line);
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
