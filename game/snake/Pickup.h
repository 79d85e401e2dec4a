#pragma once
// A collectible's reward: the seconds it adds to the round clock. Sits on the
// root of every pickup template, next to its sphere collider.
#include "engine/scene/Component.h"

namespace tarrowin {

class Pickup final : public eng::ComponentOf<Pickup> {
public:
    float timeAdd = 5;
    float GetTimeAdd() const;
};

}  // namespace tarrowin
