/*
 * Turns an ad account into a banner that is being loaded and hands back its id. The two components
 * differ in the account they pass and in whether they ask for the show. Id 0 means no banner, so
 * ShowAd does nothing when no service was installed.
 */
#include "game/services/Banners.h"

#include "game/services/ServicesConfig.h"

namespace tarrowin {
namespace {

using eng::services::Advertising;

eng::services::BannerId RequestTopBanner(const AdAccount& account) {
    Advertising* ads = Advertising::Installed();
    if (!ads) return 0;
    ads->Initialize(account.applicationId);
    const eng::services::BannerId banner =
        ads->CreateBanner(account.bannerUnitId, eng::services::AdSize::Banner(), eng::services::AdPosition::Top);
    ads->LoadAd(banner, eng::services::AdRequest{});
    return banner;
}

}  // namespace

void SampleBanner::RequestBanner() { bannerView = RequestTopBanner(ServicesConfig::Get().sampleAds); }

void TestBanner::RequestBanner() {
    bannerView = RequestTopBanner(ServicesConfig::Get().ownAds);
    ShowAd();
}

void TestBanner::ShowAd() {
    if (Advertising* ads = Advertising::Installed(); ads && bannerView) ads->Show(bannerView);
}

}  // namespace tarrowin
