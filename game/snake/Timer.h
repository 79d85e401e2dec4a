#pragma once
// The round clock of a level: counts the time left down and the time
// survived up, shows the time left on its node's text, turns it red in the
// last seconds and beeps ever faster toward zero. It only runs while the
// global time scale is above 0 and the run is going; running out ends the
// run through GameManager. Pickups add time through AddTime.
#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class Timer : public eng::ComponentOf<Timer> {
public:
    static constexpr float kBeepsFrom = 11.1f;         // one beep a second from here down
    static constexpr float kHalfBeepsFrom = 6.1f;      // ... and on the half seconds
    static constexpr float kQuarterBeepsFrom = 3.1f;   // ... and on the quarters
    static constexpr float kRedBelow = 6.0f;

    static eng::Ref<Timer> Instance;

    float timeLeft = 30;
    float totalTime = 0;
    eng::Ref<eng::TextMesh> textMesh;  // empty: the one on this node, found on creation

    void Awake() override;
    void Update() override;
    void RemapReferences(const eng::CloneMap& map) override;

    void AddTime(float time);
    float TotalTime() const { return totalTime; }

    // Whether a frame of `dt` seconds starting at `t` seconds left crosses a
    // beep mark: a whole second, a half below 6.1 s, a quarter below 3.1 s.
    static bool BeepDue(float t, float dt);
};

}  // namespace tarrowin
