/*
 * Prints what the local games service stores for one player, as aligned text or as a single JSON
 * object. RunServicesTool reads its arguments, builds the service from a file path, a player name
 * and the configured boards, and then hands it to one of two printers. Help and bad arguments
 * return before the service is created.
 */
#include "app/ServicesTool.h"

#include <algorithm>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/Text.h"
#include "engine/services/LocalGamesService.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Json.h"
#include "game/services/ServicesConfig.h"

namespace tarrowin::app {
namespace {

using nlohmann::json;

std::string Usage(const std::string& command) {
    return "Usage: tarrowin " + command + " [--data-dir DIR] [--player NAME] [--json]\n";
}

// Pads on the right and never cuts, so text longer than width pushes the later columns along.
// Width counts bytes.
std::string Pad(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

void PrintBoards(const eng::services::LocalGamesService& games, bool asJson, std::ostream& out) {
    const auto boards = games.Boards();
    if (asJson) {
        // Starts as an explicit array so that an empty result is written as [] and not null.
        // Within an entry, a missing best or date and a rank of 0 or less become null, so a script
        // need not know the "-" of the text table.
        json list = json::array();
        for (const auto& b : boards)
            list.push_back({{"id", b.id},
                            {"name", b.displayName},
                            {"best", b.best ? json(*b.best) : json(nullptr)},
                            {"rank", b.rank > 0 ? json(b.rank) : json(nullptr)},
                            {"players", b.players},
                            {"date", b.date.empty() ? json(nullptr) : json(b.date)}});
        out << eng::DumpJson(json{{"player", games.GetSettings().player}, {"boards", list}}, -1) << "\n";
        return;
    }
    // The starting width of 5 is the length of the heading "Board", so headings fit even when the
    // entries are shorter.
    size_t idWidth = 5, nameWidth = 5;
    for (const auto& b : boards) {
        idWidth = std::max(idWidth, b.id.size());
        nameWidth = std::max(nameWidth, b.displayName.size());
    }
    out << Pad("Board", idWidth) << "  " << Pad("Name", nameWidth) << "  " << Pad("Best (ms)", 10) << "  "
        << Pad("Rank", 9) << "  Date\n";
    for (const auto& b : boards)
        out << Pad(b.id, idWidth) << "  " << Pad(b.displayName, nameWidth) << "  "
            << Pad(b.best ? eng::ToText(*b.best) : "-", 10) << "  "
            << Pad(b.rank > 0 ? eng::Str(b.rank, " of ", b.players) : "-", 9) << "  " << (b.date.empty() ? "-" : b.date)
            << "\n";
}

void PrintAchievements(const eng::services::LocalGamesService& games, bool asJson, std::ostream& out) {
    const auto achievements = games.Achievements();
    if (asJson) {
        json list = json::array();
        for (const auto& a : achievements)
            list.push_back({{"id", a.id}, {"percent", a.percent}, {"steps", a.steps}, {"unlocked", a.unlocked}});
        out << eng::DumpJson(json{{"player", games.GetSettings().player}, {"achievements", list}}, -1) << "\n";
        return;
    }
    // Applies to text output only; with --json the same case has already produced an empty list.
    if (achievements.empty()) {
        out << "No service achievements yet.\n";
        return;
    }
    for (const auto& a : achievements)
        out << a.id << "  " << (a.unlocked ? std::string("unlocked") : eng::Str(eng::ToText(a.percent), "%")) << "  "
            << a.steps << " steps\n";
}

}  // namespace

int RunServicesTool(const std::string& command, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
    // The default player matches the one in Options; if they differed, the tool would show another
    // profile than the game uses by default.
    std::string dataDir, player = "Local Player";
    bool asJson = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << Usage(command);
            return 0;
        }
        if (a == "--json") {
            // The value must exist and not be empty; otherwise control falls to the last branch,
            // which words its message by option. The conditional picks the string to assign, and
            // ++i skips the value.
            asJson = true;
        } else if ((a == "--data-dir" || a == "--player") && i + 1 < args.size() && !args[i + 1].empty()) {
            (a == "--data-dir" ? dataDir : player) = args[++i];
        } else {
            err << "tarrowin " << command << ": " << (a == "--data-dir" || a == "--player" ? a + " needs a value" : "unknown option '" + a + "'") << ".\n"
                << Usage(command);
            return 2;
        }
    }
    eng::services::LocalGamesService::Settings settings;
    // Without --data-dir the file is looked up in the default data folder.
    settings.file = (dataDir.empty() ? eng::DataFolder::Get() : std::filesystem::path(dataDir)) /
                    eng::services::LocalGamesService::kFileName;
    settings.player = player;
    settings.boards = ServicesConfig::Get().Boards();
    const eng::services::LocalGamesService games(std::move(settings));
    // Anything but "boards" prints achievements, so the caller must pass one of the two commands.
    if (command == "boards") PrintBoards(games, asJson, out);
    else PrintAchievements(games, asJson, out);
    return 0;
}

}  // namespace tarrowin::app
