#pragma once
// The audio module. It owns sound clips (PCM samples kept in memory), the
// listener component (one global listener volume and a global pause), sound
// source components (clip, loop, volume, one-shot plays, playing state), the
// AudioSystem the loop owns, and the backends that sound the voices: the
// silent backend here, a device backend behind the same AudioBackend
// contract. It does not own spatial mixing (roll-off and spatial blend are
// stored only), streaming from files, or music sequencing.
//
//   auto beep = eng::AudioClip::Generate("beep", 0.2f, 22050, 1,
//                                        [](double t, int) { return std::sin(6.2831853 * 880 * t); });
//   auto* source = node->AddComponent<eng::AudioSource>();
//   source->PlayOneShot(beep);
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
