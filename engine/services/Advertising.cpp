/*
 * Two file-wide pointers hold the installed service and the presenter, neither owned here; calls
 * reach them through the static accessors, which give null until something is set.
 */
#include "engine/services/Advertising.h"

namespace eng::services {
namespace {

Advertising* g_installed = nullptr;
BannerPresenter* g_presenter = nullptr;

}  // namespace

Advertising::~Advertising() {
    // Another service may have been installed since, so only its own entry is cleared.
    if (g_installed == this) g_installed = nullptr;
}

Advertising* Advertising::Install(Advertising* service) {
    Advertising* previous = g_installed;
    g_installed = service;
    return previous;
}

Advertising* Advertising::Installed() { return g_installed; }
void Advertising::SetPresenter(BannerPresenter* presenter) { g_presenter = presenter; }
BannerPresenter* Advertising::Presenter() { return g_presenter; }

}  // namespace eng::services
