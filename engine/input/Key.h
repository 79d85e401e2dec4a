#pragma once
// The keyboard keys the game and its tools can read. A device maps its own
// key codes onto these; keys it cannot map become Key::None and are ignored.
#include <cstdint>

namespace eng {

enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Left, Right, Up, Down,
    Enter, Escape, Space, Backspace, Tab,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

}  // namespace eng
