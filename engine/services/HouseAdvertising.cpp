/*
 * Banners move from created to loaded and visible, and the presenter hears of a change after the
 * state is updated. Unknown ids are ignored.
 */
#include "engine/services/HouseAdvertising.h"

namespace eng::services {

void HouseAdvertising::Initialize(std::string_view applicationId) { applicationId_ = applicationId; }

BannerId HouseAdvertising::CreateBanner(std::string_view unitId, AdSize size, AdPosition position) {
    BannerState b;
    // Ids are positions plus one: the first banner gets 1 and sits at index 0. This holds because
    // banners are never removed.
    b.id = static_cast<BannerId>(banners_.size() + 1);
    b.unitId = unitId;
    b.size = size;
    b.position = position;
    banners_.push_back(std::move(b));
    return banners_.back().id;
}

BannerState* HouseAdvertising::Find(BannerId banner) {
    if (banner == 0 || banner > banners_.size()) return nullptr;
    // Adding to the end of a deque leaves its elements in place, so this pointer outlives later
    // CreateBanner calls.
    return &banners_[banner - 1];
}

const BannerState* HouseAdvertising::Banner(BannerId banner) const {
    return const_cast<HouseAdvertising*>(this)->Find(banner);
}

void HouseAdvertising::Changed(const BannerState& banner) {
    if (BannerPresenter* p = Presenter()) p->BannerChanged(banner);
}

void HouseAdvertising::LoadAd(BannerId banner, const AdRequest&) {
    BannerState* b = Find(banner);
    // A card without a headline has nothing to show: the load fails quietly.
    if (!b || card_.headline.empty()) return;
    b->content = card_;
    b->loaded = true;
    b->visible = true;
    Changed(*b);
}

void HouseAdvertising::Show(BannerId banner) {
    BannerState* b = Find(banner);
    // An unloaded or already visible banner brings no notice.
    if (!b || !b->loaded || b->visible) return;
    b->visible = true;
    Changed(*b);
}

}  // namespace eng::services
