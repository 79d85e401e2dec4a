#pragma once
// The advertising service of this machine: every banner shows the game's own
// house card (from designer data), nothing is fetched and nothing about the
// player is recorded or sent. Banners live as long as the service.
#include <deque>
#include <string>

#include "engine/services/Advertising.h"

namespace eng::services {

class HouseAdvertising final : public Advertising {
public:
    explicit HouseAdvertising(BannerContent card) : card_(std::move(card)) {}

    void Initialize(std::string_view applicationId) override;
    BannerId CreateBanner(std::string_view unitId, AdSize size, AdPosition position) override;
    void LoadAd(BannerId banner, const AdRequest& request) override;
    void Show(BannerId banner) override;
    const BannerState* Banner(BannerId banner) const override;

    // Every banner created, oldest first.
    const std::deque<BannerState>& Banners() const { return banners_; }
    const std::string& ApplicationId() const { return applicationId_; }

private:
    BannerState* Find(BannerId banner);
    void Changed(const BannerState& banner);

    BannerContent card_;
    std::string applicationId_;
    std::deque<BannerState> banners_;
};

}  // namespace eng::services
