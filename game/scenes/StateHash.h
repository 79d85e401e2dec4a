#pragma once
// A fingerprint of the game's state for determinism checks: the snake's
// pieces, the clock, the streamer's place and standing chunks, every pool's
// counts and the random source. The same seed and input give the same
// fingerprints frame for frame, on every build.
#include <cstdint>
#include <string>

namespace tarrowin {

// FNV-1a over the state of the live level (0 pieces of what is absent).
uint64_t StateHash();
// The same without the launch's clocks (frame count, game time): equal for two
// runs that play alike however long the way into each took.
uint64_t RunStateHash();
// Ticks between two fingerprints of a run.
inline constexpr long kStateHashInterval = 600;
// 16 hex digits.
std::string HashText(uint64_t hash);

}  // namespace tarrowin
