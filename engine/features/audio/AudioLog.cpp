/*
 * Formats a printf-style message, on the stack when it fits and on the heap when not, and passes
 * it to the engine log behind its level, tag and number.
 */
#include "audio/AudioLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/Log.h"

namespace cairn {
namespace experimental {

void audioLog(char level, const char* tag, int line, const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // n leaves out the terminator: 511 characters fit here, 512 take the heap path with 513 bytes.
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(again);
        cairn::log("%c/%s (%d): %s", level, tag, line, small);
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    cairn::log("%c/%s (%d): %s", level, tag, line, big.data());
}

}  // namespace experimental
}  // namespace cairn
