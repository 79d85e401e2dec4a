#pragma once
// A scripted journey through the game's screens, read from a JSON list of
// events, each with "at" (seconds of real time since start) and one of:
//   {"action": "Play"}                   the control of that menu action is pressed
//   {"key": "Escape", "down": true}      a key goes down (false: up)
//   {"pointer": "down", "x": 640, "y": 360}   a touch in the canvas of a
//                                        1280 x 720 reference (origin top-left;
//                                        "move" and "up" likewise)
//   {"select": "Coral"}                  the store tile or carousel entry of that name is tapped
// An action may add "within": seconds to wait for its control to come on
// screen (a game-over screen after a run of unknown length); later events
// wait behind it, keeping their spacing. Without it, or once that time is up, an action whose
// control is not on screen is invoked directly, with a warning.
// Events fire in the order of "at" (ties keep the file's order), at the
// start of the first frame whose time reaches it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/input/Key.h"

namespace eng {
class Runtime;
}

namespace tarrowin::app {

struct JourneyEvent {
    enum class Kind { Action, Key, Pointer, Select };
    double at = 0;
    Kind kind = Kind::Action;
    std::string name;  // action or select
    double within = 0; // action: how long to wait for its control
    eng::Key key = eng::Key::None;
    bool down = true;
    int phase = 0;     // pointer: 0 down, 1 move, 2 up
    eng::Vec2 position{0, 0};
};

class Journey {
public:
    // Nullopt with `error` naming the file and the event when it is bad.
    static std::optional<Journey> Load(const std::filesystem::path& file, std::string& error);
    static std::optional<Journey> Parse(std::string_view text, const std::string& fileName, std::string& error);

    // Fires the events that are due; call at the start of every frame,
    // paused ones too. The journey's time is the game's unscaled clock plus
    // `pausedSeconds`, the real time the app spent paused (when nothing
    // ticks, that clock stands still).
    void BeforeFrame(eng::Runtime& rt, double pausedSeconds = 0);
    // Notes what the frame showed (a game over with a new best time); call
    // after every frame.
    void AfterFrame();
    int NewHighscores() const { return newHighscores_; }
    bool Done() const { return next_ >= events_.size(); }
    double LastAt() const { return events_.empty() ? 0.0 : events_.back().at; }
    const std::vector<JourneyEvent>& Events() const { return events_; }

private:
    void Fire(const JourneyEvent& e, eng::Runtime& rt);
    std::vector<JourneyEvent> events_;
    size_t next_ = 0;
    double delay_ = 0;  // how long waiting actions have held the journey up
    int newHighscores_ = 0;
    bool sawGameOver_ = false;
};

// The state a journey can check, as one JSON line: scene, balance, equipped
// look, best times, stored volumes and steering; in a level, the colour the
// snake's head wears; with a journey, how many game overs showed a new best time.
std::string StateReport(eng::Runtime& rt, const Journey* journey = nullptr);

}  // namespace tarrowin::app
