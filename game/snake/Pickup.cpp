/*
 * Hands out the seconds a pickup adds, five unless changed.
 */
#include "game/snake/Pickup.h"

namespace tarrowin {

float Pickup::GetTimeAdd() const { return timeAdd; }

}  // namespace tarrowin
