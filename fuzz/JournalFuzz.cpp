/*
 * Opens the journal on the fuzz folders and checks that its achievements survive a save.
 * OpenJournal keeps a copy of the settings, which SaveAndReadBack uses to open the journal again,
 * so OpenJournal has to run first. Achievements are compared as plain copies, since the journal is
 * reset in between.
 */
#include "fuzz/JournalFuzz.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/journal/Journal.h"
#include "game/journal/StatTrack.h"

namespace tw_fuzz {
namespace {
std::shared_ptr<tarrowin::JournalSettings> g_settings;

struct Kept {
    int id, value;
    bool secret, completed;
    bool operator==(const Kept&) const = default;
};
// Follows the master list's order, so SaveAndReadBack also traps when the same achievements come
// back in another order.
std::vector<Kept> Snapshot() {
    std::vector<Kept> out;
    for (const tarrowin::AchievementPtr& a : tarrowin::Journal::achievementMaster)
        out.push_back({a->id, a->value, a->secret, a->completed});
    return out;
}
}  // namespace

void CopyShipped(const char* relative) {
    static std::map<std::string, std::string> read;  // once a file: the targets run it every input
    auto it = read.find(relative);
    if (it == read.end()) {
        std::ifstream in(std::filesystem::path(TW_FUZZ_SHIPPED_DATA) / relative, std::ios::binary);
        it = read.emplace(relative, std::string(std::istreambuf_iterator<char>(in), {})).first;
    }
    WriteData(relative, reinterpret_cast<const uint8_t*>(it->second.data()), it->second.size());
}

void OpenJournal(const tarrowin::JournalSettings& settings) {
    // SaveAndReadBack passes *g_settings itself: this assignment frees that object once the copy
    // is made, so settings must not be read below.
    g_settings = std::make_shared<tarrowin::JournalSettings>(settings);
    tarrowin::Journal::ResetForTests();
    tarrowin::AchievementCollection achievements;
    tarrowin::StatTrack::OpenJournal(*g_settings, achievements);
}

void SaveAndReadBack() {
    const std::vector<Kept> before = Snapshot();
    if (!tarrowin::Journal::Save()) __builtin_trap();  // a fresh folder always has room
    OpenJournal(*g_settings);
    if (Snapshot() != before) __builtin_trap();
}

}  // namespace tw_fuzz
