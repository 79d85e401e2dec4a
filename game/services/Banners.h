#pragma once
// Two banner components that each ask the advertising service for a
// standard banner (320 x 50) at the top of the screen when their scene
// starts: SampleBanner with the service's sample identifiers (no show call;
// a loaded banner shows by itself), TestBanner with the game's own account,
// asking for the show at once. Nothing listens to the banner's events and the
// game never hides it; the request carries nothing about the player.
#include "engine/scene/Component.h"
#include "engine/services/Advertising.h"

namespace tarrowin {

class SampleBanner final : public eng::ComponentOf<SampleBanner> {
public:
    eng::services::BannerId bannerView = 0;
    void Start() override { RequestBanner(); }
    void RequestBanner();
};

class TestBanner final : public eng::ComponentOf<TestBanner> {
public:
    eng::services::BannerId bannerView = 0;
    void Start() override { RequestBanner(); }
    void RequestBanner();
    void ShowAd();
};

}  // namespace tarrowin
