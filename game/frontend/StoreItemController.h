#pragma once
// One tile of the store: the look's icon once it is owned (a placeholder
// before), a lock and the price while it is not, a selection highlight and
// an equipped mark. A tap selects the tile in its grid, which equips an
// owned look or asks whether to buy it.
#include <optional>

#include "engine/render/Texture.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/frontend/SnakeLookAsset.h"

namespace tarrowin {

class StoreViewController;

class StoreItemController final : public eng::ComponentOf<StoreItemController> {
public:
    eng::Ref<eng::UIImage> lockIcon;
    eng::Ref<eng::UIText> priceText;
    eng::Ref<eng::UIImage> itemIcon;
    eng::Ref<eng::UIImage> selection;
    eng::Ref<eng::UIImage> equipped;
    eng::Ref<eng::UIText> nameText;  // may be absent: the look's name
    eng::TextureRef defaultSprite;
    eng::Ref<StoreViewController> parent;
    SnakeLookPtr snakeLook;
    std::optional<int> index;

    void RemapReferences(const eng::CloneMap& map) override;

    void Init(StoreViewController* parent, SnakeLookPtr snakeLook, int index);
    void OnItemClicked();
    void SetItemIcon(const eng::TextureRef& icon);
    void SetCostText(int cost);
    void SetLockedStatus(bool locked);
    void SetSelectionStatus(bool status);
    void SetEquippedStatus(bool status);
    int GetIndex() const { return index.value_or(-1); }

private:
    void RefreshIcon();
};

}  // namespace tarrowin
