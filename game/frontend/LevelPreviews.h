#pragma once
// Each level's preview picture for the carousel, rendered by the game from
// the level's own world: a stretch of terrain cut from the level's first
// chunk template, classified cell by cell as a run builds it and drawn from
// above with its water, slopes, trees, gems and enemies. Made once per
// launch, at a fixed noise offset per level so a level always shows the same
// place.
#include "engine/render/Texture.h"

namespace tarrowin {

inline constexpr int kPreviewWidth = 240;
inline constexpr int kPreviewHeight = 180;

eng::TextureRef LevelPreview(int levelIndex);
// Renders it anew (no cache): for the benchmark.
eng::TextureRef RenderLevelPreview(int levelIndex);

}  // namespace tarrowin
