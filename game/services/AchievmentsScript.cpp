#include "game/services/AchievmentsScript.h"

#include "engine/services/GamesService.h"

namespace tarrowin {

using eng::services::GamesService;

namespace {

// The active interface once a start-up made one; before that, the installed
// backend, which is where the request would go.
GamesService* Service() { return GamesService::Active() ? GamesService::Active() : GamesService::Installed(); }

}  // namespace

void AchievmentsScript::Start() {
    GamesService* service = GamesService::Installed();
    if (!service) return;
    service->Initialize(eng::services::ClientConfiguration::Default());
    service->Activate();
    SignIn();
}

void AchievmentsScript::SignIn() {
    if (GamesService* service = Service()) service->Authenticate([](bool) {});
}

void AchievmentsScript::UnlockAchievement(std::string_view id) {
    if (GamesService* service = Service()) service->ReportProgress(id, 100.0, [](bool) {});
}

void AchievmentsScript::IncrementAchievement(std::string_view id, int stepsToIncrement) {
    if (GamesService* service = Service()) service->IncrementAchievement(id, stepsToIncrement, [](bool) {});
}

void AchievmentsScript::ShowAchievementsUI() {
    if (GamesService* service = Service()) service->ShowAchievementsUI();
}

}  // namespace tarrowin
