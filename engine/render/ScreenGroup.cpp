/*
 * Combines the settings of nested groups for a node by walking from it up to the root. The walk
 * includes the node itself and skips disabled groups; with no group found, or a null node, the
 * results stay 1 and true.
 */
#include "engine/render/ScreenGroup.h"

#include "engine/core/MathTypes.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {
template <class F> void ForEachGroupAbove(const Node* node, F f) {
    for (const Node* n = node; n; n = n->Parent())
        for (const auto& c : n->Components())
            if (auto* g = dynamic_cast<const ScreenGroup*>(c.get()); g && g->enabled) f(*g);
}
}  // namespace

bool ScreenGroup::IsActive() const { return GetNode() && GetNode()->ActiveSelf(); }

void ScreenGroup::SetActive(bool active) {
    if (GetNode()) GetNode()->SetActive(active);
}

float ScreenGroup::EffectiveOpacity(const Node* node) {
    float product = 1.0f;
    // Each opacity is clamped before multiplying, so a group at 2 under one at 0.5 gives 0.5, not
    // 1.
    ForEachGroupAbove(node, [&](const ScreenGroup& g) { product *= math::Clamp01(g.opacity); });
    return product;
}

bool ScreenGroup::EffectiveInteractable(const Node* node) {
    bool all = true;
    ForEachGroupAbove(node, [&](const ScreenGroup& g) { all = all && g.interactable; });
    return all;
}

bool ScreenGroup::EffectiveBlocksRaycasts(const Node* node) {
    bool all = true;
    ForEachGroupAbove(node, [&](const ScreenGroup& g) { all = all && g.blocksRaycasts; });
    return all;
}

}  // namespace eng
