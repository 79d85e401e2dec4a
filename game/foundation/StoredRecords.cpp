/*
 * Guards the game against unusable stored values: readers of bounded settings check what comes
 * back and give the default when it is out of range. No value is cached here, so a reader asks the
 * store again on every call. Purchases, new best times and a wipe request a save themselves, while
 * the other setters leave that to the store or to a later SaveNow(). Purchases and the tutorial
 * mark are read by the presence of their key, not by its value.
 */
#include "game/foundation/StoredRecords.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "engine/storage/KeyValueStore.h"

namespace tarrowin {
namespace {

eng::KeyValueStore& Store() { return eng::KeyValueStore::Current(); }

std::string Join(std::string_view prefix, std::string_view name) {
    std::string key(prefix);
    key += name;
    return key;
}

// A slider position that is not a number between 0 and 1 reads as absent.
float Volume(std::string_view key) {
    const float v = Store().GetFloat(key, StoredRecords::DEFAULT_VOLUME);
    // NaN fails both comparisons and so gives the default too. An out-of-range value is not pulled
    // to the nearest bound: a stored 1.2 reads as 0.5, not 1.
    return v >= 0.0f && v <= 1.0f ? v : StoredRecords::DEFAULT_VOLUME;
}

}  // namespace

float StoredRecords::AudioVolume() { return Volume(AUDIO_VOLUME); }
void StoredRecords::SetAudioVolume(float volume) { Store().SetFloat(AUDIO_VOLUME, volume); }
float StoredRecords::SfxVolume() { return Volume(SFX_VOLUME); }
void StoredRecords::SetSfxVolume(float volume) { Store().SetFloat(SFX_VOLUME, volume); }

int32_t StoredRecords::Controls() { return Store().GetInt(CONTROLS, CONTROLS_JOYSTICK); }
void StoredRecords::SetControls(int32_t scheme) { Store().SetInt(CONTROLS, scheme); }

bool StoredRecords::Flag(std::string_view key, bool defaultValue) {
    const int32_t v = Store().GetInt(key, defaultValue ? 1 : 0);
    return v == 0 || v == 1 ? v == 1 : defaultValue;
}
void StoredRecords::SetFlag(std::string_view key, bool on) { Store().SetInt(key, on ? 1 : 0); }

StoredRecords::StickSide StoredRecords::StickPlace() {
    const int32_t v = Store().GetInt(STICK_SIDE, 0);
    // The range check must come before the cast and match the enum; a fourth side would read as
    // Centre until the 2 is raised.
    return v >= 0 && v <= 2 ? static_cast<StickSide>(v) : StickSide::Centre;
}
void StoredRecords::SetStickPlace(StickSide side) { Store().SetInt(STICK_SIDE, static_cast<int32_t>(side)); }

float StoredRecords::StickDeadZone() {
    const float v = Store().GetFloat(STICK_DEAD_ZONE, DEFAULT_DEAD_ZONE);
    return v >= 0.0f && v <= MAX_DEAD_ZONE ? v : DEFAULT_DEAD_ZONE;
}
void StoredRecords::SetStickDeadZone(float zone) {
    // The finite test has to come first, because std::clamp passes NaN through. So 0.7 is stored
    // as 0.5, but infinity as 0.1.
    Store().SetFloat(STICK_DEAD_ZONE, std::clamp(std::isfinite(zone) ? zone : DEFAULT_DEAD_ZONE, 0.0f, MAX_DEAD_ZONE));
}

int32_t StoredRecords::Currency() { return Store().GetInt(SNAKE_CURRENCY, DEFAULT_CURRENCY); }
void StoredRecords::SetCurrency(int32_t balance) { Store().SetInt(SNAKE_CURRENCY, balance); }

std::string StoredRecords::EquippedName(std::string_view key, std::string_view defaultName) {
    if (!Store().HasKey(key)) return std::string(defaultName);
    std::string name = Store().GetString(key);
    return eng::IsBlank(name) ? std::string(defaultName) : name;
}

void StoredRecords::SetEquippedName(std::string_view key, std::string_view uniqueName) {
    Store().SetString(key, uniqueName);
}

bool StoredRecords::IsBought(std::string_view uniqueName) { return Store().HasKey(Join(STORE_PREFIX, uniqueName)); }
void StoredRecords::MarkBought(std::string_view uniqueName) {
    Store().SetInt(Join(STORE_PREFIX, uniqueName), 1);
    Store().SaveNow();
}

std::optional<float> StoredRecords::BestTime(std::string_view sceneName) {
    if (!Store().HasKey(sceneName)) return std::nullopt;
    // With NAN as the fallback, a read that yields no number is caught by the next check instead
    // of passing for a time of zero.
    const float best = Store().GetFloat(sceneName, NAN);
    if (!std::isfinite(best)) return std::nullopt;
    return best;
}

bool StoredRecords::RecordBestTime(std::string_view sceneName, float seconds) {
    if (!std::isfinite(seconds)) return false;
    std::optional<float> best = BestTime(sceneName);
    // Longer is better, and a tie writes nothing: against a record of 40, both 35 and 40 return
    // false and 42 is stored. An unusable old record arrives here as nullopt, so any finite time
    // replaces it.
    if (best && !(*best < seconds)) return false;
    Store().SetFloat(sceneName, seconds);
    Store().SaveNow();
    return true;
}

std::optional<float> StoredRecords::LevelRecord(int levelNumber) {
    // Level 3 reads the key "level3", so it finds a time that RecordBestTime stored under exactly
    // that scene name.
    return BestTime(Join(LEVEL_PREFIX, eng::ToText(levelNumber)));
}

bool StoredRecords::TutorialSkipped() { return Store().HasKey(TUTORIAL_SKIPPED); }
// The 0 does not mean false: TutorialSkipped() tests only that the key exists, so reading the
// value instead would undo the mark.
void StoredRecords::MarkTutorialSkipped() { Store().SetInt(TUTORIAL_SKIPPED, 0); }

void StoredRecords::SaveNow() { Store().SaveNow(); }

void StoredRecords::WipeAll() {
    Store().DeleteAll();
    Store().SaveNow();
}

}  // namespace tarrowin
