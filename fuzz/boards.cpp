// The games service's local boards file (games-service/boards.json in the
// data folder) with its achievement progress: any bytes are boards or a file
// kept aside; a signed-in player can post, progress and step to the ends of
// the range, and the next start reads back the same standings.
#include <climits>
#include <filesystem>

#include "engine/services/LocalGamesService.h"
#include "fuzz/FuzzSupport.h"

namespace {
using eng::services::LocalGamesService;

LocalGamesService::Settings Settings(const std::filesystem::path& file) {
    LocalGamesService::Settings s;
    s.file = file;
    s.boards = {{"total", "Total"}, {"easy", "Easy"}};
    s.clock = [] { return int64_t(1767607200); };
    return s;
}

bool Same(const LocalGamesService& a, const LocalGamesService& b) {
    const auto ba = a.Boards(), bb = b.Boards();
    const auto aa = a.Achievements(), ab = b.Achievements();
    if (ba.size() != bb.size() || aa.size() != ab.size()) return false;
    for (size_t i = 0; i < ba.size(); ++i)
        if (ba[i].best != bb[i].best || ba[i].rank != bb[i].rank || ba[i].players != bb[i].players ||
            ba[i].date != bb[i].date)
            return false;
    for (size_t i = 0; i < aa.size(); ++i)
        if (aa[i].id != ab[i].id || aa[i].percent != ab[i].percent || aa[i].steps != ab[i].steps ||
            aa[i].unlocked != ab[i].unlocked)
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::ClearSaveFolder();
    const std::filesystem::path file = tw_fuzz::WriteSave(LocalGamesService::kFileName, data, size);

    LocalGamesService service(Settings(file));
    service.Authenticate(nullptr);
    for (const auto& b : service.Boards()) {
        if (b.best && b.rank < 1) __builtin_trap();
        service.ReportScore(b.best ? *b.best + 1 : 1, b.id, nullptr);
        service.ReportScore(INT64_MAX, b.id, nullptr);
    }
    service.IncrementAchievement("fuzz", 1, nullptr);
    for (const auto& a : service.Achievements()) {
        if (!(a.percent >= 0 && a.percent <= 100)) __builtin_trap();
        service.IncrementAchievement(a.id, INT_MAX, nullptr);
        service.ReportProgress(a.id, 100, nullptr);
    }
    if (!std::filesystem::exists(file)) __builtin_trap();  // the last change was saved
    LocalGamesService reopened(Settings(file));
    reopened.Authenticate(nullptr);
    if (!Same(service, reopened)) __builtin_trap();
    return 0;
}
