#pragma once
// The designer data behind the world's content, read from data/world/:
//
//   palettes.json  {"grounds": [{"name", "tag", "top", "topAlt", "lip", "soil",
//                   "soilAlt", "rock", "raisedTop", "ramp"}, ...],
//                   "waters": [{"name", "shallow", "deep", "bed", "bedAlt",
//                   "opacity"}, ...]}
//                  "looks": [{"name", "grounds": [{"ground", "tint", "amount"}],
//                   "waterTint", "waterAmount", "sky", "fog", "fogStart",
//                   "sun", "skyAmbient", "groundAmbient", "trail"}, ...]}
//                  one ground bundle per "grounds" entry, one water block per
//                  "waters" entry, in file order (the first is the scene's
//                  default). Colours are "#RRGGBB" or [r, g, b] in 0..1; a
//                  ground's "tag" is the surface the snake feels ("Sand",
//                  "Snow", "Ice", or "" for plain ground), its "flora" the
//                  tree, prop and mountain sets that may stand on it.
//                  A look is a level's world (levelN.json names it): each
//                  ground and the water moved "amount" (0..1) toward a tint,
//                  the sky, the fog's colour (the sky's when left out, which
//                  hides the world's edge) and where it starts (a share of
//                  its end), the sun, the ambient light and the snake's
//                  trail ("#RRGGBBAA": a see-through shade pressed into
//                  the ground, so it reads as a track on every ground).
//   content.json   {"poolSizes": {"<BlockType name>": int, ...},
//                   "pickups": [{"name", "timeAdd", "weight"}, ...]}
//                  a pickup's weight is how many times it is listed in the
//                  session's pickups, i.e. its share of the per-level draw;
//                  weight 0 leaves it out.
//   chunks.json    {"chunkTemplates": [{"name": "Classic", <ChunkGenerator
//                   tuning field>: value, ...}, ...]}
//                  numbers, bools, and [x, y] / [x, y, z, w] for ranges.
//
// Whatever a file leaves out keeps the built-in value. An unknown field or a
// value of the wrong kind is a warning naming the file and the field (the
// default stays); a missing or broken file is an error line naming it, and
// the built-in content is used.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/MathTypes.h"
#include "game/world/BlockType.h"

namespace eng {
class Node;
class SceneGraph;
}  // namespace eng

namespace tarrowin {
class ChunkGenerator;
}

namespace tarrowin::content {

struct GroundPalette {
    std::string name;
    std::string tag;  // "" for plain ground
    eng::Color top, topAlt, lip, soil, soilAlt, rock, raisedTop, ramp;
    std::vector<std::string> flora;  // bundle and mountain names; empty: anything
};

struct WaterPalette {
    std::string name;
    eng::Color shallow, deep, bed, bedAlt;
    float opacity = 0.7f;
};

struct GroundTint {
    std::string ground;  // a ground palette's name
    eng::Color tint{1, 1, 1, 1};
    float amount = 0;
};

struct WorldLook {
    std::string name = "Classic";
    std::vector<GroundTint> grounds;
    eng::Color waterTint{1, 1, 1, 1};
    float waterAmount = 0;
    eng::Color sky{0.56f, 0.77f, 0.91f, 1};
    eng::Color fog{0, 0, 0, 0};  // alpha 0: the sky's colour
    float fogStart = 0.6f;       // of the fog's end
    eng::Color sun{1.0f, 0.96f, 0.88f, 1};
    eng::Color skyAmbient{0.52f, 0.58f, 0.68f, 1};
    eng::Color groundAmbient{0.30f, 0.27f, 0.24f, 1};
    eng::Color trail{0.16f, 0.12f, 0.08f, 0.6f};  // at the head; it fades out behind
};

struct Palettes {
    std::vector<GroundPalette> grounds;
    std::vector<WaterPalette> waters;
    std::vector<WorldLook> looks;  // never empty once loaded
};

// The look of that name; an unknown or empty name gives the first (a
// warning names it unless it was empty).
const WorldLook& FindLook(const Palettes& palettes, std::string_view name);
// A palette moved toward the look's tint (names unchanged).
GroundPalette Tinted(const GroundPalette& ground, const WorldLook& look);
WaterPalette Tinted(const WaterPalette& water, const WorldLook& look);

struct PickupSettings {
    std::string name;  // a pickup model: "Gem", "GoldenApple", "Star"
    float timeAdd = 5;
    int weight = 1;
};

struct ContentSettings {
    std::array<int, kBlockTypeCount> poolSize{};
    std::vector<PickupSettings> pickups;
};

struct ChunkTemplateEntry {
    std::string name;
    eng::Node* node = nullptr;  // a template carrying a ChunkGenerator
};

inline constexpr std::string_view kPalettesResource = "world/palettes";
inline constexpr std::string_view kContentResource = "world/content";
inline constexpr std::string_view kChunksResource = "world/chunks";

Palettes DefaultPalettes();
Palettes LoadPalettes();

ContentSettings DefaultContentSettings();
ContentSettings LoadContentSettings();

// Applies one chunk template's fields; `file` and `name` only word the
// warnings.
void ApplyChunkTuning(const nlohmann::json& entry, ChunkGenerator& tuning, std::string_view file,
                      std::string_view name);
// One template node per entry of chunks.json (only "Classic", with the
// constructor's values, when the file is missing, broken or lists none).
std::vector<ChunkTemplateEntry> LoadChunkTemplates(eng::SceneGraph& graph);

}  // namespace tarrowin::content
