/*
 * Joins the credits list of a JSON resource into one text with a newline between entries, and
 * passes on the configured share link. Credits keeps its first result for the life of the program,
 * while LoadCredits reads the resource at each call. Entries that can't be used are skipped, and
 * the built-in credits step in when none is kept.
 */
#include "game/scenes/MenuTexts.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/storage/Json.h"
#include "engine/storage/Resources.h"
#include "game/services/ServicesConfig.h"

namespace tarrowin::MenuTexts {
namespace {

constexpr const char* kResource = "texts/menu";
// Ten times what the shipped credits hold: the credits screen fits its text
// by measuring it at every size, so a text without end would stall the menu.
constexpr size_t kMaxCreditLines = 80;
constexpr size_t kMaxCreditBytes = 8000;

const std::string kBuiltInCredits =
    "Tarrowin\nEvery model, picture, sound and tune in the game is made by its own code.\n\n"
    "Font: DejaVu Sans Bold. Copyright (c) 2003 by Bitstream, Inc. DejaVu changes are in the public domain.";

}  // namespace

std::string LoadCredits() {
    const std::optional<std::filesystem::path> path = eng::Resources::Find(kResource);
    const std::string file = path ? path->string() : std::string(kResource);
    std::optional<nlohmann::json> json = eng::LoadJsonResource(kResource);
    if (!json || !json->is_object()) {
        eng::Log::Error("The menu texts ", file, " could not be read; the built-in texts are shown.");
        return kBuiltInCredits;
    }
    for (const auto& [key, value] : json->items())
        if (key != "credits") eng::Log::Warning("The menu texts ", file, " have an unknown key \"", key, "\"; it is left out.");
    auto it = json->find("credits");
    // A resource without the key falls back with no log entry, unlike a key of the wrong kind or
    // an empty list.
    if (it == json->end()) return kBuiltInCredits;
    if (!it->is_array() || it->empty()) {
        eng::Log::Error("The menu texts ", file, " have \"credits\" that are not a list of lines; the built-in credits are shown.");
        return kBuiltInCredits;
    }
    std::string all;
    size_t lines = 0;
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& line = (*it)[i];
        if (!line.is_string()) {
            eng::Log::Warning("The menu texts ", file, " have a \"credits\" line ", i + 1, " that is not a text; it is left out.");
            continue;
        }
        const std::string& text = line.get_ref<const std::string&>();
        // The 1 is the joining newline, counted for the first line too, so that line can hold at
        // most 7999 bytes. Skipped entries don't count towards the 80.
        if (lines == kMaxCreditLines || all.size() + text.size() + 1 > kMaxCreditBytes) {
            eng::Log::Warning("The menu texts ", file, " have \"credits\" beyond ", kMaxCreditLines, " lines or ",
                              kMaxCreditBytes, " bytes; the rest from line ", i + 1, " is left out.");
            break;
        }
        if (lines++) all += '\n';
        all += text;
    }
    // Tests the count, not the text: a list of one empty string gives an empty text.
    return lines ? all : kBuiltInCredits;
}

// The share message's link is one of the game's configured links.
std::string StoreLink() { return ServicesConfig::Get().shareLink; }
std::string Credits() {
    static const std::string credits = LoadCredits();
    return credits;
}

}  // namespace tarrowin::MenuTexts
