/*
 * Carries two volume settings between the key-value store, the sliders and the audio controller.
 * Waking loads the stored values into the fields, sets the sliders from them and then runs both
 * update methods, which read the sliders back, store the raw positions and pass curved ones to the
 * controller.
 */
#include "game/foundation/VolumeSettings.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/StoredRecords.h"

namespace tarrowin {

// The ends stay at 0 and 1, while the default 0.5 comes out near 0.154.
float CurvedVolume(float setting) { return std::pow(setting, VolumeSettings::kVolumeExponent); }

void VolumeSettings::Awake() {
    LoadStored();
    if (audioSlider && sfxSlider) {
        // Has to precede the updates: they read the sliders back, and would store their old
        // positions over the loaded settings.
        UpdateAudioGUI();
        UpdateAudioVolumes();
        UpdateSfxVolumes();
    }
}

void VolumeSettings::RemapReferences(const eng::CloneMap& map) {
    audioSlider = map.Map(audioSlider);
    sfxSlider = map.Map(sfxSlider);
}

void VolumeSettings::LoadStored() {
    eng::KeyValueStore& store = eng::KeyValueStore::Current();
    if (store.HasKey(StoredRecords::AUDIO_VOLUME)) audioVolume = StoredRecords::AudioVolume();
    if (store.HasKey(StoredRecords::SFX_VOLUME)) sfxVolume = StoredRecords::SfxVolume();
}

void VolumeSettings::UpdateAudioGUI() {
    if (eng::UISlider* s = sfxSlider.Get()) s->SetNormalizedValue(sfxVolume);
    if (eng::UISlider* s = audioSlider.Get()) s->SetNormalizedValue(audioVolume);
}

void VolumeSettings::UpdateAudioVolumes() {
    if (eng::UISlider* s = audioSlider.Get()) audioVolume = s->NormalizedValue();
    StoredRecords::SetAudioVolume(audioVolume);
    if (AudioController* audio = AudioController::Instance.Get()) audio->SetBackgroundMusicVolume(CurvedVolume(audioVolume));
}

void VolumeSettings::UpdateSfxVolumes() {
    if (eng::UISlider* s = sfxSlider.Get()) sfxVolume = s->NormalizedValue();
    StoredRecords::SetSfxVolume(sfxVolume);
    if (AudioController* audio = AudioController::Instance.Get()) audio->SetSoundEffectsVolume(CurvedVolume(sfxVolume));
}

}  // namespace tarrowin
