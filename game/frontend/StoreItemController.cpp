/*
 * Shows a tile's state by writing into its widgets, skipping a widget whose reference is empty.
 * Init fills the tile once from its look; after that the grid calls the selection, equipped and
 * lock setters, and a tap goes back to the grid through SetCurrentSelection, so buying and
 * equipping are decided there.
 */
#include "game/frontend/StoreItemController.h"

#include "engine/core/Text.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/frontend/StoreViewController.h"

namespace tarrowin {

// The parent, look and index are not mapped here because Init sets them on each new tile.
void StoreItemController::RemapReferences(const eng::CloneMap& map) {
    lockIcon = map.Map(lockIcon);
    priceText = map.Map(priceText);
    itemIcon = map.Map(itemIcon);
    selection = map.Map(selection);
    equipped = map.Map(equipped);
    nameText = map.Map(nameText);
}

void StoreItemController::Init(StoreViewController* owner, SnakeLookPtr look, int i) {
    parent = owner;
    snakeLook = std::move(look);
    index = i;
    if (!snakeLook) return;
    SetCostText(snakeLook->GetCost());
    if (eng::UIText* n = nameText.Get()) n->text = snakeLook->GetUniqueName();
    RefreshIcon();
    // Must follow SetCostText: for an owned look this clears the price just written.
    SetLockedStatus(!snakeLook->GetUnlocked());
}

void StoreItemController::RefreshIcon() {
    const bool owned = snakeLook && snakeLook->GetUnlocked();
    SetItemIcon(owned && snakeLook->GetIcon() ? snakeLook->GetIcon() : defaultSprite);
}

void StoreItemController::OnItemClicked() {
    CustomStaticExtensions::Pop(GetNode());
    if (StoreViewController* p = parent.Get()) p->SetCurrentSelection(this);
}

void StoreItemController::SetItemIcon(const eng::TextureRef& icon) {
    if (eng::UIImage* i = itemIcon.Get()) i->sprite = icon;
}

void StoreItemController::SetCostText(int cost) {
    if (eng::UIText* t = priceText.Get()) t->text = eng::ToText(cost);
}

void StoreItemController::SetLockedStatus(bool locked) {
    if (eng::UIImage* l = lockIcon.Get()) l->GetNode()->SetActive(locked);
    if (!locked)
        if (eng::UIText* t = priceText.Get()) t->text.clear();
}

void StoreItemController::SetSelectionStatus(bool status) {
    if (eng::UIImage* s = selection.Get()) s->GetNode()->SetActive(status);
}

void StoreItemController::SetEquippedStatus(bool status) {
    // Ownership is read again here, so marking a look just bought also swaps its placeholder for
    // the real icon.
    RefreshIcon();
    if (eng::UIImage* e = equipped.Get()) e->GetNode()->SetActive(status);
}

}  // namespace tarrowin
