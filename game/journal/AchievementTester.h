#pragma once
// Drives the journal from the keyboard, for looking at the screens: Q and L
// add one to achievements 1 and 0, P adds one to every id from 0 up, U
// reveals achievement 1, S saves. Only present with --diagnostics, since Q,
// L, P, U and S would otherwise fight the steering keys.
#include "engine/scene/Component.h"

namespace tarrowin {

class AchievementTester final : public eng::ComponentOf<AchievementTester> {
public:
    void Update() override;
};

}  // namespace tarrowin
