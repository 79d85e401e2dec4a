/*
 * Builds the text forms of numbers. Whole numbers go through to_chars, which ignores the locale,
 * so the digits come out the same on each machine. Floating-point values have NaN and the
 * infinities named here first, and the rest go to ShortestText with a style picked by magnitude.
 */
#include "engine/core/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/FloatText.h"

namespace eng {
namespace {
template <class F> std::string FloatText(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Prefer plain digits over exponent notation for ordinary magnitudes.
    const bool ordinary = std::fabs(value) < F(1e9) && std::fabs(value) >= F(1e-5);
    // Zero lies below the 1e-5 bound, so it takes the General style along with the tiny values.
    return ShortestText(value, ordinary ? FloatStyle::Fixed : FloatStyle::General);
}
}  // namespace

std::string ToText(float value) { return FloatText(value); }
std::string ToText(double value) { return FloatText(value); }

std::string IntText(int64_t value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string UIntText(uint64_t value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string PadInt(int64_t value, int width) {
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest int64 defined, as its magnitude does not
    // fit a signed one. The width counts digits without the sign: -7 at width 3 gives "-007".
    uint64_t mag = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string digits = std::to_string(mag);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

bool IsBlank(std::string_view text) {
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace eng
