// The journal's settings, data/journal/JournalSettings.json: any bytes give
// settings whose colours are colours and whose save file stays inside the
// data folder, and the journal opens and saves with them.
#include <cmath>
#include <filesystem>

#include "engine/storage/DataFolder.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/JournalFuzz.h"
#include "game/journal/Journal.h"

namespace {
bool InRange(const eng::Color& c) {
    for (int i = 0; i < 4; ++i)
        if (!(c[i] >= 0 && c[i] <= 1)) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::ClearSaveFolder();
    tw_fuzz::CopyShipped("JSON/Achievements.json");
    tw_fuzz::WriteData("journal/JournalSettings.json", data, size);
    const auto s = tarrowin::JournalSettings::Load();
    for (const eng::Color* c : {&s->baseColor, &s->accentColor, &s->progressBarColor, &s->progressBarCompleteColor,
                                &s->progressBarBackgroundColor, &s->exitButtonColor, &s->valueBackgroundColor,
                                &s->altRowShading, &s->progressBarSecretiveColor, &s->secretValueBackgroundColor})
        if (!InRange(*c)) __builtin_trap();
    if (int(s->secretTextAlignment) < 0 || int(s->secretTextAlignment) > 8) __builtin_trap();
    // The save goes to the data folder or below it, nowhere else (checked
    // before the journal opens: a broken save there would be moved aside).
    const std::filesystem::path folder = std::filesystem::weakly_canonical(eng::DataFolder::Get());
    const std::filesystem::path save = std::filesystem::weakly_canonical(
        eng::DataFolder::Get().string() + s->saveDataPath + s->saveFileName + ".json");
    const std::filesystem::path rel = save.lexically_relative(folder);
    if (rel.empty() || *rel.begin() == ".." || rel == "." || save.filename() != s->saveFileName + ".json")
        __builtin_trap();
    tw_fuzz::OpenJournal(*s);
    tw_fuzz::SaveAndReadBack();
    return 0;
}
