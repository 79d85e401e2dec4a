#pragma once
// The two user volumes, music and effects, held as raw slider positions in
// [0, 1], stored under "audioVolume" and "sfxVolume", and applied to the
// audio controller through a power curve. The menu controller carries one of
// these beside it (its sliders set through AddComponentWith), and the
// pre-run countdown calls UpdateAudioVolumes on the one in the level scene.
// Wiring the sliders' change notifications is left to the settings screen.
#include "engine/render/UISlider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

// The playback volume of a setting: setting ^ 2.7 in single precision.
float CurvedVolume(float setting);

class VolumeSettings : public eng::ComponentOf<VolumeSettings> {
public:
    static constexpr float kVolumeExponent = 2.7f;

    float audioVolume = 0.5f;
    float sfxVolume = 0.5f;
    eng::Ref<eng::UISlider> audioSlider;  // may be absent
    eng::Ref<eng::UISlider> sfxSlider;    // may be absent

    // Loads the stored settings; with both sliders present, moves them to the
    // settings and applies both volumes.
    void Awake() override;
    void RemapReferences(const eng::CloneMap& map) override;

    // Each stored key that is present replaces its field; absent ones keep it.
    void LoadStored();
    // Moves the sliders that are present to the current settings.
    void UpdateAudioGUI();
    // Music: from the slider when present, else the current audioVolume;
    // stored raw, applied curved to the music source.
    void UpdateAudioVolumes();
    // Effects: from the effects slider when present, else the current
    // sfxVolume; stored raw, applied curved to the listener volume.
    void UpdateSfxVolumes();
};

}  // namespace tarrowin
