#pragma once
// The advertising contract: initialise with an application identifier,
// create a banner view (unit identifier, size, screen position), load an ad
// request into it and show it. A loaded banner is visible, as the mobile ad
// services' banners are; Show brings back a hidden one. The game draws
// banners through a BannerPresenter; the service only says what to show.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng::services {

struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize Banner() { return {320, 50}; }  // the standard banner
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

// No targeting options: nothing about the player goes into a request.
struct AdRequest {};

// 0 is no banner.
using BannerId = uint32_t;

// What one banner shows once loaded.
struct BannerContent {
    std::string headline;
    std::string line;
    std::string link;  // opened when the banner is pressed; empty: none
};

struct BannerState {
    BannerId id = 0;
    std::string unitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool loaded = false;
    bool visible = false;
    BannerContent content;
};

class BannerPresenter {
public:
    virtual ~BannerPresenter() = default;
    // A banner appeared, changed or was hidden.
    virtual void BannerChanged(const BannerState& banner) = 0;
};

class Advertising {
public:
    virtual ~Advertising();

    virtual void Initialize(std::string_view applicationId) = 0;
    virtual BannerId CreateBanner(std::string_view unitId, AdSize size, AdPosition position) = 0;
    virtual void LoadAd(BannerId banner, const AdRequest& request) = 0;
    virtual void Show(BannerId banner) = 0;
    // Null for an unknown banner.
    virtual const BannerState* Banner(BannerId banner) const = 0;

    // The backend the app installed (not owned); returns the one before.
    static Advertising* Install(Advertising* service);
    static Advertising* Installed();
    static void SetPresenter(BannerPresenter* presenter);
    static BannerPresenter* Presenter();
};

}  // namespace eng::services
