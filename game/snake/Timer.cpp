/*
 * Update tests whether the coming step crosses a beep mark, moves both clocks by that step, then
 * redraws the text and reports a loss below zero. A stopped time scale or a game not running skips
 * all of it.
 */
#include "game/snake/Timer.h"

#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/snake/GameManager.h"
#include "game/world/SessionManager.h"

namespace tarrowin {

eng::Ref<Timer> Timer::Instance;

namespace {
// A light red, which keeps its contrast on the clock's dark plate.
const eng::Color kRed{1, 0.36f, 0.3f, 1};
const eng::Color kWhite{1, 1, 1, 1};

int Whole(float x) { return static_cast<int>(x); }
// Hundredths of x's fractional part, truncated.
int Hundredths(float x) { return static_cast<int>((x - static_cast<float>(Whole(x))) * 100.0f); }
}  // namespace

// Compares truncated values before and after the step: 10.02 less 0.05 goes from 10 to 9, so it
// beeps.
bool Timer::BeepDue(float t, float dt) {
    if (t > kBeepsFrom) return false;
    const float next = t - dt;
    if (Whole(t) > Whole(next)) return true;
    const int h = Hundredths(t);
    const int hn = Hundredths(next);
    // From 5.52 to 5.47 the hundredths fall from about 52 to 47, passing the half. A change of
    // whole second has already returned, so both values share one whole part.
    if (t <= kHalfBeepsFrom && h >= 51 && hn <= 50) return true;
    if (t <= kQuarterBeepsFrom && ((h >= 26 && hn <= 25) || (h >= 76 && hn <= 75))) return true;
    return false;
}

void Timer::Awake() {
    // A second Timer removes its own node and leaves Instance pointing at the first.
    if (Instance && Instance.Get() != this) {
        if (eng::SceneGraph* scene = eng::SceneGraph::Current()) scene->Remove(GetNode());
        return;
    }
    Instance = this;
    if (!textMesh) textMesh = GetNode()->GetComponent<eng::TextMesh>();
}

void Timer::RemapReferences(const eng::CloneMap& map) { textMesh = map.Map(textMesh); }

void Timer::Update() {
    if (!(eng::Time::TimeScale() > 0)) return;
    GameManager* game = GameManager::Instance.Get();
    if (game && !game->gameRunning) return;

    const float dt = eng::Time::DeltaTime();
    if (BeepDue(timeLeft, dt)) {
        CustomStaticExtensions::Pop(GetNode());
        if (AudioController* audio = AudioController::Instance.Get()) audio->PlayCountdownBeepEffect();
    }
    timeLeft -= dt;
    totalTime += dt;

    if (eng::TextMesh* text = textMesh.Get()) {
        SessionManager* session = SessionManager::Instance.Get();
        text->text = session && session->ScreenshotMode ? std::string() : CustomStaticExtensions::FormatTime(timeLeft);
        text->color = timeLeft < kRedBelow ? kRed : kWhite;
    }

    // Without a GameManager the clock just runs on below zero.
    if (timeLeft < 0 && game) game->LoseGame(GameManager::LostGameReason::TIMEOUT);
}

// totalTime is left alone, so bonus time does not count as time survived.
void Timer::AddTime(float time) {
    timeLeft += time;
    CustomStaticExtensions::Pop(GetNode());
}

}  // namespace tarrowin
