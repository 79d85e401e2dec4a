#include "engine/audio/VoicePool.h"

namespace eng::detail {

// One counter for every pool in the process, so an id kept across a change
// of audio system can never name a voice of the new one.
uint32_t NextVoiceSerial() {
    static uint32_t next = 1;
    uint32_t s = next++;
    if (next == 0) next = 1;
    return s;
}

}  // namespace eng::detail
