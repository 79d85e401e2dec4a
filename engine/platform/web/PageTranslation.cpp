/*
 * Translates browser key codes into engine keys and canvas measurements into drawing sizes. The
 * functions keep no state and answer odd input with a fallback: Key::None, a ratio of 1 or a side
 * of 1 pixel.
 */
#include "engine/platform/web/PageTranslation.h"

#include <cmath>

namespace eng::platform {
namespace {

Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

struct Named {
    std::string_view code;
    Key key;
};
constexpr Named kNamed[] = {
    {"ArrowLeft", Key::Left},        {"ArrowRight", Key::Right},      {"ArrowUp", Key::Up},
    {"ArrowDown", Key::Down},        {"Enter", Key::Enter},           {"NumpadEnter", Key::Enter},
    {"Escape", Key::Escape},         {"Space", Key::Space},           {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},               {"ShiftLeft", Key::LeftShift},   {"ShiftRight", Key::RightShift},
    {"ControlLeft", Key::LeftCtrl},  {"ControlRight", Key::RightCtrl}, {"AltLeft", Key::LeftAlt},
    {"AltRight", Key::RightAlt},
};

}  // namespace

Key KeyFromDomCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return Offset(Key::A, code[3] - 'A');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return Offset(Key::Digit0, code[5] - '0');
    // "F12" gives 1 * 10 + 2 = 12 and so Key::F1 plus 11. "F13" is out of range, and a third
    // character that is not a digit makes n 0; both end as Key::None.
    if ((code.size() == 2 || code.size() == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        const int n = code.size() == 2 ? code[1] - '0' : (code[2] >= '0' && code[2] <= '9' ? (code[1] - '0') * 10 + (code[2] - '0') : 0);
        if (n >= 1 && n <= 12) return Offset(Key::F1, n - 1);
        return Key::None;
    }
    for (const Named& n : kNamed)
        if (n.code == code) return n.key;
    return Key::None;
}

double DrawingRatio(double devicePixelRatio) {
    if (!std::isfinite(devicePixelRatio) || devicePixelRatio <= 0) return 1.0;
    return devicePixelRatio > 3.0 ? 3.0 : devicePixelRatio;
}

// Rounds first and clamps after, so a side of 0.3 pixels becomes 0 and then 1. At ratio 2, 5000
// CSS pixels would be 10000 and are cut to 8192. Each side is clamped alone, so the cut can change
// the proportions.
Vec2 FramebufferFor(double cssWidth, double cssHeight, double ratio) {
    auto side = [&](double css) {
        const double px = std::round((std::isfinite(css) ? css : 0.0) * ratio);
        return static_cast<float>(px < 1.0 ? 1.0 : (px > 8192.0 ? 8192.0 : px));
    };
    return Vec2(side(cssWidth), side(cssHeight));
}

}  // namespace eng::platform
