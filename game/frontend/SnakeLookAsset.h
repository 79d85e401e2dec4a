#pragma once
// One entry of a look catalogue (a look or a hat): its identity, price and
// icon, the head's material and the loop of body materials repeated along
// the snake. It answers whether it is owned or equipped and makes its own
// purchase; ownership and the equipped choice live in the stored
// preferences, never here. The operations that need the collection are
// defined with it, in SnakeLooksCollection.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"

namespace tarrowin {

// Catalogue ids; every operation taking an id reads 0 as the looks and any
// other value as the hats.
enum class CollectionMode : int32_t {
    LOOKS = 0,
    HATS = 1,
};

class SnakeLookAsset {
public:
    eng::TextureRef storeIcon;
    std::string uniqueName;
    eng::Ref<eng::Node> hat;  // hat model template
    eng::MaterialRef headMaterial;
    std::vector<eng::MaterialRef> materialsLoop;
    int cost = 0;
    bool unlockedByDefault = false;

    const std::string& GetUniqueName() const { return uniqueName; }
    const eng::TextureRef& GetIcon() const { return storeIcon; }
    eng::Node* GetHat() const { return hat.Get(); }
    int GetCost() const { return cost; }
    const eng::MaterialRef& HeadMaterial() const { return headMaterial; }

    // materialsLoop[offset mod n]; empty when the loop is.
    eng::MaterialRef GetLoopMaterial(int offset) const {
        if (materialsLoop.empty() || offset < 0) return nullptr;
        return materialsLoop[static_cast<size_t>(offset) % materialsLoop.size()];
    }

    // "store" + uniqueName is present, whatever it holds.
    bool IsPurchased() const;
    bool GetUnlocked() const { return unlockedByDefault || IsPurchased(); }
    // The catalogue's current entry exists and has this entry's name.
    bool GetEquipped(int collectionId) const;
    // Pays `cost` (or nothing) without a balance test and records ownership.
    void Purchase(bool overridePaymentToZero) const;
};

using SnakeLookPtr = std::shared_ptr<const SnakeLookAsset>;

}  // namespace tarrowin
