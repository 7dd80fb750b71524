#pragma once
// The audio engine's own log lines: "<level>/<tag> (<line>): <message>",
// through the engine log. The line numbers are fixed per message so that
// tools reading the log can match them; they are not source lines.
namespace cairn {
namespace experimental {

void audioLog(char level, const char* tag, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));

}  // namespace experimental
}  // namespace cairn
