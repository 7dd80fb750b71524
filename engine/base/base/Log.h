#pragma once
#include <cstdarg>
#include <functional>
#include <string>

namespace cairn {

// The engine's log function: printf-style, one line per call (a newline is
// appended), written to standard output without prefix and handed to the
// log sinks (the debug console forwards it to its clients). Safe to call
// from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// A sink receives every logged line, newline included, on the thread that
// logged it. Returns an id for removeLogSink.
using LogSink = std::function<void(const std::string& line)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);

}  // namespace cairn
