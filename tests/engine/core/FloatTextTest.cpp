// The printf-built shortest texts must match std::to_chars digit for digit,
// or the browser build would print scores and stored floats differently.
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/FloatText.h"
#include "engine/core/Text.h"

namespace {

template <class F> std::string ToChars(F v, eng::FloatStyle style) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v,
                           style == eng::FloatStyle::Fixed ? std::chars_format::fixed : std::chars_format::general);
    return std::string(buf, r.ptr);
}

template <class F> void ExpectSame(F v) {
    for (eng::FloatStyle style : {eng::FloatStyle::General, eng::FloatStyle::Fixed})
        ASSERT_EQ(eng::ShortestText(v, style), ToChars(v, style))
            << "value bits " << eng::BitCast<std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>>(v)
            << (style == eng::FloatStyle::Fixed ? " fixed" : " general");
}

TEST(FloatText, EdgeValuesMatchToChars) {
    const double doubles[] = {0.0, -0.0, 1, -1, 0.1, 100, 1e5, 123456, 1e6, 1234567, 1e-4, 1e-5, 1.5e-5, 0.000123,
                              1e21, 1e22, 12345678901234567.0, 5e-324, std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(), 0.3, 2.0 / 3.0, 9.5, 999999.5, 1e23};
    for (double d : doubles) ExpectSame(d);
    const float floats[] = {0.0f, -0.0f, 0.1f, 1e9f, 16777216.0f, 123456789.0f, 1e-5f, 3e38f, 1e-45f,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::min(), 59.99f, 0.016666668f};
    for (float f : floats) ExpectSame(f);
}

// Random bit patterns reach every exponent, and powers of two probe the
// lopsided rounding interval at the bottom of each binade.
TEST(FloatText, RandomAndPowerOfTwoValuesMatchToChars) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const float f = eng::BitCast<float>(static_cast<uint32_t>(rng()));
        if (std::isfinite(f)) ExpectSame(f);
        const double d = eng::BitCast<double>(rng());
        if (std::isfinite(d)) ExpectSame(d);
        ExpectSame(static_cast<float>(rng() % 100000) / 1000.0f);  // clock-like values
    }
    for (int e = -149; e < 128; ++e) ExpectSame(std::ldexp(1.0f, e));
    for (int e = -1074; e < 1024; ++e) ExpectSame(std::ldexp(1.0, e));
}

TEST(FloatText, ToTextKeepsItsOwnSpellings) {
    EXPECT_EQ(eng::ToText(std::nanf("")), "NaN");
    EXPECT_EQ(eng::ToText(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_EQ(eng::ToText(123456789.0f), "123456792");  // a whole float prints exactly
    EXPECT_EQ(eng::ToText(2.5e-6), "2.5e-06");
    EXPECT_EQ(eng::ToText(1e9), "1e+09");
}

}  // namespace
