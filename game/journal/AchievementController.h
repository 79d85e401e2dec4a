#pragma once
// Decides completion and grants. A grant brings the value to the need, sets
// the completion and tells the listeners; the score follows completions.
#include "game/journal/Achievement.h"

namespace tarrowin {

class AchievementController {
public:
    static int CurrentAchievementScore;

    // Grants an achievement that is not completed once its value reaches
    // the need; a completed one keeps its completion while its value stays
    // at or above the need, and loses it (and its points) below.
    static void CheckForCompletion(Achievement& achievement);
    static void Grant(Achievement& achievement);
    static void Revoke(Achievement& achievement, bool resetValue);
};

}  // namespace tarrowin
