/*
 * Prints the journal as a table or as JSON for the command line. It parses the arguments, points
 * the data folder at the chosen directory, opens the journal and then reads the shared
 * Journal::achievementMaster list, which is filled only once opening has succeeded. Both forms use
 * the same helpers for progress, counters and hidden titles, so they agree on what is shown.
 * Problems with the command line are settled before any file is read.
 */
#include "app/JournalTool.h"

#include <algorithm>
#include <ostream>

#include <nlohmann/json.hpp>

#include "game/journal/JournalFeed.h"

#include "engine/core/Text.h"
#include "engine/storage/DataFolder.h"
#include "game/journal/AchievementUIElement.h"
#include "game/journal/Journal.h"
#include "game/journal/JournalSettings.h"
#include "game/journal/StatTrack.h"

namespace tarrowin::app {
namespace {

// The progress as the journal's row shows it.
bool Counter(const Achievement& a) { return a.neededValue == JournalFeed::kUnbounded; }

// Three forms: a counter shows its bare value, a percentage achievement the same text as the
// journal's own row, and the rest value over need, such as "3/10".
std::string Progress(const Achievement& a) {
    if (Counter(a)) return eng::ToText(a.value);
    if (a.displayAsPercentage) return AchievementUIElement::PercentageText(AchievementUIElement::Percentage(a));
    return eng::Str(a.value, "/", a.neededValue);
}

// Completing a secret achievement reveals its title; its `secret` flag stays set, so it is still
// listed as secret.
bool Hidden(const Achievement& a) { return a.secret && !a.completed; }

// Pads on the right and never cuts: "id" at width 5 gains three spaces, while a text of 5 or more
// comes back unchanged.
std::string Pad(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

std::string JournalToolUsage() {
    return "usage: tarrowin journal [--data-dir DIR] [--json]\n"
           "  every achievement with its progress, need, completion and secrecy, read from\n"
           "  the journal's save file in DIR (default: the game's data folder)\n";
}

int RunJournalTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::string dataDir;
    // Arguments are taken in order and the first decisive one wins: help ends the tool with 0 even
    // if something wrong follows. A --data-dir with no value after it fails the length test and is
    // reported as unexpected.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") json = true;
        else if (args[i] == "--data-dir" && i + 1 < args.size()) dataDir = args[++i];
        else if (args[i] == "--help" || args[i] == "-h") {
            out << JournalToolUsage();
            return 0;
        } else {
            err << "tarrowin journal: unexpected '" << args[i] << "'\n" << JournalToolUsage();
            return 2;
        }
    }
    // Must come before the journal is opened, since the save file is looked for in the data
    // folder.
    if (!dataDir.empty()) eng::DataFolder::Set(dataDir);
    const JournalSettingsPtr settings = JournalSettings::Load();
    AchievementCollection collection;
    if (!StatTrack::OpenJournal(*settings, collection, false)) return 1;

    const bool saved = Journal::SaveExists();
    int score = 0, completed = 0;
    for (const AchievementPtr& a : Journal::achievementMaster)
        if (a->completed) score += a->points, ++completed;
    // Counters (needs no play reaches) are progress to show, not achievements to complete.
    const int total = int(std::count_if(Journal::achievementMaster.begin(), Journal::achievementMaster.end(),
                                        [](const AchievementPtr& a) { return !Counter(*a); }));

    if (json) {
        // Only the title is masked for a hidden entry; id, value, need and points are written as
        // they are.
        nlohmann::json list = nlohmann::json::array();
        for (const AchievementPtr& a : Journal::achievementMaster)
            list.push_back({{"id", a->id},
                            {"title", Hidden(*a) ? settings->hiddenAchievementTitle : a->title},
                            {"value", a->value},
                            {"neededValue", a->neededValue},
                            {"progress", Progress(*a)},
                            {"completed", a->completed},
                            {"secret", a->secret},
                            {"points", a->points},
                            {"counter", Counter(*a)}});
        const nlohmann::json doc{{"saveFile", Journal::SaveFile()},
                                 {"saved", saved},
                                 {"score", score},
                                 {"completed", completed},
                                 {"total", total},
                                 {"achievements", std::move(list)}};
        // The `replace` handler writes the replacement character for bytes that are not valid
        // UTF-8. With the default handler, dump would throw on such a title.
        out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return 0;
    }
    out << "Journal " << Journal::SaveFile() << (saved ? "" : " (not saved yet: the definition's values)") << "\n";
    out << completed << " of " << total << " completed, " << score << " " << settings->achievementPointValueName
        << "\n\n";
    // Starts at 5, the length of the "title" heading, and grows to the longest title actually
    // shown, so a hidden entry counts with its substitute. A longest title of 18 gives a column of
    // 20.
    size_t titleWidth = 5;
    for (const AchievementPtr& a : Journal::achievementMaster)
        titleWidth = std::max(titleWidth, (Hidden(*a) ? settings->hiddenAchievementTitle : a->title).size());
    out << Pad("id", 5) << Pad("title", titleWidth + 2) << Pad("progress", 12) << Pad("need", 8) << Pad("done", 6)
        << "secret\n";
    // A counter has no need to show, so its column holds a dash rather than the unbounded marker
    // value.
    for (const AchievementPtr& a : Journal::achievementMaster)
        out << Pad(eng::ToText(a->id), 5) << Pad(Hidden(*a) ? settings->hiddenAchievementTitle : a->title, titleWidth + 2)
            << Pad(Progress(*a), 12) << Pad(Counter(*a) ? "-" : eng::ToText(a->neededValue), 8) << Pad(a->completed ? "yes" : "no", 6)
            << (a->secret ? "yes" : "no") << "\n";
    return 0;
}

}  // namespace tarrowin::app
