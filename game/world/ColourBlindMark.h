#pragma once
// The colour-blind option's mark on a pickup or an enemy: a shape in colours
// that stay apart for every kind of colour vision, drawn only while the
// option is on. Read when the node is made (the level's pools are made with
// each level scene), so the option holds from the next scene on.
#include "engine/scene/Component.h"

namespace tarrowin {

class ColourBlindMark final : public eng::ComponentOf<ColourBlindMark> {
public:
    void Awake() override;
};

}  // namespace tarrowin
