#include "game/journal/AchievementController.h"

#include <algorithm>
#include <cstdint>

#include "game/journal/AchievementEvents.h"

namespace tarrowin {

int AchievementController::CurrentAchievementScore = 0;

namespace {
// The score stops at the ends of its range, whatever points a definition gives.
void AddToScore(int64_t points) {
    AchievementController::CurrentAchievementScore = int(std::clamp<int64_t>(
        AchievementController::CurrentAchievementScore + points, INT32_MIN, INT32_MAX));
}
}  // namespace

void AchievementController::CheckForCompletion(Achievement& achievement) {
    if (!achievement.completed) {
        if (achievement.value >= achievement.neededValue) {
            achievement.completed = true;
            AddToScore(achievement.points);
            Grant(achievement);
        }
        return;
    }
    // Points are taken back with the completion, so a later grant of the
    // same achievement does not count them twice.
    if (achievement.value < achievement.neededValue) {
        achievement.completed = false;
        AddToScore(-int64_t(achievement.points));
    }
}

void AchievementController::Grant(Achievement& achievement) {
    achievement.value = achievement.neededValue;
    achievement.completed = true;
    AchievementEvents::OnAchievementValueChanged(achievement);
    AchievementEvents::OnAchievementGranted(achievement);
}

void AchievementController::Revoke(Achievement& achievement, bool resetValue) {
    achievement.completed = false;
    if (resetValue) achievement.value = 0;
    AddToScore(-int64_t(achievement.points));
}

}  // namespace tarrowin
