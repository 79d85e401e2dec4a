#pragma once
// Text forms of values as the game prints them: ints in plain decimal, floats
// in their shortest round-trip form ("0.5", "12.3456", "1E+07" style is never
// used: large values print all digits up to 1e9 before switching).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace eng {

std::string ToText(float value);
std::string ToText(double value);
std::string IntText(int64_t value);
std::string UIntText(uint64_t value);
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
std::string ToText(T value) {
    if constexpr (std::is_signed_v<T>) return IntText(static_cast<int64_t>(value));
    else return UIntText(static_cast<uint64_t>(value));
}
inline std::string ToText(bool value) { return value ? "True" : "False"; }
inline std::string ToText(std::string_view value) { return std::string(value); }
inline std::string ToText(const std::string& value) { return value; }
inline std::string ToText(const char* value) { return value ? std::string(value) : std::string(); }
inline std::string ToText(char value) { return std::string(1, value); }

// Concatenates the text forms of its arguments.
template <class... Args> std::string Str(const Args&... args) {
    std::string out;
    ((out += ToText(args)), ...);
    return out;
}

// Zero-padded decimal with at least `width` digits; negative numbers keep
// their sign in front of the padding.
std::string PadInt(int64_t value, int width);

bool IsBlank(std::string_view text);  // empty or white space only

}  // namespace eng
