#include "game/journal/AchievementEvents.h"

namespace tarrowin {

std::vector<AchievementEvents::AchievementHandler> AchievementEvents::AchievementValueChanged;
std::vector<AchievementEvents::AchievementHandler> AchievementEvents::AchievementGranted;
std::vector<std::function<bool()>> AchievementEvents::JournalReady;

namespace {
// By index and through a copy: a subscriber may subscribe another (which
// waits for the next raise), and the list may move while one runs.
template <class List, class... Args> void Raise(const List& list, const Args&... args) {
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        const auto handler = list[i];
        if (handler) handler(args...);
    }
}
}  // namespace

void AchievementEvents::OnAchievementValueChanged(const Achievement& a) { Raise(AchievementValueChanged, a); }
void AchievementEvents::OnAchievementGranted(const Achievement& a) { Raise(AchievementGranted, a); }
void AchievementEvents::OnJournalReady() { Raise(JournalReady); }

void AchievementEvents::ClearSubscribers() {
    AchievementValueChanged.clear();
    AchievementGranted.clear();
    JournalReady.clear();
}

}  // namespace tarrowin
