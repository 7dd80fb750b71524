#include "base/ccUtils.h"

#include <locale.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "base/Log.h"

namespace cairn {

int ccNextPOT(int x) {
    // Widened so that the steps cannot overflow at either end of the range.
    int64_t v = (int64_t)x - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    v += 1;
    return v > (int64_t)(1 << 30) ? 0 : (int)v;
}

namespace utils {

namespace ccutils_detail {

// Numbers in data files use '.', whatever locale the process runs in.
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return loc;
}

}  // namespace ccutils_detail

int atoi(const char* str, bool* digits) {
    if (digits) *digits = false;
    if (!str) return 0;
    // strtoll itself saturates at its own, wider, limits.
    char* end = nullptr;
    const long long v = std::strtoll(str, &end, 10);
    if (digits) *digits = end != str;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double atof(const char* str) {
    if (!str) return 0.0;
    char buf[256];
    std::strncpy(buf, str, sizeof(buf) - 1);
    buf[sizeof(buf) - 1] = '\0';
    // Precision is cut at 7 digits after the point, as stored data expects.
    const char* dot = static_cast<const char*>(std::memchr(buf, '.', std::min(std::strlen(buf), (size_t)248)));
    if (dot) buf[dot - buf + 8] = '\0';
    locale_t loc = ccutils_detail::cLocale();
    if (loc == (locale_t)0) return std::strtod(buf, nullptr);
    return strtod_l(buf, nullptr, loc);
}

double gettime() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (double)tv.tv_sec + (double)tv.tv_usec / 1000000.0;
}

namespace ccutils_detail {

std::atomic<int64_t>& fixedTimeInMilliseconds() {
    static std::atomic<int64_t> ms{-1};
    return ms;
}

}  // namespace ccutils_detail

void setTimeInMillisecondsForTesting(int64_t ms) { ccutils_detail::fixedTimeInMilliseconds().store(ms); }

int64_t getTimeInMilliseconds() {
    const int64_t fixed = ccutils_detail::fixedTimeInMilliseconds().load(std::memory_order_relaxed);
    if (fixed >= 0) return fixed;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (int64_t)tv.tv_sec * 1000 + tv.tv_usec / 1000;
}

LanguageType getLanguageTypeByISO2(const char* code) {
    if (!code) return LanguageType::ENGLISH;
    static const struct {
        const char* iso;
        LanguageType type;
    } table[] = {
        {"zh", LanguageType::CHINESE},    {"ja", LanguageType::JAPANESE}, {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},    {"de", LanguageType::GERMAN},   {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},      {"ru", LanguageType::RUSSIAN},  {"hu", LanguageType::HUNGARIAN},
        {"pt", LanguageType::PORTUGUESE}, {"ko", LanguageType::KOREAN},   {"ar", LanguageType::ARABIC},
        {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},   {"tr", LanguageType::TURKISH},
        {"uk", LanguageType::UKRAINIAN},  {"ro", LanguageType::ROMANIAN}, {"bg", LanguageType::BULGARIAN},
        {"be", LanguageType::BELARUSIAN},
    };
    for (const auto& entry : table) {
        if (std::strncmp(code, entry.iso, 2) == 0) return entry.type;
    }
    return LanguageType::ENGLISH;
}

}  // namespace utils
}  // namespace cairn
