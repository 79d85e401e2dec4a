#include "engine/core/FloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {
namespace {

struct Digits {
    bool negative = false;
    char digits[20] = {};  // significant digits, no point
    int count = 0;
    int exponent = 0;  // of the first digit
};

bool ReadsBack(const char* text, double value) { return std::strtod(text, nullptr) == value; }
bool ReadsBack(const char* text, float value) { return std::strtof(text, nullptr) == value; }

// `text` ("-d.ddde+XX" from printf) one unit larger in its last digit.
void StepUp(char* text, size_t size) {
    char* e = std::strchr(text, 'e');
    int exponent = std::atoi(e + 1);
    char* p = e - 1;
    for (; p >= text && (*p == '9' || *p == '.'); --p)
        if (*p == '9') *p = '0';
    if (p >= text && *p >= '0' && *p <= '8') {
        ++*p;
        return;
    }
    // Carried out of the first digit: 9.99e5 becomes 1.00e6.
    char* first = text[0] == '-' ? text + 1 : text;
    *first = '1';
    ++exponent;
    std::snprintf(e, size - size_t(e - text), "e%+03d", exponent);
}

// The fewest significant digits that read back as `value`. printf rounds to
// the nearest; at the bottom of a binade the value's rounding interval is
// lopsided (twice as wide above), so the next digits up may read back where
// the nearest do not, and to_chars takes them.
template <class F> Digits Shortest(F value, int maxDigits) {
    char text[48];
    for (int precision = 1;; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        if (precision == maxDigits || ReadsBack(text, value)) break;
        if (std::strtod(text, nullptr) * (value < 0 ? -1.0 : 1.0) < std::fabs(static_cast<double>(value))) {
            char up[48];
            std::memcpy(up, text, sizeof up);
            StepUp(up, sizeof up);
            if (ReadsBack(up, value)) {
                std::memcpy(text, up, sizeof text);
                break;
            }
        }
    }
    Digits d;
    const char* p = text;
    if (*p == '-') d.negative = true, ++p;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') d.digits[d.count++] = *p;
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    // A value of zero prints as "0e+00": one digit.
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

template <class F> std::string Format(F value, const Digits& d, FloatStyle style) {
    std::string out;
    if (d.negative) out += '-';
    const bool scientific = style == FloatStyle::General && (d.exponent < -4 || d.exponent >= 6);
    if (scientific) {
        out += d.digits[0];
        if (d.count > 1) out.append(".").append(d.digits + 1, d.count - 1);
        char e[16];
        std::snprintf(e, sizeof e, "e%+03d", d.exponent);
        return out += e;
    }
    if (d.exponent < 0) {
        out.append("0.").append(size_t(-d.exponent - 1), '0').append(d.digits, d.count);
        return out;
    }
    const int whole = d.exponent + 1;
    if (d.count <= whole) {
        // A whole number: its exact digits are as short as the shortest
        // digits padded with zeros, and closer, so to_chars prints them.
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
        return text;
    }
    return out.append(d.digits, whole).append(".").append(d.digits + whole, d.count - whole);
}

}  // namespace

std::string ShortestText(double value, FloatStyle style) { return Format(value, Shortest(value, 17), style); }
std::string ShortestText(float value, FloatStyle style) { return Format(value, Shortest(value, 9), style); }

}  // namespace eng
