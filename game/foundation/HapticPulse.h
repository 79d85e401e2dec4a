#pragma once
// The game's vibrations, as the player's setting allows (on unless turned
// off): a tick for a pickup, a thud for a hit. The device's side is the
// engine's Haptics backend.
namespace tarrowin::haptic {

inline constexpr int kPickupMs = 12;
inline constexpr int kHitMs = 70;

// A pulse of `milliseconds` when vibration is on.
void Pulse(int milliseconds);

}  // namespace tarrowin::haptic
