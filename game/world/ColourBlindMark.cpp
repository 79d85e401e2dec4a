/*
 * Sets the node's mesh renderer on or off once, at wake, from the stored option; without a
 * renderer nothing happens.
 */
#include "game/world/ColourBlindMark.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "game/foundation/StoredRecords.h"

namespace tarrowin {

void ColourBlindMark::Awake() {
    if (auto* r = GetNode()->GetComponent<eng::MeshRenderer>()) r->enabled = StoredRecords::ColourBlind();
}

}  // namespace tarrowin
