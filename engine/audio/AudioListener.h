#pragma once
// The listener: the point the scene is heard from. The listener volume and
// the global pause are one setting for the whole process (held by the
// AudioSystem), so they outlive any listener and any scene.
#include "engine/scene/Component.h"

namespace eng {

class AudioListener final : public ComponentOf<AudioListener> {
public:
    AudioListener() = default;
    AudioListener(const AudioListener& o) : ComponentOf<AudioListener>(o) {}
    AudioListener& operator=(const AudioListener&) = delete;
    ~AudioListener() override;

    // Scales every source that does not ignore the listener volume; [0, 1].
    static float Volume();
    static void SetVolume(float volume);
    // Holds all sound where it is (focus loss) until unpaused.
    static bool Paused();
    static void SetPaused(bool paused);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace eng
