#include "game/scenes/MenuTexts.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/storage/Json.h"

namespace tarrowin::MenuTexts {
namespace {

constexpr const char* kResource = "texts/menu";

struct Texts {
    std::string storeLink = "https://tarrowin.game/play";
    std::string credits =
        "Tarrowin\nEvery model, picture, sound and tune in the game is made by its own code.\n\n"
        "Font: DejaVu Sans Bold. Copyright (c) 2003 by Bitstream, Inc. DejaVu changes are in the public domain.";
};

const Texts& Get() {
    static const Texts texts = [] {
        Texts t;
        std::optional<nlohmann::json> json = eng::LoadJsonResource(kResource);
        if (!json || !json->is_object()) {
            eng::Log::Error("The menu texts '", kResource, "' could not be read; the built-in texts are shown.");
            return t;
        }
        if (auto it = json->find("storeLink"); it != json->end()) {
            if (it->is_string()) t.storeLink = it->get<std::string>();
            else eng::Log::Error("The menu texts '", kResource, "' have a storeLink that is not a text; it is left out.");
        }
        if (auto it = json->find("credits"); it != json->end()) {
            if (!it->is_array()) {
                eng::Log::Error("The menu texts '", kResource, "' have credits that are not a list of lines.");
            } else {
                std::string all;
                for (size_t i = 0; i < it->size(); ++i) {
                    if (!(*it)[i].is_string()) continue;
                    if (i) all += "\n";
                    all += (*it)[i].get<std::string>();
                }
                t.credits = all;
            }
        }
        return t;
    }();
    return texts;
}

}  // namespace

std::string StoreLink() { return Get().storeLink; }
std::string Credits() { return Get().credits; }

}  // namespace tarrowin::MenuTexts
