#include "game/scenes/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <unordered_map>

#include "engine/audio/AudioListener.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/SoundBank.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/MenuTexts.h"
#include "game/frontend/MenuController.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIFocus.h"
#include "game/scenes/UIKit.h"
#include "engine/render/Lighting.h"
#include "game/scenes/SnakeModels.h"
#include "game/snake/CameraFraming.h"
#include "game/snake/CameraShake.h"
#include "game/snake/CountdownText.h"
#include "game/snake/FadeOut.h"
#include "game/snake/FollowObject.h"
#include "game/snake/GameManager.h"
#include "game/snake/LoadingBarFiller.h"
#include "game/snake/Pickup.h"
#include "game/snake/PlayerController.h"
#include "game/snake/PopupText.h"
#include "game/snake/SnakeLook.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/Timer.h"
#include "game/snake/TutorialScript.h"
#include "game/snake/TrailShifter.h"
#include "game/journal/AchievementUIPopup.h"
#include "game/world/CloudManager.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "game/world/content/WorldContent.h"

namespace tarrowin {
namespace {

// How long a start without input is safe for: longer than anyone needs to react.
constexpr float kClearRunUpSeconds = 3.0f;

// Pickup bonuses are a level's choice: the shared pickup templates get the
// level's share of their designed value each time a level is built.
void ScalePickups(float scale) {
    static std::unordered_map<const eng::Node*, float> designed;
    for (const TemplateRef& t : WorldContent::Get().pickups) {
        eng::Node* n = t.Get();
        if (!n) continue;
        if (auto* p = n->GetComponent<Pickup>()) {
            auto it = designed.find(n);
            if (it == designed.end()) it = designed.emplace(n, p->timeAdd).first;
            p->timeAdd = it->second * scale;
        }
    }
}


// The stick stands where the player's thumb wants it: bottom centre, or in
// a lower corner for one-handed play.
void PlaceStick(eng::UIRect& r, StoredRecords::StickSide side) {
    const float x = side == StoredRecords::StickSide::Left ? 0.0f : side == StoredRecords::StickSide::Right ? 1.0f : 0.5f;
    r.SetAnchors({x, 0}, {x, 0});
    r.anchoredPosition = {x == 0.0f ? 260.0f : x == 1.0f ? -260.0f : 0.0f, 260};
}

// The card behind a help page: a warm, softly shaded panel with a rounded
// border, made once and named as the page ("tutorial/N").
eng::TextureRef TutorialCard(int page) {
    static std::vector<eng::TextureRef> cards;
    if (size_t(page) <= cards.size() && cards[size_t(page) - 1]) return cards[size_t(page) - 1];
    constexpr int w = 240, h = 130, r = 18;
    auto t = eng::Texture::Solid("tutorial/" + std::to_string(page), w, h, {0, 0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance outside the rounded rectangle, in pixels.
            const float dx = std::max({float(r - x), float(x - (w - 1 - r)), 0.0f});
            const float dy = std::max({float(r - y), float(y - (h - 1 - r)), 0.0f});
            const float out = std::sqrt(dx * dx + dy * dy) - float(r);
            if (out > 0.5f) continue;
            const float alpha = std::clamp(0.5f - out, 0.0f, 1.0f);
            const float shade = 0.92f + 0.06f * float(y) / float(h);
            eng::Color c = out > -5.0f ? eng::Color(0.98f, 0.76f, 0.26f, alpha)
                                       : eng::Color(shade, shade * 0.98f, shade * 0.93f, alpha);
            t->SetPixel(x, y, c);
        }
    if (cards.size() < size_t(page)) cards.resize(size_t(page));
    cards[size_t(page) - 1] = t;
    return t;
}

// Keeps the caption on the page the help shows.
class TutorialCaption final : public eng::ComponentOf<TutorialCaption> {
public:
    std::vector<std::string> pages;
    eng::Ref<eng::UIText> text;
    void LateUpdate() override {
        eng::UIText* t = text.Get();
        const int page = TutorialScript::pagesSkipped;
        if (t && page >= 0 && size_t(page) < pages.size() && t->text != pages[size_t(page)]) t->text = pages[size_t(page)];
    }
};

eng::Node* PopupTemplate(eng::SceneGraph& g) {
    static eng::Ref<eng::Node> tpl;
    if (tpl && tpl->Graph() == &g) return tpl.Get();
    eng::Node* t = g.CreateTemplate("Popup Text");
    // A deep gold, outlined by the renderer: it reads over snow and sand alike.
    t->AddComponent<eng::TextMesh>()->color = {1.0f, 0.78f, 0.16f, 1};
    t->AddComponentWith<PopupText>([](PopupText& p) { p.duration = 1.0f; });
    tpl = t;
    return t;
}

eng::Node* PieceTemplate(eng::SceneGraph& g) {
    static eng::Ref<eng::Node> tpl;
    if (tpl && tpl->Graph() == &g) return tpl.Get();
    tpl = MakeSnakePieceTemplate(g);
    return tpl.Get();
}

// The game-over screen takes the keyboard's focus on its first button, so
// Enter restarts at once.
class GameOverFocus final : public eng::ComponentOf<GameOverFocus> {
public:
    eng::Ref<eng::Node> first;
    void Start() override {
        if (eng::Node* n = first.Get()) eng::ui::SetSelected(n);
    }
    void RemapReferences(const eng::CloneMap& map) override { first = map.Map(first); }
};

// The moment the run ends: the game-over screen's content jolts and
// settles, over a flash in the colour of what ended it. On real time, as
// the game itself stands frozen.
class GameOverMoment final : public eng::ComponentOf<GameOverMoment> {
public:
    static constexpr float kLength = 0.6f;
    eng::Ref<eng::Node> content;  // shaken
    eng::Ref<eng::UIImage> flash;
    void Start() override {
        began_ = eng::Time::UnscaledTime();
        const GameManager* m = GameManager::Instance.Get();
        const auto reason = m ? m->lostReason : GameManager::LostGameReason::TIMEOUT;
        color_ = reason == GameManager::LostGameReason::TIMEOUT ? eng::Color(1.0f, 0.85f, 0.35f, 1)
                                                                 : eng::Color(0.95f, 0.25f, 0.2f, 1);
        shake_ = StoredRecords::ReducedMotion() ? 0.0f : 28.0f;  // the flash alone tells of the loss
        Update();
    }
    void Update() override {
        const float t = std::clamp((eng::Time::UnscaledTime() - began_) / kLength, 0.0f, 1.0f);
        const float fade = (1 - t) * (1 - t);
        if (eng::Node* n = content.Get())
            if (auto* r = n->GetComponent<eng::UIRect>())
                r->anchoredPosition = eng::Vec2(std::sin(t * 47.0f), std::cos(t * 38.0f) * 0.6f) * (shake_ * fade);
        if (eng::UIImage* f = flash.Get()) f->color = {color_.x, color_.y, color_.z, 0.55f * fade};
    }
    void RemapReferences(const eng::CloneMap& map) override {
        content = map.Map(content);
        flash = map.Map(flash);
    }

private:
    float began_ = 0;
    float shake_ = 28;
    eng::Color color_{1, 1, 1, 1};
};

// The clock's plate shows only while the clock shows a time (not during the
// countdown, nor in screenshot mode).
class ClockPlate final : public eng::ComponentOf<ClockPlate> {
public:
    eng::Ref<eng::TextMesh> clock;
    void LateUpdate() override {
        const eng::TextMesh* t = clock.Get();
        if (auto* image = GetNode()->GetComponent<eng::UIImage>()) image->enabled = t && !t->text.empty();
    }
    void RemapReferences(const eng::CloneMap& map) override { clock = map.Map(clock); }
};

// The count's plate shows while a count does, as wide as "GO" needs.
class CountPlate final : public eng::ComponentOf<CountPlate> {
public:
    static constexpr float kAlpha = 0.9f;
    eng::Ref<eng::UIText> count;
    void LateUpdate() override {
        const eng::UIText* t = count.Get();
        const bool shown = t && t->IsActiveAndEnabled() && t->color.w > 0.0f && !t->text.empty();
        // Steady through most of each digit's fade, so the count does not
        // blink; it goes with the digit's last part, rather than stand empty.
        if (auto* image = GetNode()->GetComponent<eng::UIImage>()) {
            image->enabled = shown;
            if (t) image->color.w = kAlpha * std::clamp(t->color.w / 0.6f, 0.0f, 1.0f);
        }
        if (auto* r = GetNode()->GetComponent<eng::UIRect>(); r && t)
            r->sizeDelta = {t->text.size() > 1 ? 500.0f : 300.0f, 290.0f};
    }
    void RemapReferences(const eng::CloneMap& map) override { count = map.Map(count); }
};

// A play pass begins from what the session's first one began from, whichever
// way it came (after a loading pass, or a quick restart's none), so the same
// seed plays alike either way:
// - the physics keeps its shapes relative to an origin the origin shifts
//   move, and where it stands sets the rounding of every hit;
// - routines resume in slot order, so the order of the chunks' builds (and
//   of their random draws) follows from how earlier routines left the slots.
// The first play pass keeps what its way in left: seeds and daily runs
// played before play on as they did.
void BeginAsTheFirstPlayPass() {
    SessionManager* session = SessionManager::Instance.Get();
    if (!session || !session->levelPlayed) return;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::Current();
    const eng::Vec3 origin = physics ? physics->Origin() : eng::Vec3(0.0f);
    if (!session->playOrigin) {
        session->playOrigin = origin;
        return;
    }
    if (physics && origin != *session->playOrigin) physics->ShiftOrigin(*session->playOrigin - origin);
    if (eng::RoutineRunner* routines = eng::RoutineRunner::Current()) routines->SortFreeSlots();
}

}  // namespace

void BuildPersistentManagers(eng::SceneGraph& g) {
    // Each would remove a second copy of itself; a scene made after the first
    // simply does not make one (a listener on a doomed copy would still be
    // heard for a frame).
    if (!SessionManager::Instance)
        g.CreateNode("Session")->AddComponentWith<SessionManager>(
            [](SessionManager& s) { WorldContent::Get().FillSession(s); });
    if (!AudioController::Instance) {
        eng::Node* audio = g.CreateNode("Audio");
        audio->AddComponent<eng::AudioListener>();
        audio->AddComponentWith<AudioController>([](AudioController& a) { SoundBank::Get().FillController(a); });
    }
    if (!SnakeLooksCollection::Instance) g.CreateNode("Looks")->AddComponent<SnakeLooksCollection>();
}

void BuildLevelScene(eng::SceneGraph& g, int levelIndex) {
    const LevelData level = LoadLevelData(levelIndex);
    const WorldContent& content = WorldContent::Get();
    BuildPersistentManagers(g);
    BeginAsTheFirstPlayPass();

    // The level's own chunk templates, whichever session is in charge.
    if (SessionManager* session = SessionManager::Instance.Get()) {
        std::vector<TemplateRef> presets;
        for (const std::string& name : level.chunkTemplates)
            if (eng::Node* t = content.ChunkTemplate(name)) presets.push_back(t);
        if (presets.empty())
            for (const std::string& name : content.ChunkTemplateNames()) presets.push_back(content.ChunkTemplate(name));
        session->chunkPresets = presets;
        // The same grounds and waters in this level's colours: the draw
        // picks the same surfaces (and so the same rules) as in any level.
        session->groundBudles = content.GroundBundlesFor(level.look);
        session->waterBlocks = content.WaterBlocksFor(level.look);
    }
    const content::WorldLook& look = content.Look(level.look);
    ScalePickups(level.timeAddScale);
    // A quick restart comes from a frozen game over; the world is built as
    // after a loading pass, whose clock runs (the first chunks read it).
    if (SessionManager* session = SessionManager::Instance.Get())
        if (session->quickStart && session->levelPlayed) eng::Time::SetTimeScale(1);

    // The catalogue first: the streamer and the countdown rely on it.
    g.CreateNode("World Objects")->AddComponentWith<WorldObjects>([&](WorldObjects& w) { content.FillCatalogue(w); });

    // The snake, facing into the chunk it starts in, its pieces laid behind.
    const eng::Vec3 heading = glm::normalize(eng::Vec3(1, 0, 1));
    const eng::Vec3 start(1.0f, 1.0f, 1.0f);
    eng::Node* snake = g.CreateNode("Snake");
    snake->SetActive(false);  // wakes once it is whole
    auto* movement = snake->AddComponentWith<SnakeMovement>([&](SnakeMovement& m) {
        m.speed = level.speed;
        m.rotationSpeed = level.rotationSpeed;
        m.playerPiece = PieceTemplate(g);
    });
    eng::Node* head = g.CreateNode("Head", snake);
    head->SetPositionAndRotation(start, eng::math::LookRotation(heading));
    DressSnakeHead(head);
    // The on-screen stick has a canvas of its own, so touch steering can
    // remove it whole; it must exist before the controller wakes.
    eng::Node* controls = g.CreateNode("Controls");
    controls->AddComponentWith<eng::Canvas>([](eng::Canvas& c) {
        c.matchWidthOrHeight = 0.5f;
        c.sortOrder = -1;  // under the run's screens (game over, fades)
    });
    controls->AddComponent<eng::UIRect>();
    if (eng::UIJoystick* stick = eng::ui::CreateJoystick(g, controls, 300))
        if (auto* r = stick->GetNode()->GetComponent<eng::UIRect>()) PlaceStick(*r, StoredRecords::StickPlace());
    auto* controller = head->AddComponentWith<PlayerController>([&](PlayerController& p) {
        p.controllerCanvas = controls;
        p._direction = heading;
        p.popupText = PopupTemplate(g);
    });
    movement->playerController = controller;
    movement->BodyParts.push_back(head);
    for (int i = 1; i <= level.startPieces; ++i) {
        eng::Node* piece = g.Instantiate(*PieceTemplate(g), start - heading * (0.3f * i), head->Rotation(), snake);
        movement->BodyParts.push_back(piece);
    }
    eng::Node* trail = g.CreateNode("Trail", head);  // its points follow the head
    // A track pressed into the ground rather than a ribbon over it: a
    // see-through shade of the level's own (a white one reads as a stripe
    // on sand and vanishes on snow), on the ground under the body and a
    // little wider, so the snake lies in its groove and the track fades out
    // behind it.
    trail->AddComponentWith<TrailOnGround>([&](TrailOnGround& t) { t.head = controller; });
    trail->AddComponentWith<eng::TrailRenderer>([&](eng::TrailRenderer& t) {
        t.time = 3.0f;
        t.startWidth = 0.62f;
        t.endWidth = 0.12f;
        t.startColor = look.trail;
        t.endColor = {look.trail.x, look.trail.y, look.trail.z, 0};
        t.fadeShare = 0.4f;  // even along the body, fading behind the tail
        t.flat = true;
    });
    movement->_trailShifter = trail->AddComponent<TrailShifter>();
    snake->AddComponentWith<SnakeLook>([&](SnakeLook& l) { l._snakeMovement = movement; });

    g.CreateNode("Map")->AddComponentWith<MapGenerator>([&](MapGenerator& m) {
        m._player = head;
        // With no input the snake runs straight on: keep enemies off the
        // ground it covers in its first seconds (at its fastest, on ice),
        // plus the reach of its probes.
        const float reach = level.speed * kClearRunUpSeconds * 1.15f + 1.0f;
        m.startPathFrom = {start.x, start.z};
        m.startPathTo = eng::Vec2(start.x, start.z) + eng::Vec2(heading.x, heading.z) * reach;
        m.startPathClearance = 2.0f;
    });
    snake->SetActive(true);

    // The camera looks along the stick's up and frames the view for the
    // screen; it keeps its offset from the head.
    eng::Node* cam = g.CreateNode("Main Camera");
    cam->tag = "MainCamera";
    const Framing framing = CameraFraming::Frame(level.cameraOffset, 16.0f / 9.0f);
    cam->SetPositionAndRotation(start + framing.offset, eng::math::LookRotation(-framing.offset));
    cam->AddComponentWith<eng::Camera>([&](eng::Camera& c) {
        c.fieldOfView = framing.fieldOfView;
        c.backgroundColor = look.sky;
    });
    eng::Lighting& air = eng::Lighting::Current();
    air = eng::Lighting{};
    air.sunColor = look.sun;
    air.skyAmbient = look.skyAmbient;
    air.groundAmbient = look.groundAmbient;
    air.fogColor = look.fog;
    air.fogStart = look.fogStart * framing.fogEnd;
    air.fogEnd = framing.fogEnd;
    cam->AddComponentWith<FollowObject>([&](FollowObject& f) { f.follow = head; });
    cam->AddComponentWith<CameraFraming>([&](CameraFraming& f) {
        f.levelOffset = level.cameraOffset;
        f.fogStartShare = look.fogStart;
    });
    cam->AddComponent<CameraShake>();

    g.CreateNode("Clouds")->AddComponentWith<CloudManager>([&](CloudManager& c) {
        content.FillClouds(c);
        c.speed = level.clouds.speed;
        c.frequency = level.clouds.frequency;
        c.enableDisableRandom = level.clouds.hiddenOneIn;
    });

    // Screens of a run.
    eng::Node* canvas = g.CreateNode("Canvas");
    canvas->AddComponentWith<eng::Canvas>([](eng::Canvas& c) { c.matchWidthOrHeight = 0.5f; });
    canvas->AddComponent<eng::UIRect>();
    // Its actions serve the game-over and pause screens; it applies the
    // stored volumes at once and again when the countdown asks.
    canvas->AddComponentWith<MenuController>([](MenuController& m) { m.storeLink = MenuTexts::StoreLink(); });

    // A dark plate under the clock keeps it readable over snow as over grass.
    eng::Node* plate = uikit::Child(g, canvas, "Clock Plate", {0.5f, 1}, {0.5f, 1}, {330, 116}, {0, -90});
    auto* plateImage = plate->AddComponent<eng::UIImage>();
    plateImage->color = {0.05f, 0.07f, 0.11f, 0.94f};
    plateImage->raycastTarget = false;
    eng::Node* clock = uikit::Child(g, canvas, "Clock", {0.5f, 1}, {0.5f, 1}, {360, 120}, {0, -90});
    auto* clockText = clock->AddComponent<eng::TextMesh>();
    clockText->fontSize = 88;
    plate->AddComponentWith<ClockPlate>([&](ClockPlate& p) { p.clock = clockText; });
    plateImage->enabled = false;
    clock->AddComponentWith<Timer>([&](Timer& t) {
        t.timeLeft = level.timeLeft;
        t.totalTime = 0;
    });

    eng::Node* gameover = uikit::Child(g, canvas, "Game Over", {0, 0}, {1, 1});
    gameover->AddComponent<eng::UIImage>()->color = {0.05f, 0.07f, 0.12f, 0.72f};
    auto* flash = uikit::Child(g, gameover, "Flash", {0, 0}, {1, 1})->AddComponent<eng::UIImage>();
    flash->color = {1, 1, 1, 0};
    flash->raycastTarget = false;
    // Everything that shakes at the moment of the loss.
    eng::Node* body = uikit::Child(g, gameover, "Body", {0, 0}, {1, 1});
    eng::UIText* reasonText = uikit::Label(g, body, "Reason", "", 72, {0.5f, 0.5f}, {1000, 110}, {0, 300}, uikit::kAccent);
    eng::Node* score = uikit::Child(g, body, "Score", {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 220}, {0, 130});
    auto* scoreText = score->AddComponent<eng::UIText>();
    scoreText->fontSize = 84;
    scoreText->bestFit = true;
    scoreText->minFontSize = 40;
    scoreText->maxFontSize = 84;
    scoreText->alignment = eng::TextAnchor::MiddleCenter;
    eng::UIText* detailsText = uikit::Label(g, body, "Details", "", 50, {0.5f, 0.5f}, {1000, 90}, {0, -30});
    // Restart first: Enter plays again, Escape goes to the menu.
    eng::Node* restart = uikit::ActionButton(g, body, "Restart", "Restart", {0.5f, 0.5f}, {360, 120}, {-390, -170},
                                             uikit::kAccent);
    eng::Node* share = uikit::ActionButton(g, body, "Share", "Share", {0.5f, 0.5f}, {360, 120}, {0, -170}, uikit::kInk);
    eng::Node* menu = uikit::ActionButton(g, body, "Menu", "Menu", {0.5f, 0.5f}, {360, 120}, {390, -170}, uikit::kInk);
    gameover->AddComponentWith<GameOverFocus>([&](GameOverFocus& f) { f.first = restart; });
    gameover->AddComponentWith<GameOverMoment>([&](GameOverMoment& m) {
        m.content = body;
        m.flash = flash;
    });
    // A row across a wide window, a column down a tall one.
    gameover->AddComponentWith<uikit::Responsive>([&](uikit::Responsive& r) {
        r.portraitDesign = {1080, 1500};
        r.landscapeDesign = {1300, 900};
        eng::Ref<eng::Node> reasonRef = reasonText->GetNode(), scoreRef = score, detailsRef = detailsText->GetNode(),
                            a = restart, b = share, c = menu;
        r.apply = [reasonRef, scoreRef, detailsRef, a, b, c](eng::Vec2 size, bool portrait, float k) {
            const eng::Vec2 mid{0.5f, 0.5f};
            const float lift = portrait ? 220.0f : 0.0f;
            // The column, from the reason's top to the last button's foot.
            const float top = 355 + lift, bottom = portrait ? -425.0f : -230.0f;
            // A journal pop-up granted now rests at the top of the screen:
            // the column keeps below it (moved down, and smaller where the
            // room is short), so the reason line stays readable.
            constexpr float kGap = 24;
            const float roomTop = size.y * 0.5f - AchievementUIPopup::kShownBottom - kGap;
            const float roomBottom = -size.y * 0.5f + kGap;
            k = std::min(k, (roomTop - roomBottom) / (top - bottom));
            const float y = std::min(0.0f, roomTop - k * top) / k;  // in design units
            uikit::Place(reasonRef.Get(), mid, {1000, 110}, {0, 300 + lift + y}, k, 72);
            uikit::Place(scoreRef.Get(), mid, {1000, 220}, {0, 130 + lift + y}, k);
            uikit::Place(detailsRef.Get(), mid, {1000, 90}, {0, -30 + lift + y}, k, 50);
            if (portrait) {
                uikit::Place(a.Get(), mid, {520, 130}, {0, -40 + y}, k, 60);
                uikit::Place(b.Get(), mid, {520, 130}, {0, -200 + y}, k, 60);
                uikit::Place(c.Get(), mid, {520, 130}, {0, -360 + y}, k, 60);
            } else {
                uikit::Place(a.Get(), mid, {360, 120}, {-390, -170 + y}, k, 56);
                uikit::Place(b.Get(), mid, {360, 120}, {0, -170 + y}, k, 56);
                uikit::Place(c.Get(), mid, {360, 120}, {390, -170 + y}, k, 56);
            }
            if (eng::Node* s = scoreRef.Get())
                if (auto* t = s->GetComponent<eng::UIText>()) {
                    t->maxFontSize = std::max(1, int(84 * k));
                    t->minFontSize = std::max(1, int(40 * k));
                }
        };
    });
    gameover->SetActive(false);
    g.CreateNode("Game Manager")->AddComponentWith<GameManager>([&](GameManager& m) {
        m.gameoverScreen = gameover;
        m.scoreUI = scoreText;
        m.reasonUI = reasonText;
        m.detailsUI = detailsText;
    });

    eng::Node* fadeNode = uikit::Child(g, canvas, "Fade", {0, 0}, {1, 1});
    auto* fadeImage = fadeNode->AddComponent<eng::UIImage>();
    fadeImage->color = {0, 0, 0, 0};
    fadeImage->raycastTarget = false;  // a veil, not a wall: faded out, it must not swallow taps
    fadeNode->SetActive(false);
    g.CreateNode("Fade Out")->AddComponentWith<FadeOut>([&](FadeOut& f) { f.image = fadeImage; });

    eng::Node* cover = uikit::Child(g, canvas, "Cover", {0, 0}, {1, 1});
    auto* coverImage = cover->AddComponent<eng::UIImage>();
    coverImage->color = {0, 0, 0, 1};
    coverImage->raycastTarget = false;  // stays up, faded to nothing, through the whole run
    eng::Node* loading = uikit::Child(g, cover, "Loading", {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 140}, {0, 40});
    auto* loadingText = loading->AddComponent<eng::UIText>("Loading");
    loadingText->color = {0.75f, 0.8f, 0.9f, 1};
    loadingText->fontSize = 80;
    loadingText->alignment = eng::TextAnchor::MiddleCenter;
    // Under the loading text, so it shows only while the loading pass runs.
    eng::Node* bar = uikit::Child(g, loading, "Loading Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {700, 24}, {0, -100});
    auto* barImage = bar->AddComponent<eng::UIImage>();
    barImage->color = {0.98f, 0.8f, 0.3f, 1};
    barImage->type = eng::ImageType::Filled;
    barImage->fillAmount = 0;
    bar->AddComponent<LoadingBarFiller>();
    loading->SetActive(false);

    // First-time help: one page per tap, click or key, shown until read to
    // the end once. Its own canvas, over the cover and the count: it is read
    // on the loading screen, and the countdown waits for its last page.
    if (!level.tutorial.empty()) {
        eng::Node* panel = g.CreateNode("Tutorial");
        panel->AddComponentWith<eng::Canvas>([](eng::Canvas& c) {
            c.matchWidthOrHeight = 0.5f;
            c.sortOrder = 10;
        });
        panel->AddComponent<eng::UIRect>();
        eng::Node* veil = uikit::Child(g, panel, "Veil", {0, 0}, {1, 1});
        veil->AddComponent<eng::UIImage>()->color = {0.02f, 0.03f, 0.06f, 0.55f};
        eng::Node* page = uikit::Child(g, panel, "Page", {0.5f, 0.5f}, {0.5f, 0.5f}, {960, 520});
        page->AddComponent<eng::UIImage>();
        eng::Node* caption = uikit::Child(g, page, "Caption", {0, 0}, {1, 1}, {-120, -160}, {0, 30});
        auto* captionText = caption->AddComponent<eng::UIText>(level.tutorial.front());
        captionText->fontSize = 64;
        captionText->alignment = eng::TextAnchor::MiddleCenter;
        captionText->color = {0.10f, 0.12f, 0.18f, 1};
        eng::Node* hint = uikit::Child(g, page, "Hint", {0.5f, 0}, {0.5f, 0}, {900, 80}, {0, 70});
        auto* hintText = hint->AddComponent<eng::UIText>("Tap or press any key to go on");
        hintText->fontSize = 40;
        hintText->alignment = eng::TextAnchor::MiddleCenter;
        hintText->color = {0.35f, 0.38f, 0.45f, 1};
        page->AddComponentWith<TutorialScript>([&](TutorialScript& t) {
            for (size_t i = 0; i < level.tutorial.size(); ++i) t.images.push_back(TutorialCard(int(i) + 1));
        });
        page->AddComponentWith<TutorialCaption>([&](TutorialCaption& c) {
            c.pages = level.tutorial;
            c.text = captionText;
        });
    }

    eng::Node* host = uikit::Child(g, canvas, "Countdown", {0, 0}, {1, 1});
    // Above the snake (which the camera keeps near the middle), wide enough
    // for "GO" on one line.
    // A dark plate behind the count, as behind the clock: the halo alone
    // thins out over snow and sand.
    eng::Node* countPlate = uikit::Child(g, host, "Count Plate", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 290}, {0, 300});
    auto* countPlateImage = countPlate->AddComponent<eng::UIImage>();
    countPlateImage->color = {0.05f, 0.07f, 0.11f, CountPlate::kAlpha};
    countPlateImage->raycastTarget = false;
    countPlateImage->enabled = false;
    eng::Node* count = uikit::Child(g, host, "Count", {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 300}, {0, 300});
    auto* countText = count->AddComponent<eng::UIText>("3");
    countPlate->AddComponentWith<CountPlate>([&](CountPlate& p) { p.count = countText; });
    countText->fontSize = 240;
    countText->alignment = eng::TextAnchor::MiddleCenter;
    count->AddComponentWith<CountdownText>([&](CountdownText& c) {
        c.countdownHost = host;
        c.fade = coverImage;
        c.loadingText = loading;
    });
}

}  // namespace tarrowin
