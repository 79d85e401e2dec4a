/*
 * Asks StoredRecords for the player's setting at every pulse before the engine's haptics backend
 * is used.
 */
#include "game/foundation/HapticPulse.h"

#include "engine/services/Haptics.h"
#include "game/foundation/StoredRecords.h"

namespace tarrowin::haptic {

void Pulse(int milliseconds) {
    if (StoredRecords::Haptics()) eng::Haptics::Current().Vibrate(milliseconds);
}

}  // namespace tarrowin::haptic
