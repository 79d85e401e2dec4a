#pragma once
// The designer data behind the world's content, read from data/world/:
//
//   palettes.json  {"grounds": [{"name", "tag", "top", "topAlt", "lip", "soil",
//                   "soilAlt", "rock", "raisedTop", "ramp"}, ...],
//                   "waters": [{"name", "shallow", "deep", "bed", "bedAlt",
//                   "opacity"}, ...]}
//                  one ground bundle per "grounds" entry, one water block per
//                  "waters" entry, in file order (the first is the scene's
//                  default). Colours are "#RRGGBB" or [r, g, b] in 0..1; a
//                  ground's "tag" is the surface the snake feels ("Sand",
//                  "Snow", "Ice", or "" for plain ground).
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
};

struct WaterPalette {
    std::string name;
    eng::Color shallow, deep, bed, bedAlt;
    float opacity = 0.7f;
};

struct Palettes {
    std::vector<GroundPalette> grounds;
    std::vector<WaterPalette> waters;
};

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
