/*
 * Implements the shared helpers as pure functions, apart from the random draw and the two pops,
 * which start tweens on the object passed in. The clock texts clamp negative times to zero and cut
 * fractions off rather than round them. Both pops accept null and stop the target's running tweens
 * first, so repeated calls do not stack.
 */
#include "game/foundation/CustomStaticExtensions.h"

#include "game/foundation/StoredRecords.h"

#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace tarrowin {

bool CustomStaticExtensions::InRange(float value, eng::Vec2 range) {
    return range.x <= value && value <= range.y;
}

eng::Vec2 CustomStaticExtensions::Part(eng::Vec4 vector, bool secondPart) {
    return secondPart ? eng::Vec2(vector.x, vector.y) : eng::Vec2(vector.z, vector.w);
}

float CustomStaticExtensions::AssignIfLower(float f, float newF) { return f > newF ? newF : f; }
float CustomStaticExtensions::AssignIfHigher(float f, float newF) { return f < newF ? newF : f; }

int CustomStaticExtensions::WeightedRandom(const std::vector<int32_t>& weights) {
    int64_t sum = 0;
    for (int32_t w : weights) sum += w;
    // Draw from 0..sum inclusive: Range excludes its upper bound.
    int r = eng::Random::Range(0, static_cast<int>(sum) + 1);
    int64_t total = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        // With weights {1, 3} the sum is 4 and r runs over 0..4: 0 and 1 give index 0, while 2, 3
        // and 4 give index 1.
        if (r <= total + weights[i]) return static_cast<int>(i);
        total += weights[i];
    }
    return 0;
}

namespace {
// Returns the seconds cut to a whole number and leaves the clamped value in *v, from which
// FormatTimeFull takes its fraction.
int WholeSeconds(float value, float* v) {
    *v = value < 0 ? 0.0f : value;
    return static_cast<int>(*v);
}
}  // namespace

std::string CustomStaticExtensions::FormatTime(float value) {
    float v;
    int s = WholeSeconds(value, &v);
    // Minutes are not carried into hours: 3600 seconds read 60:00.
    int minutes = s / 60;
    int seconds = s - minutes * 60;
    return eng::PadInt(minutes, 2) + ":" + eng::PadInt(seconds, 2);
}

std::string CustomStaticExtensions::FormatTimeFull(float value) {
    float v;
    int s = WholeSeconds(value, &v);
    int minutes = s / 60;
    int seconds = s - minutes * 60;
    // For 75.5 s, s is 75 and the remaining 0.5 gives 50, so the text is 01:15:50.
    int hundredths = static_cast<int>((v - static_cast<float>(s)) * 100.0f);
    return eng::PadInt(minutes, 2) + ":" + eng::PadInt(seconds, 2) + ":" + eng::PadInt(hundredths, 2);
}

std::string CustomStaticExtensions::FormatTimeLong(float value) {
    float v = value < 0 ? 0.0f : value;
    float ms = v * 1000.0f;
    return eng::ToText(static_cast<int64_t>(ms));
}

void CustomStaticExtensions::Pop(eng::Node* text) {
    if (!text) return;
    eng::tween::Kill(text, false);
    // A punch killed midway leaves the node at an in-between scale; without this reset, quick
    // repeats would start from there and drift.
    text->SetLocalScale({1, 1, 1});
    eng::tween::PunchScale(text, eng::Vec3(StoredRecords::Punch(0.1f)), 0.5f, 1, 0.0f);
}

void CustomStaticExtensions::PopColor(eng::Camera* camera, eng::Color newColor) {
    if (!camera) return;
    eng::tween::Kill(camera, false);
    eng::tween::Color(camera, newColor, 0.35f);
}

}  // namespace tarrowin
