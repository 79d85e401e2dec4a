/*
 * Replays a scripted list of timed events against the running game and reports the state it leaves
 * behind. Parse checks the whole file and sorts the events by time, so playback can trust their
 * fields. Each frame, BeforeFrame fires what has come due through Fire, which presses controls,
 * feeds keys and touches into the runtime's input, or selects a look or level; AfterFrame then
 * watches for new highscores. next_ and delay_ carry the position and the accumulated waiting from
 * frame to frame. StateReport reads the live scene and the stored records, and works without a
 * journey too.
 */
#include "app/Journey.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIFocus.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/MenuController.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/frontend/StoreViewController.h"
#include "game/scenes/LevelData.h"
#include "game/snake/GameManager.h"
#include "game/snake/SnakeMovement.h"
#include "engine/render/MeshRenderer.h"

namespace tarrowin::app {
namespace {

// Pointer positions in a journey file are measured on this size and scaled to the real screen when
// fired.
constexpr eng::Vec2 kReference{1280, 720};
// Down, move and up share one finger id, so the input sees them as a single touch.
constexpr int kJourneyFinger = 7;
constexpr double kMaxSeconds = 3600;

// Named keys must match in case, while letters are taken in either: "c" and "C" both give Key::A +
// 2. The arithmetic relies on the letters and the digits each being consecutive in eng::Key. An
// unknown name gives nullopt, which Parse turns into an error.
std::optional<eng::Key> KeyNamed(const std::string& name) {
    static const std::pair<const char*, eng::Key> named[] = {
        {"Left", eng::Key::Left},   {"Right", eng::Key::Right},   {"Up", eng::Key::Up},
        {"Down", eng::Key::Down},   {"Enter", eng::Key::Enter},   {"Escape", eng::Key::Escape},
        {"Space", eng::Key::Space}, {"Backspace", eng::Key::Backspace}, {"Tab", eng::Key::Tab},
    };
    for (const auto& [n, k] : named)
        if (name == n) return k;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return eng::Key(int(eng::Key::A) + (name[0] - 'A'));
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return eng::Key(int(eng::Key::A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return eng::Key(int(eng::Key::Digit0) + (name[0] - '0'));
    return std::nullopt;
}

// Searches depth first, a parent before its children. An inactive node hides its whole subtree,
// but a matching node that is merely unreachable does not end the search, so another control with
// the same action can still be found.
eng::Node* FindControl(eng::Node* n, const std::string& action, bool reachableOnly) {
    if (!n->ActiveSelf()) return nullptr;
    if (auto* a = n->GetComponent<MenuAction>(); a && a->action == action)
        if (!reachableOnly || eng::ui::IsReachable(n, eng::Screen::Size())) return n;
    for (eng::Node* c : n->Children())
        if (eng::Node* hit = FindControl(c, action, reachableOnly)) return hit;
    return nullptr;
}

eng::Node* FindControl(eng::SceneGraph& g, const std::string& action, bool reachableOnly) {
    for (eng::Node* root : g.Roots())
        if (eng::Node* n = FindControl(root, action, reachableOnly)) return n;
    return nullptr;
}

// As a tap would: the control becomes the selected one and its listeners run.
void Press(eng::Node* n) {
    eng::ui::SetSelected(n);
    eng::ui::SetFocusVisible(false);
    // A control without a UIButton is selected all the same, but nothing runs.
    if (auto* b = n->GetComponent<eng::UIButton>()) b->Invoke();
}

}  // namespace

std::optional<Journey> Journey::Load(const std::filesystem::path& file, std::string& error) {
    std::optional<std::string> text = eng::files::ReadWholeFile(file, eng::kMaxDataFileBytes);
    if (!text) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    return Parse(*text, file.string(), error);
}

// All or nothing: the first bad event sets `error` and discards the journey, so a caller never
// gets part of a script. An empty list is accepted.
std::optional<Journey> Journey::Parse(std::string_view text, const std::string& fileName, std::string& error) {
    // The last argument turns exceptions off; broken text yields a discarded value instead, tested
    // next.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = fileName + ": not valid JSON";
        return std::nullopt;
    }
    if (!json.is_array()) {
        error = fileName + ": a journey is a list of events";
        return std::nullopt;
    }
    Journey j;
    for (size_t i = 0; i < json.size(); ++i) {
        const nlohmann::json& e = json[i];
        // Events are numbered from one in messages, so index 0 is reported as event 1. Returning
        // nullopt from here lets each check fail in a single statement.
        auto fail = [&](const std::string& why) {
            error = fileName + ", event " + std::to_string(i + 1) + ": " + why;
            return std::nullopt;
        };
        if (!e.is_object()) return fail("is not an object");
        auto at = e.find("at");
        // An hour bounds a journey as it bounds a run: a later event would
        // keep the headless loop going for ever.
        if (at == e.end() || !at->is_number() || !(at->get<double>() >= 0 && at->get<double>() <= kMaxSeconds))
            return fail("needs \"at\", seconds from 0 to 3600");
        JourneyEvent ev;
        ev.at = at->get<double>();
        if (e.contains("within") && !e.contains("action")) return fail("only an action can wait \"within\"");
        // Counting the keys catches both none and several: an event with "key" and "action" counts
        // 2 and is refused. The chain below depends on it, as it would otherwise take the first
        // match silently.
        const int kinds = int(e.contains("action")) + int(e.contains("key")) + int(e.contains("pointer")) +
                          int(e.contains("select"));
        if (kinds != 1) return fail("needs exactly one of \"action\", \"key\", \"pointer\" or \"select\"");
        if (auto a = e.find("action"); a != e.end()) {
            if (!a->is_string() || a->get<std::string>().empty()) return fail("\"action\" must name an action");
            ev.kind = JourneyEvent::Kind::Action;
            ev.name = a->get<std::string>();
            if (auto w = e.find("within"); w != e.end()) {
                if (!w->is_number() || !(w->get<double>() >= 0 && w->get<double>() <= kMaxSeconds))
                    return fail("\"within\" must be seconds from 0 to 3600");
                ev.within = w->get<double>();
            }
        } else if (auto k = e.find("key"); k != e.end()) {
            std::optional<eng::Key> key = k->is_string() ? KeyNamed(k->get<std::string>()) : std::nullopt;
            if (!key) return fail("\"key\" names no key the game reads: " + k->dump());
            auto down = e.find("down");
            if (down != e.end() && !down->is_boolean()) return fail("\"down\" must be true or false");
            ev.kind = JourneyEvent::Kind::Key;
            ev.key = *key;
            // A key event without "down" is a press; a release must say false.
            ev.down = down == e.end() || down->get<bool>();
        } else if (auto p = e.find("pointer"); p != e.end()) {
            const std::string phase = p->is_string() ? p->get<std::string>() : std::string();
            if (phase != "down" && phase != "move" && phase != "up")
                return fail("\"pointer\" must be \"down\", \"move\" or \"up\"");
            // Positions count from the top left corner, and both edges of the reference are
            // allowed, so x may be exactly 1280.
            auto x = e.find("x"), y = e.find("y");
            if (x == e.end() || y == e.end() || !x->is_number() || !y->is_number())
                return fail("a pointer event needs numbers \"x\" and \"y\"");
            const double px = x->get<double>(), py = y->get<double>();
            if (!(px >= 0 && px <= kReference.x && py >= 0 && py <= kReference.y))
                return fail("\"x\" and \"y\" must lie in the 1280 x 720 reference");
            ev.kind = JourneyEvent::Kind::Pointer;
            // Down is 0, move 1 and up 2; Fire tests for the same numbers.
            ev.phase = phase == "down" ? 0 : phase == "move" ? 1 : 2;
            ev.position = {float(px), float(py)};
        } else {
            // Exactly one kind is present and the other three are ruled out, so "select" must
            // exist here. That matters because [] on a const object requires the key to be there.
            const nlohmann::json& s = e["select"];
            if (!s.is_string() || s.get<std::string>().empty()) return fail("\"select\" must name a look or a level");
            ev.kind = JourneyEvent::Kind::Select;
            ev.name = s.get<std::string>();
        }
        j.events_.push_back(ev);
    }
    // The sort is stable because events with the same time must keep their order in the file: a
    // pointer down and up both at 2 s have to fire in that order.
    std::stable_sort(j.events_.begin(), j.events_.end(),
                     [](const JourneyEvent& a, const JourneyEvent& b) { return a.at < b.at; });
    return j;
}

// Call once before each frame's input is handled. `pausedSeconds` is added to the unscaled clock
// before it is compared with the event times.
void Journey::BeforeFrame(eng::Runtime& rt, double pausedSeconds) {
    const double now = eng::Time::UnscaledTime() + pausedSeconds;
    // Several events may fire in one frame. The small margin keeps an event from slipping a frame
    // when summed steps land just short of its time.
    while (next_ < events_.size() && events_[next_].at + delay_ <= now + 1e-6) {
        const JourneyEvent& e = events_[next_];
        const double due = e.at + delay_;
        if (e.kind == JourneyEvent::Kind::Action && e.within > 0) {
            // While its control is missing, a waiting action also holds back everything after it.
            // Once the time allowed is over it fires regardless, and Fire falls back to invoking
            // the action directly.
            if (now < due + e.within && !FindControl(rt.Scene(), e.name, true)) return;
            // The rest of the journey keeps its spacing after the wait.
            delay_ += now - due;
        }
        Fire(e, rt);
        ++next_;
    }
}

// Call after every frame. A highscore is counted only on the frame where the game is first seen to
// be over, so a game over screen that stays up for 200 frames adds one. The flag clears when a
// game runs again or the manager is gone, ready for the next run.
void Journey::AfterFrame() {
    GameManager* gm = GameManager::Instance.Get();
    const bool over = gm && !gm->gameRunning;
    if (over && !sawGameOver_ && gm->scoreUI && gm->scoreUI->text.find("NEW HIGHSCORE") != std::string::npos)
        ++newHighscores_;
    sawGameOver_ = over;
}

void Journey::Fire(const JourneyEvent& e, eng::Runtime& rt) {
    eng::SceneGraph& g = rt.Scene();
    switch (e.kind) {
        case JourneyEvent::Kind::Action: {
            // Looked up again at the moment of firing, since actions without "within" come here
            // unchecked. Only a reachable control is pressed, as a player could press no other.
            if (eng::Node* n = FindControl(g, e.name, true)) {
                Press(n);
            } else if (MenuController* m = MenuController::Current()) {
                eng::Log::Warning("Journey: no control on screen runs '", e.name, "'; the action is invoked directly.");
                eng::ui::SetSelected(nullptr);
                m->InvokeAction(e.name);
            } else {
                eng::Log::Warning("Journey: no menu controller to run '", e.name, "'.");
            }
            break;
        }
        case JourneyEvent::Kind::Key:
            if (e.down) rt.Input().PressKey(e.key);
            else rt.Input().ReleaseKey(e.key);
            break;
        case JourneyEvent::Kind::Pointer: {
            const eng::Vec2 screen = eng::Screen::Size();
            // The file measures y downwards and the input upwards, so y is flipped while scaling:
            // (640, 180) on a 1920 x 1080 screen becomes (960, 810).
            const eng::Vec2 p{e.position.x / kReference.x * screen.x, (1.0f - e.position.y / kReference.y) * screen.y};
            if (e.phase == 0) rt.Input().BeginTouch(kJourneyFinger, p);
            else if (e.phase == 1) rt.Input().MoveTouch(kJourneyFinger, p);
            else rt.Input().EndTouch(kJourneyFinger, p);
            break;
        }
        case JourneyEvent::Kind::Select: {
            // Store tiles are tried before levels, so a name both share selects the tile. Each
            // `break` on success leaves the switch and so skips the warning at the end.
            if (StoreViewController* store = g.FindObjectOfType<StoreViewController>())
                if (StoreItemController* tile = store->TileNamed(e.name)) {
                    Press(tile->GetNode());
                    break;
                }
            if (LevelSelector* sel = LevelSelector::Instance.Get()) {
                auto it = std::find(sel->levelNames.begin(), sel->levelNames.end(), e.name);
                if (it != sel->levelNames.end()) {
                    // ChangeSelection takes a step, not an index: going from level index 1 to
                    // index 4 passes 3, and going back passes a negative number.
                    sel->ChangeSelection(int(it - sel->levelNames.begin()) - sel->selectedId);
                    break;
                }
            }
            eng::Log::Warning("Journey: nothing named '", e.name, "' is on screen to select.");
            break;
        }
    }
}

namespace {
std::string Hex(const eng::Color& c) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "#";
    for (float v : {c.x, c.y, c.z}) {
        // Rounded, then clamped, so colours brighter than 1 still fit two digits: (1, 0.5, 0)
        // becomes "#FF8000". Alpha is not written.
        const int b = std::clamp(int(std::lround(v * 255.0f)), 0, 255);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
}  // namespace

// Call while the scenes are still alive, as several values come from live objects. Where the looks
// collection is absent, the balance and the look come from the stored records instead.
std::string StateReport(eng::Runtime& rt, const Journey* journey) {
    nlohmann::json best = nlohmann::json::object();
    for (int i = 0; i < kLevelCount; ++i) {
        const std::string key = LevelSelector::BestTimeKey(i);
        // Levels without a stored time are left out rather than reported as zero.
        if (std::optional<float> t = StoredRecords::BestTime(key)) best[key] = *t;
    }
    SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get();
    eng::KeyValueStore& kv = eng::KeyValueStore::Current();
    // Settings never stored are reported with their defaults: joystick steering here,
    // DEFAULT_VOLUME for the two volumes below.
    const bool joystick = !kv.HasKey(StoredRecords::CONTROLS) || StoredRecords::Controls() == StoredRecords::CONTROLS_JOYSTICK;
    nlohmann::json state{
        {"scene", rt.Scene().ActiveSceneName()},
        {"balance", looks ? looks->GetCurrency() : StoredRecords::Currency()},
        {"equippedLook", looks ? looks->GetCurrentSelection(0) : StoredRecords::CurrentLook()},
        {"bestTimes", best},
        {"audioVolume", kv.HasKey(StoredRecords::AUDIO_VOLUME) ? StoredRecords::AudioVolume() : StoredRecords::DEFAULT_VOLUME},
        {"sfxVolume", kv.HasKey(StoredRecords::SFX_VOLUME) ? StoredRecords::SfxVolume() : StoredRecords::DEFAULT_VOLUME},
        {"steering", joystick ? "Joystick" : "Touch"},
    };
    // The head's colour comes from its own renderer or else from one among its children. Without a
    // snake, a head or a material, the "head" key is simply missing.
    if (SnakeMovement* snake = rt.Scene().FindObjectOfType<SnakeMovement>())
        if (!snake->BodyParts.empty())
            if (eng::Node* head = snake->BodyParts.front().Get()) {
                eng::MeshRenderer* r = head->GetComponent<eng::MeshRenderer>();
                if (!r) r = head->GetComponentInChildren<eng::MeshRenderer>(true);
                if (r && r->SharedMaterial()) state["head"] = Hex(r->SharedMaterial()->color);
            }
    if (journey) state["newHighscores"] = journey->NewHighscores();
    return state.dump();
}

}  // namespace tarrowin::app
