/*
 * Checks integer arithmetic that clamps instead of overflowing, rounding up to a power of two,
 * text to double conversion, the wall clock and the lookup of languages by code. Apart from the
 * clock and long-text tests, the cases sit in tables that mix ordinary inputs with limits, empty
 * text and null pointers. The tests are independent of each other.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/MathBase.h"
#include "base/ccUtils.h"

using namespace cairn;

// The limits are where script values land after saturatingCast; each
// operation must stay defined there and clamp the way the exact result lies.
TEST(MathNumber, SaturatingIntArithmeticAtTheLimits) {
    constexpr int kMax = INT_MAX, kMin = INT_MIN;
    struct Case {
        char op;
        int a, b, expected;
    };
    // The exact result of kMin · -1 or kMin / -1 is 2^31, one more than an int holds, so it clamps
    // to kMax. -1 - kMin is exactly kMax and needs no clamping. Division by zero gives 0, and -7 /
    // 2 truncates toward zero to -3.
    const Case cases[] = {
        {'+', kMax, 1, kMax}, {'+', kMin, -1, kMin}, {'+', kMax, kMin, -1}, {'+', 2, 3, 5},
        {'-', kMin, 1, kMin}, {'-', kMax, -1, kMax}, {'-', 0, kMin, kMax},  {'-', -1, kMin, kMax},
        {'*', kMax, 2, kMax}, {'*', kMin, 2, kMin},  {'*', kMin, -1, kMax}, {'*', kMax, -2, kMin},
        {'*', -3, 4, -12},    {'/', kMin, -1, kMax}, {'/', kMax, 0, 0},     {'/', kMax, 1, kMax},
        {'/', -7, 2, -3},     {'/', kMin, 1, kMin},
    };
    for (const Case& c : cases) {
        int got = 0;
        switch (c.op) {
            case '+':
                got = saturatingAdd(c.a, c.b);
                break;
            case '-':
                got = saturatingSub(c.a, c.b);
                break;
            case '*':
                got = saturatingMul(c.a, c.b);
                break;
            // Division is the only operator left, so a row with an unknown op would be tested as a
            // division.
            default:
                got = saturatingDiv(c.a, c.b);
                break;
        }
        EXPECT_EQ(got, c.expected) << c.a << ' ' << c.op << ' ' << c.b;
    }
    EXPECT_EQ(saturatingAdd<int64_t>(INT64_MAX, 1), INT64_MAX);
    // For an unsigned type the lower limit is 0, so the result stays there instead of wrapping to
    // the largest size_t.
    EXPECT_EQ(saturatingSub<size_t>(0, 1), 0u);
}

TEST(MathNumber, NextPowerOfTwo) {
    // A power of two maps to itself, and anything between two of them goes up, as 65 does to 128.
    // 0 is the answer when there is no result: for inputs below 1 and for those above 2^30, since
    // 2^31 does not fit. INT_MIN has its own row because x - 1 overflows there.
    const struct {
        int in;
        int out;
    } cases[] = {
        {1, 1},
        {2, 2},
        {3, 4},
        {64, 64},
        {65, 128},
        {1000, 1024},
        {1 << 30, 1 << 30},
        {(1 << 29) + 1, 1 << 30},
        {0, 0},
        {-5, 0},
        {INT_MIN + 1, 0},
        {INT_MIN, 0},
        // No power of two fits an int here.
        {(1 << 30) + 1, 0},
        {INT_MAX, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ccNextPOT(c.in), c.out) << "x = " << c.in;
}

TEST(MathNumber, AtofCutsAfterSevenDecimals) {
    // The text is cut, not rounded: rounding the first row would give 3.1415927. The cut counts
    // characters after the point, not digits, so "1.5e3" keeps its exponent while "1.2345678e10"
    // loses it. Text with no leading number, empty text and null give 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"3.14159265358", 3.1415926},
        // The exponent falls beyond the cut.
        {"1.2345678e10", 1.2345678},
        {"1.5e3", 1500.0},
        {"1e3", 1000.0},
        {"12", 12.0},
        {"  -2.25", -2.25},
        {"7.5px", 7.5},
        {"abc", 0.0},
        {"", 0.0},
        {nullptr, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(utils::atof(c.text), c.value) << (c.text ? c.text : "(null)");
    }
}

TEST(MathNumber, AtofLongTextsStayBounded) {
    // 300 digits: only the first 255 are read.
    std::string digits(300, '1');
    // 300 ones would be about 1.1e299, still finite, so reading too many digits shows up as a
    // different number and not as infinity.
    EXPECT_DOUBLE_EQ(utils::atof(digits.c_str()), std::strtod(std::string(255, '1').c_str(), nullptr));

    // A point inside the first 248 bytes still cuts 7 decimals after it.
    std::string near = std::string(247, '0') + ".123456789";
    // 247 zeros, the point and 7 decimals make exactly 255 bytes, so both limits fall at the same
    // place.
    EXPECT_DOUBLE_EQ(utils::atof(near.c_str()), 0.1234567);

    // A point beyond them does not cut; the 255-byte limit does.
    std::string far = std::string(249, '0') + ".123456789";
    // 249 zeros and the point take 250 bytes, which leaves room for only five decimals.
    EXPECT_DOUBLE_EQ(utils::atof(far.c_str()), 0.12345);
}

TEST(MathNumber, ClocksAgree) {
    double seconds = utils::gettime();
    int64_t millis = utils::getTimeInMilliseconds();
    // 2020-01-01 as a floor: the clock reads the epoch, not process time.
    EXPECT_GT(seconds, 1577836800.0);
    // The two clocks are read one after the other, so the 50 ms tolerance has to cover the time
    // between the calls.
    EXPECT_NEAR((double)millis, seconds * 1000.0, 50.0);
    double later = utils::gettime();
    // Two quick reads may return the same value, so equality is allowed.
    EXPECT_GE(later, seconds);
}

TEST(MathNumber, LanguageFromIsoCode) {
    // Only the first two letters decide, so "zh-Hans" and "zh-Hant" give the same language.
    // Matching is case-sensitive: "ZH" is unknown. Unknown, too short, empty and null codes fall
    // back to ENGLISH, so a caller cannot tell them from a real "en".
    const struct {
        const char* code;
        LanguageType type;
    } cases[] = {
        {"en", LanguageType::ENGLISH},    {"pt-BR", LanguageType::PORTUGUESE}, {"nb-NO", LanguageType::NORWEGIAN},
        {"xx", LanguageType::ENGLISH},    {"zh-Hans", LanguageType::CHINESE},  {"zh-Hant", LanguageType::CHINESE},
        {"zh", LanguageType::CHINESE},    {"ja", LanguageType::JAPANESE},      {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},    {"de", LanguageType::GERMAN},        {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},      {"ru", LanguageType::RUSSIAN},       {"hu", LanguageType::HUNGARIAN},
        {"pt", LanguageType::PORTUGUESE}, {"ko", LanguageType::KOREAN},        {"ar", LanguageType::ARABIC},
        {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},        {"tr", LanguageType::TURKISH},
        {"uk", LanguageType::UKRAINIAN},  {"ro", LanguageType::ROMANIAN},      {"bg", LanguageType::BULGARIAN},
        {"be", LanguageType::BELARUSIAN}, {"ZH", LanguageType::ENGLISH},       {"z", LanguageType::ENGLISH},
        {"", LanguageType::ENGLISH},      {nullptr, LanguageType::ENGLISH},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::getLanguageTypeByISO2(c.code), c.type) << (c.code ? c.code : "(null)");
    }
    // Scripts see the values as numbers.
    EXPECT_EQ((int)LanguageType::KOREAN, 8);
    EXPECT_EQ((int)LanguageType::BELARUSIAN, 19);
}
