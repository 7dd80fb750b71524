#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/LanguageType.h"

namespace cairn {

// The smallest power of two that is at least x, for 1 <= x <= 2^30; 0 for
// x <= 0 and for x above 2^30 (no power of two fits).
int ccNextPOT(int x);

namespace utils {

// Reads a number independently of the process locale, keeping at most 7
// characters after the decimal point (so "1.2345678e10" reads 1.2345678).
// Null gives 0; texts beyond 255 bytes are cut there.
double atof(const char* str);

// Reads a decimal integer as atoi does (leading blanks, a sign, digits up to
// the first other character; 0 when there are none, and for null), but text
// past the type's range saturates at its limit: atoi is undefined there.
// Every integer the engine reads from text comes through here. `digits`,
// when given, tells whether there were any, for readers that fail without.
int atoi(const char* str, bool* digits = nullptr);

// Seconds since the epoch, microsecond resolution.
double gettime();
// Milliseconds since the epoch.
int64_t getTimeInMilliseconds();
// Tests fix the clock that getTimeInMilliseconds reads: a value >= 0 is
// answered instead of the system time, a negative one restores it.
void setTimeInMillisecondsForTesting(int64_t ms);

// Only the first two characters count, so "zh-Hans" and "zh-Hant" both give
// CHINESE. Unknown codes and null give ENGLISH.
LanguageType getLanguageTypeByISO2(const char* code);

}  // namespace utils
}  // namespace cairn
