// The rotations the game moves by are worked out with sines of its own (the
// same in every build); they must still be the rotations glm gives.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/MathTypes.h"

namespace {
float Apart(const eng::Quat& a, const eng::Quat& b) {
    return std::min(glm::length(glm::vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w)),
                    glm::length(glm::vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w)));
}
}  // namespace

TEST(Math, TurnsAndBlendsAreGlmsToTheLastFewBits) {
    const eng::Vec3 axes[] = {{0, 1, 0}, {1, 0, 0}, {0.3f, -2, 0.7f}};
    const float degrees[] = {0, 1e-3f, 45, 90, 179.9f, 180, -270, 1000};
    for (const eng::Vec3& axis : axes)
        for (float d : degrees) {
            const eng::Quat mine = eng::math::AngleAxis(d, axis);
            EXPECT_LT(Apart(mine, glm::angleAxis(glm::radians(d), glm::normalize(axis))), 1e-6f) << d;
            const eng::Quat from = eng::math::AngleAxis(10, axes[2]);
            for (float t : {0.0f, 1e-4f, 0.25f, 0.5f, 1.0f})
                EXPECT_LT(Apart(eng::math::Slerp(from, mine, t), glm::slerp(from, mine, t)), 2e-6f) << d << ", " << t;
        }
    // Turning toward a heading: by the step asked for, never past it.
    const eng::Quat from = eng::math::TurnY(0), to = eng::math::TurnY(120);
    EXPECT_NEAR(eng::math::Angle(from, eng::math::RotateTowards(from, to, 30)), 30, 1e-3f);
    EXPECT_EQ(eng::math::RotateTowards(from, to, 500), to);
}
