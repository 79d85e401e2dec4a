/*
 * While no backend is set, Current() falls back to a static silent object, so callers need no null
 * check.
 */
#include "engine/services/Haptics.h"

namespace eng {
namespace {
SilentHaptics g_silent;
Haptics* g_current = nullptr;
}  // namespace

Haptics& Haptics::Current() { return g_current ? *g_current : g_silent; }
void Haptics::SetCurrent(Haptics* haptics) { g_current = haptics; }

}  // namespace eng
