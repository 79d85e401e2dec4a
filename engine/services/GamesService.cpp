#include "engine/services/GamesService.h"

namespace eng::services {
namespace {

GamesService* g_installed = nullptr;
GamesService* g_active = nullptr;
ScreenPresenter* g_presenter = nullptr;

}  // namespace

GamesService::~GamesService() {
    if (g_active == this) g_active = nullptr;
    if (g_installed == this) g_installed = nullptr;
}

void GamesService::Activate() { g_active = this; }

GamesService* GamesService::Install(GamesService* service) {
    GamesService* previous = g_installed;
    if (previous && previous != service && g_active == previous) g_active = nullptr;
    g_installed = service;
    return previous;
}

GamesService* GamesService::Installed() { return g_installed; }
GamesService* GamesService::Active() { return g_active; }

void GamesService::SetPresenter(ScreenPresenter* presenter) { g_presenter = presenter; }
ScreenPresenter* GamesService::Presenter() { return g_presenter; }

}  // namespace eng::services
