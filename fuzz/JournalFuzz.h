#pragma once
// What the journal's targets share: the journal opened from scratch on the
// fuzz data root and data folder, and the check that what it holds saves
// and reads back the same.
#include "game/journal/JournalSettings.h"

namespace tw_fuzz {

// Copies the shipped data/<relative> into the fuzz data root.
void CopyShipped(const char* relative);
// The journal forgotten and opened again with `settings`.
void OpenJournal(const tarrowin::JournalSettings& settings);
// Saves (which must work in a fresh folder), opens the journal again and
// traps unless every achievement's value, secrecy and completion came back.
void SaveAndReadBack();

}  // namespace tw_fuzz
