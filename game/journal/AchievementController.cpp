#include "game/journal/AchievementController.h"

#include "game/journal/AchievementEvents.h"

namespace tarrowin {

int AchievementController::CurrentAchievementScore = 0;

void AchievementController::CheckForCompletion(Achievement& achievement) {
    if (!achievement.completed) {
        if (achievement.value >= achievement.neededValue) {
            achievement.completed = true;
            CurrentAchievementScore += achievement.points;
            Grant(achievement);
        }
        return;
    }
    // Points are taken back with the completion, so a later grant of the
    // same achievement does not count them twice.
    if (achievement.value < achievement.neededValue) {
        achievement.completed = false;
        CurrentAchievementScore -= achievement.points;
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
    CurrentAchievementScore -= achievement.points;
}

}  // namespace tarrowin
