#pragma once
// The shortest decimal text that reads back as exactly the same float or
// double: the digits std::to_chars prints. Written with printf and strtod
// because the browser build's libc++ has no floating-point to_chars, and
// used on every build so the texts never differ between them.
#include <cstdint>
#include <cstring>
#include <string>

namespace eng {

enum class FloatStyle : uint8_t {
    General,  // to_chars(chars_format::general): exponent below 1e-4 and from 1e6 up
    Fixed,    // to_chars(chars_format::fixed): never an exponent
};

// Finite values only (the callers spell NaN and the infinities their own way).
std::string ShortestText(double value, FloatStyle style);
std::string ShortestText(float value, FloatStyle style);

// std::bit_cast for the browser build's libc++, which lacks it.
template <class To, class From> To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace eng
