/*
 * Keeps the installed and the active service as separate pointers, so a backend can be in place
 * before the game turns to it. Replacing or destroying a service also clears its active role. The
 * file turns Unix seconds into a UTC date as well.
 */
#include "engine/services/GamesService.h"

#include "engine/core/Text.h"

namespace eng::services {
namespace {

GamesService* g_installed = nullptr;
GamesService* g_active = nullptr;
ScreenPresenter* g_presenter = nullptr;

}  // namespace

// Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
// days. For 0 seconds, z is 719468, era 4, yoe 369, doy 306 and mp 10, giving 1970-01-01.
std::string UtcDate(int64_t seconds) {
    // Civil date of a day count since 1970-01-01 (proleptic Gregorian).
    int64_t z = (seconds >= 0 ? seconds : seconds - 86399) / 86400 + 719468;
    // Division truncates toward zero, so negative values are shifted first to round down; above,
    // second -1 likewise falls on day -1.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return Str(PadInt(year, 4), "-", PadInt(month, 2), "-", PadInt(day, 2));
}

GamesService::~GamesService() {
    if (g_active == this) g_active = nullptr;
    if (g_installed == this) g_installed = nullptr;
}

void GamesService::Activate() { g_active = this; }

GamesService* GamesService::Install(GamesService* service) {
    GamesService* previous = g_installed;
    // Installing the same service again leaves it active.
    if (previous && previous != service && g_active == previous) g_active = nullptr;
    g_installed = service;
    return previous;
}

GamesService* GamesService::Installed() { return g_installed; }
GamesService* GamesService::Active() { return g_active; }

void GamesService::ShowBoardPage(const BoardPageQuery& query) {
    // The presenter is looked up when the page arrives, so one set or removed meanwhile is
    // respected.
    LoadBoardPage(query, [](BoardPage page) {
        if (ScreenPresenter* p = Presenter()) p->ShowBoardPage(page);
    });
}

void GamesService::SetPresenter(ScreenPresenter* presenter) { g_presenter = presenter; }
ScreenPresenter* GamesService::Presenter() { return g_presenter; }

}  // namespace eng::services
