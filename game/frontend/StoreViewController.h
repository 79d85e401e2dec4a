#pragma once
// The store's grid of looks: one tile per look of the catalogue, in its
// order, built the first time the store shows; the tile last tapped is
// highlighted and the equipped look's tile is marked. Tapping an owned look
// equips it; tapping another asks, through the confirmation dialogue,
// whether to buy it (or says the balance is short), and confirming buys and
// equips it. Balance, ownership and the equipped look go through the look
// collection the moment they change.
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/frontend/ConfirmationDialogue.h"
#include "game/frontend/SnakeLookAsset.h"
#include "game/frontend/StoreItemController.h"

namespace tarrowin {

class StoreViewController final : public eng::ComponentOf<StoreViewController> {
public:
    static inline const std::string kInsufficientFunds = "You have insufficient funds";

    CollectionMode mode = CollectionMode::LOOKS;
    eng::Ref<eng::Node> storeItemTemplate;
    eng::Ref<ConfirmationDialogue> _confirmationDialogue;
    eng::Ref<StoreItemController> CurrentSelection;
    eng::Ref<StoreItemController> CurrentEquipment;
    std::vector<eng::Ref<StoreItemController>> storeListings;

    void Start() override;
    void RemapReferences(const eng::CloneMap& map) override;

    void SetCurrentSelection(StoreItemController* selection);
    void SetCurrentEquipment(StoreItemController* selection);
    void OnPurchaseButtonClicked();
    // "Purchase new snake skin for 250 blocks?"
    static std::string PurchaseQuestion(int cost);
    // The tile of the look of that name; null when there is none.
    StoreItemController* TileNamed(const std::string& uniqueName) const;
    bool Built() const { return built_; }

private:
    void BuildGrid();
    void ConfirmPurchase();
    eng::Routine SetSizeDelta();
    int Mode() const { return static_cast<int>(mode); }
    bool built_ = false;
};

}  // namespace tarrowin
