// What the browser page reports, in the engine's terms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/web/PageTranslation.h"

namespace {

using eng::Key;
using eng::platform::KeyFromDomCode;

// KeyFromDomCode takes the browser's KeyboardEvent.code, which names a key's place on the keyboard
// and not the letter it types. The whole string has to match: "F1x" and "KeyAB" begin like valid
// codes and still give None.
TEST(PageTranslation, KeyCodesAreThePhysicalKeys) {
    const struct {
        const char* code;
        Key key;
    } cases[] = {
        {"KeyA", Key::A},           {"KeyZ", Key::Z},          {"KeyW", Key::W},
        {"Digit0", Key::Digit0},    {"Digit9", Key::Digit9},   {"F1", Key::F1},
        {"F9", Key::F9},            {"F10", Key::F10},         {"F12", Key::F12},
        {"ArrowLeft", Key::Left},   {"ArrowDown", Key::Down},  {"Enter", Key::Enter},
        {"NumpadEnter", Key::Enter}, {"Escape", Key::Escape},  {"Space", Key::Space},
        {"ShiftRight", Key::RightShift},
        // Not the game's, or not a key code at all.
        {"F13", Key::None},         {"F0", Key::None},         {"F1x", Key::None},
        {"Keya", Key::None},        {"KeyAB", Key::None},      {"Digit", Key::None},
        {"Numpad5", Key::None},     {"", Key::None},           {"a", Key::None},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyFromDomCode(c.code), c.key) << '"' << c.code << '"';
}

// DrawingRatio caps the ratio at 3 and turns zero, negative or non-finite values into 1.
// FramebufferFor multiplies and rounds to the nearest pixel: 393 * 2.75 = 1080.75 gives 1081, and
// 727 * 2.75 = 1999.25 gives 1999.
TEST(PageTranslation, CanvasSizeInDevicePixels) {
    using eng::platform::DrawingRatio;
    using eng::platform::FramebufferFor;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(DrawingRatio(2.75), 2.75);
    EXPECT_EQ(DrawingRatio(4.0), 3.0);
    for (double broken : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) EXPECT_EQ(DrawingRatio(broken), 1.0);

    // A Pixel 5 in portrait, then turned; a canvas not laid out yet; absurd sizes.
    EXPECT_EQ(FramebufferFor(393, 727, 2.75), eng::Vec2(1081, 1999));
    EXPECT_EQ(FramebufferFor(727, 393, 2.75), eng::Vec2(1999, 1081));
    EXPECT_EQ(FramebufferFor(0, 0, 2), eng::Vec2(1, 1));
    // Each side is limited on its own to 1 through 8192, so a NaN width does not spoil the height.
    EXPECT_EQ(FramebufferFor(nan, 1e9, 1), eng::Vec2(1, 8192));
}

}  // namespace
