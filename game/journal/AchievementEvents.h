#pragma once
// Who hears about the journal: callbacks run synchronously, in the order they
// subscribed, inside the operation that raised them. Subscriptions last for
// the program's run (the screens live as long); a subscriber that may go away
// captures a Ref and does nothing once it is gone.
#include <functional>
#include <vector>

#include "game/journal/Achievement.h"

namespace tarrowin {

class AchievementEvents {
public:
    using AchievementHandler = std::function<void(const Achievement&)>;
    static std::vector<AchievementHandler> AchievementValueChanged;
    static std::vector<AchievementHandler> AchievementGranted;
    // The results are ignored.
    static std::vector<std::function<bool()>> JournalReady;

    static void OnAchievementValueChanged(const Achievement& achievement);
    static void OnAchievementGranted(const Achievement& achievement);
    static void OnJournalReady();

    // Drops every subscriber; for tests.
    static void ClearSubscribers();
};

}  // namespace tarrowin
