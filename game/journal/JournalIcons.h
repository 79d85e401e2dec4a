#pragma once
// The journal's icons, drawn in code: a round medallion in the game's
// colours with a flat glyph (a pickup, the clock, a coil of snake, a coin,
// a crown ...). Each is drawn once, on first use, and shared. The names are
// resource names as the definition's icon paths give them ("Icons/apple").
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace tarrowin::journalicons {

inline constexpr int kSize = 96;  // pixels a side

// The drawn icon of that name (an icon path is trimmed the way the journal
// trims it first); null when there is none.
eng::TextureRef Get(std::string_view name);
// An icon path as a resource name: every "Assets/Journal/Resources/", then
// every ".png", then every ".jpeg" removed (other extensions stay).
std::string TrimIconPath(std::string_view iconPath);
// Every name that has an icon.
const std::vector<std::string_view>& Names();

}  // namespace tarrowin::journalicons
