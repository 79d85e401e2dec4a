#pragma once
// The one light of the scene and its air: a directional sun, a soft ambient
// that blends from the ground's colour (faces looking down) to the sky's
// (faces looking up), and distance fog that fades into the sky colour so the
// edge of the standing world is never seen. Scenes set it when they are
// built; the backend reads it every frame.
#include "engine/core/MathTypes.h"

namespace eng {

struct Lighting {
    Vec3 sunDirection{0.35f, -0.85f, 0.4f};  // the way the light travels
    Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
    Color skyAmbient{0.52f, 0.58f, 0.68f, 1.0f};
    Color groundAmbient{0.30f, 0.27f, 0.24f, 1.0f};
    // Fog from fogStart to fogEnd world units from the camera; off when
    // fogEnd <= fogStart. A fog colour with alpha 0 takes the camera's sky.
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    Color fogColor{0, 0, 0, 0};

    static Lighting& Current() {
        static Lighting lighting;
        return lighting;
    }
    static void Reset() { Current() = Lighting{}; }
};

}  // namespace eng
