/*
 * Builds the tiles once, then handles each tap along one path: SetCurrentSelection highlights the
 * tile and calls OnPurchaseButtonClicked, which equips an owned look at once or opens the
 * dialogue, whose callback leads to ConfirmPurchase. CurrentSelection and CurrentEquipment carry
 * the state between these steps. Each setter clears the old tile before it stores the new one, so
 * one tile at a time holds the highlight or the mark.
 */
#include "game/frontend/StoreViewController.h"

#include "engine/core/Text.h"
#include "engine/render/GridLayout.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIRect.h"
#include "engine/scene/SceneGraph.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/journal/JournalFeed.h"

namespace tarrowin {

void StoreViewController::RemapReferences(const eng::CloneMap& map) {
    storeItemTemplate = map.Map(storeItemTemplate);
    _confirmationDialogue = map.Map(_confirmationDialogue);
    CurrentSelection = map.Map(CurrentSelection);
    CurrentEquipment = map.Map(CurrentEquipment);
}

void StoreViewController::Start() { BuildGrid(); }

void StoreViewController::BuildGrid() {
    if (built_) return;
    // Set before any tile is made, so a later call cannot add a second set.
    built_ = true;
    SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get();
    eng::SceneGraph* g = eng::SceneGraph::Current();
    eng::Node* tpl = storeItemTemplate.Get();
    storeListings.clear();
    if (!looks || !g || !tpl) return;
    const SnakeLookPtr equippedLook = looks->GetSnakeLook(Mode());
    const std::vector<SnakeLookPtr>& catalogue = looks->GetCollection(Mode());
    for (size_t i = 0; i < catalogue.size(); ++i) {
        eng::Node* n = g->Instantiate(*tpl, GetNode());
        n->name = "Tile " + catalogue[i]->GetUniqueName();
        n->SetLocalScale({1, 1, 1});
        n->SetActive(true);
        StoreItemController* tile = n->GetComponent<StoreItemController>();
        if (!tile) continue;
        tile->Init(this, catalogue[i], int(i));
        storeListings.push_back(tile);
        // Compares the catalogue entry itself, not its name, so a second look of the same name is
        // not marked.
        if (equippedLook && equippedLook == catalogue[i]) SetCurrentEquipment(tile);
    }
    // No tile matches when the stored name belongs to no look; the first tile then takes the mark.
    if (!CurrentEquipment && !storeListings.empty()) SetCurrentEquipment(storeListings.front().Get());
    // Needs the equipment set first. Selecting runs the same path as a tap, so an owned look is
    // equipped again here, which also stores the fallback tile's look.
    SetCurrentSelection(CurrentEquipment.Get());
    StartRoutine(SetSizeDelta());
}

StoreItemController* StoreViewController::TileNamed(const std::string& uniqueName) const {
    for (const auto& t : storeListings)
        if (StoreItemController* tile = t.Get(); tile && tile->snakeLook && tile->snakeLook->GetUniqueName() == uniqueName)
            return tile;
    return nullptr;
}

void StoreViewController::SetCurrentSelection(StoreItemController* tile) {
    // Off before on: tapping the tile already selected leaves it highlighted.
    if (StoreItemController* old = CurrentSelection.Get()) old->SetSelectionStatus(false);
    CurrentSelection = tile;
    // A null tile only clears the highlight; nothing is equipped or asked.
    if (!tile) return;
    tile->SetSelectionStatus(true);
    OnPurchaseButtonClicked();
}

void StoreViewController::SetCurrentEquipment(StoreItemController* tile) {
    if (StoreItemController* old = CurrentEquipment.Get()) old->SetEquippedStatus(false);
    CurrentEquipment = tile;
    if (tile) tile->SetEquippedStatus(true);
}

std::string StoreViewController::PurchaseQuestion(int cost) {
    return "Purchase new snake skin for " + eng::ToText(cost) + " blocks?";
}

void StoreViewController::OnPurchaseButtonClicked() {
    StoreItemController* tile = CurrentSelection.Get();
    SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get();
    if (!tile || !tile->snakeLook || !looks) return;
    const SnakeLookAsset& look = *tile->snakeLook;
    if (look.GetUnlocked()) {
        looks->EquipSnakeLook(look, Mode());
        SetCurrentEquipment(tile);
        return;
    }
    const int cost = look.GetCost();
    // A balance equal to the price is enough: 250 buys a look costing 250, while 249 shows the
    // insufficient funds text.
    const bool insufficient = looks->GetCurrency() < cost;
    ConfirmationDialogue* dialogue = _confirmationDialogue.Get();
    if (!dialogue) return;
    // The answer comes later, so the callback holds a reference and does nothing if the controller
    // can no longer be reached.
    eng::Ref<StoreViewController> self = this;
    dialogue->ShowDialogue(
        [self] {
            if (StoreViewController* s = self.Get()) s->ConfirmPurchase();
        },
        insufficient ? kInsufficientFunds : PurchaseQuestion(cost), !insufficient);
}

void StoreViewController::ConfirmPurchase() {
    StoreItemController* tile = CurrentSelection.Get();
    SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get();
    if (!tile || !tile->snakeLook || !looks) return;
    tile->snakeLook->Purchase(false);
    tile->SetLockedStatus(false);
    int owned = 0;
    // Counted after the purchase so that the new look is included: with two owned before, the
    // journal is told 3. Null entries add nothing.
    for (const SnakeLookPtr& look : looks->GetCollection(Mode())) owned += look && look->GetUnlocked();
    JournalFeed::LookBought(owned);
    looks->EquipSnakeLook(*tile->snakeLook, Mode());
    SetCurrentEquipment(tile);
}

eng::Routine StoreViewController::SetSizeDelta() {
    // Measures only once the frame in which the tiles were added has ended; the grid's minimum
    // height then becomes the rect's height before the layouts are forced.
    co_await eng::EndOfFrame();
    if (auto* grid = GetNode()->GetComponent<eng::GridLayout>())
        if (auto* rect = GetNode()->GetComponent<eng::UIRect>()) rect->sizeDelta = {0, grid->MinHeight()};
    eng::ui::ForceLayouts(GetNode());
}

}  // namespace tarrowin
