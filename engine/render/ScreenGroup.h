#pragma once
// A UI subtree shown, faded and made tappable as one: the node's active flag
// shows or hides it, `opacity` (0..1) fades everything under it, and the two
// flags let a fading screen stop taking taps. Groups nest: an element's
// opacity is the product of the groups above it, and it is interactable only
// when every group above it is. A disabled group has no effect.
#include "engine/scene/Component.h"

namespace eng {

class Node;

class ScreenGroup final : public ComponentOf<ScreenGroup> {
public:
    float opacity = 1.0f;  // read clamped to 0..1
    bool interactable = true;
    bool blocksRaycasts = true;  // false: taps pass through the whole subtree

    bool IsActive() const;
    void SetActive(bool active);

    // Over the node and its ancestors.
    static float EffectiveOpacity(const Node* node);
    static bool EffectiveInteractable(const Node* node);
    static bool EffectiveBlocksRaycasts(const Node* node);
};

}  // namespace eng
