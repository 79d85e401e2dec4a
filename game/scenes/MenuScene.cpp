#include "game/scenes/MenuScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/GridLayout.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/UIText.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/UIButton.h"
#include "engine/render/UISlider.h"
#include "engine/render/Material.h"
#include "game/frontend/ConfirmationDialogue.h"
#include "game/frontend/LevelPreviews.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/MenuController.h"
#include "game/frontend/Pictures.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/frontend/StoreItemController.h"
#include "game/frontend/StoreViewController.h"
#include "game/scenes/DailyPanel.h"
#include "game/scenes/MenuTexts.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/foundation/StoredRecords.h"
#include "game/journal/AchievementToggle.h"
#include "game/snake/SnakeLook.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/SnakeModels.h"
#include "game/scenes/UIKit.h"
#include "game/services/AchievmentsScript.h"
#include "game/services/ServiceScreens.h"
#include "game/services/WebURL.h"

namespace tarrowin {
namespace {

// Turns the backdrop slowly on real time, so it moves whatever the time
// scale, and fits it into the room the menu's layout leaves for it (a UI
// node with nothing on it): beside the level's column in landscape, under
// the daily run's panel in portrait. Nothing of the snake sits behind text.
class MenuBackdropSpin final : public eng::ComponentOf<MenuBackdropSpin> {
public:
    float degreesPerSecond = 6;
    eng::Ref<eng::Node> room;
    eng::Ref<eng::Node> model;  // hidden when the room is too small to show it
    // The coil's extent around the root: its ground's corners turn through
    // this radius, from its underside to the top of the pieces.
    float radius = 4.7f, bottom = -0.7f, top = 0.7f;
    // Where it stands from the camera; the scale brings it to the room's size.
    float distance = 36;

    void RemapReferences(const eng::CloneMap& map) override {
        room = map.Map(room);
        model = map.Map(model);
    }
    void Update() override {
        eng::Node* n = GetNode();
        n->SetLocalRotation(n->LocalRotation() * eng::math::TurnY(degreesPerSecond * eng::Time::UnscaledDeltaTime()));
        Fit();
    }

private:
    void Fit() {
        eng::Node* n = GetNode();
        const eng::Camera* cam = eng::Camera::Main();
        const eng::Node* r = room.Get();
        const eng::Canvas* canvas = r ? eng::ui::RootCanvasOf(r) : nullptr;
        if (!cam || !canvas) return;
        const eng::Vec2 screen = eng::Screen::Size();
        const float px = canvas->ScaleFor(screen);
        const eng::Rect u = eng::ui::RectOf(r, canvas->SizeFor(screen));
        const eng::Rect box{u.x * px, u.y * px, u.width * px, u.height * px};
        const eng::Vec2 centre{box.x + box.width * 0.5f, box.y + box.height * 0.5f};
        // The picture's bounds for the coil at `at`, scaled by `scale`.
        auto measure = [&](const eng::Vec3& at, float scale, eng::Vec2& lo, eng::Vec2& hi) {
            lo = {1e9f, 1e9f}, hi = {-1e9f, -1e9f};
            for (int i = 0; i < 16; ++i) {
                const float a = float(i) * 6.2831853f / 16;
                for (float y : {bottom, top}) {
                    const eng::Vec3 local(std::cos(a) * radius, y, std::sin(a) * radius);
                    const eng::Vec3 p = cam->WorldToScreenPoint(at + local * scale, screen);
                    lo = glm::min(lo, eng::Vec2(p.x, p.y));
                    hi = glm::max(hi, eng::Vec2(p.x, p.y));
                }
            }
        };
        // On the ray through the room's centre, scaled to fit (the coil is
        // small beside its distance, so its picture grows with the scale).
        eng::Vec3 at = cam->ScreenPointToRay(centre, screen).GetPoint(distance);
        eng::Vec2 lo, hi;
        measure(at, 1, lo, hi);
        const eng::Vec2 extent = hi - lo;
        if (!(extent.x > 0 && extent.y > 0)) return;
        // On a tall screen as wide as the room, from its top edge down, running
        // off a short room (behind the buttons) rather than shrinking into it.
        const bool floor = eng::Screen::IsPortrait();
        // Across a wide window the other screens use the room the carousel
        // leaves: the coil shrinks away as the carousel fades out.
        const float with = floor ? 1.0f : r->ActiveInHierarchy() ? eng::ScreenGroup::EffectiveOpacity(r) : 0.0f;
        const float scale = with * (floor ? box.width / extent.x
                                          : 0.94f * std::min(box.width / extent.x, box.height / extent.y));
        // A coil smaller than a thumb is clutter, not decoration.
        const bool shown = std::min(extent.x, extent.y) * scale >= 48.0f;
        if (eng::Node* m = model.Get(); m && m->ActiveSelf() != shown) m->SetActive(shown);
        // The top of the coil is nearer the camera, so its picture sits off the
        // ray: two steps along the view plane put it where it belongs.
        const eng::Vec3 right = cam->GetNode()->Rotation() * eng::Vec3(1, 0, 0);
        const eng::Vec3 up = cam->GetNode()->Rotation() * eng::Vec3(0, 1, 0);
        for (int step = 0; step < 2; ++step) {
            measure(at, scale, lo, hi);
            eng::Vec2 off = (lo + hi) * 0.5f - centre;
            if (floor) off.y = hi.y - (box.y + box.height);
            const float unitsPerPixel = 2 * radius * scale / std::max(hi.x - lo.x, 1.0f);
            at -= (right * off.x + up * off.y) * unitsPerPixel;
        }
        n->SetLocalScale(eng::Vec3(std::max(scale, 1e-3f)));  // never a flat matrix, even hidden
        n->SetLocalPosition(at);
    }
};

MenuBackdropSpin* BuildBackdrop(eng::SceneGraph& g) {
    eng::Node* spin = g.CreateNode("Backdrop");
    auto* fit = spin->AddComponent<MenuBackdropSpin>();
    eng::Node* root = g.CreateNode("Coil", spin);
    fit->model = root;
    auto ground = std::make_shared<eng::Material>("Menu Ground", eng::Color(1, 1, 1, 1));
    eng::Node* patch = g.CreateNode("Meadow", root);
    patch->SetLocalPosition({0, -0.3f, 0});
    patch->AddComponent<eng::MeshRenderer>(eng::mesh::Box({6.6f, 0.8f, 6.6f}, {0.36f, 0.58f, 0.30f, 1}, "Meadow"),
                                           ground);
    // A coil of body pieces ending in the head, laid on a spiral, in the
    // equipped look.
    eng::Node* piece = MakeSnakePieceTemplate(g);
    const SnakeLookPtr look = SnakeLook::EquippedLook();
    // Pieces sit 0.3 apart along the spiral, as they do in a run.
    constexpr int pieces = 56;
    std::vector<eng::Vec3> points;
    float angle = 0;
    for (int i = 0; i <= pieces; ++i) {
        const float radius = 2.6f - 1.8f * float(i) / float(pieces);
        points.push_back({std::cos(angle) * radius, 0.35f, std::sin(angle) * radius});
        angle += 0.3f / radius;
    }
    for (int i = 0; i <= pieces; ++i) {
        const eng::Vec3 p = points[size_t(i)];
        const eng::Vec3 heading = glm::normalize(i < pieces ? points[size_t(i) + 1] - p : p - points[size_t(i) - 1]);
        if (i < pieces) {
            eng::Node* n = g.Instantiate(*piece, root);
            n->SetLocalPosition(p);
            n->SetLocalRotation(eng::math::LookRotation(-heading));
            n->SetActive(true);
            SnakeLook::ApplyMaterial(n, look->GetLoopMaterial(pieces - 1 - i));
        } else {
            eng::Node* head = g.CreateNode("Head", root);
            head->SetLocalPosition(p);
            head->SetLocalRotation(eng::math::LookRotation(heading));
            DressSnakeHead(head);
            SnakeLook::ApplyMaterial(head, look->HeadMaterial());
        }
    }
    eng::Node* cam = g.CreateNode("Main Camera");
    cam->tag = "MainCamera";
    const eng::Vec3 eye(0, 17.0f, -25.0f);
    cam->SetPositionAndRotation(eye, eng::math::LookRotation(eng::Vec3(0, 4.0f, 0) - eye));
    cam->AddComponentWith<eng::Camera>([](eng::Camera& c) {
        c.fieldOfView = 45;
        c.backgroundColor = {0.55f, 0.76f, 0.90f, 1};
    });
    return fit;
}



using namespace uikit;

const eng::Color kDim{0.10f, 0.16f, 0.24f, 1};
const eng::Color kDanger{0.93f, 0.42f, 0.36f, 1};

// Everything the menu's screens are made of, for the layout pass.
struct MenuParts {
    eng::Ref<eng::Node> title, currency;
    // carousel
    eng::Ref<eng::Node> levels, name, preview, previous, next, bestCaption, best, play, total, bar, daily;
    eng::Ref<eng::Node> backdropRoom;  // empty: where the turning snake shows
    // settings
    eng::Ref<eng::Node> settings, settingsTitle, musicLabel, musicSlider, sfxLabel, sfxSlider, steering, moreOptions, wipe,
        settingsBack;
    // the settings' second page: the options, in kOptionActions' order
    eng::Ref<eng::Node> optionsTitle, optionsBack;
    std::vector<eng::Ref<eng::Node>> options;
    // credits
    eng::Ref<eng::Node> credits, creditsTitle, creditsPanel, creditsText, rateLink, moreLink, creditsBack;
    // store
    eng::Ref<eng::Node> store, storeTitle, storeGrid, storeBack;
    // dialogue
    eng::Ref<eng::Node> dialoguePanel, dialogueText, confirm, cancel;
};

// A full-window screen that fades as one.
eng::ScreenGroup* Screen(eng::SceneGraph& g, eng::Node* canvas, const char* name, eng::Ref<eng::Node>& out) {
    eng::Node* n = Child(g, canvas, name, {0, 0}, {1, 1});
    out = n;
    return n->AddComponent<eng::ScreenGroup>();
}

eng::Node* Text(eng::SceneGraph& g, eng::Node* parent, const char* name, const std::string& text, eng::Color color,
                bool fit = true) {
    eng::UIText* t = Label(g, parent, name, text, 56, {0.5f, 0.5f}, {100, 100}, {0, 0}, color);
    if (fit) {
        t->bestFit = true;
        t->maxFontSize = 56;
        t->minFontSize = 20;
    }
    return t->GetNode();
}

eng::UISlider* Slider(eng::SceneGraph& g, eng::Node* parent, const char* name) {
    eng::Node* n = Child(g, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 64});
    auto* track = n->AddComponent<eng::UIImage>();
    track->color = {0.16f, 0.20f, 0.28f, 0.9f};
    track->sprite = pictures::RoundedBox(200, 32, 15);
    eng::Node* fill = Child(g, n, "Fill", {0, 0}, {0, 1});
    fill->GetComponent<eng::UIRect>()->pivot = {0, 0.5f};
    auto* fillImage = fill->AddComponent<eng::UIImage>();
    fillImage->color = kAccent;
    fillImage->sprite = pictures::RoundedBox(200, 32, 15);
    fillImage->raycastTarget = false;
    eng::Node* handle = Child(g, n, "Handle", {0, 0}, {0, 1}, {64, 24});
    auto* handleImage = handle->AddComponent<eng::UIImage>();
    handleImage->sprite = pictures::RoundedBox(64, 64, 31);
    handleImage->color = kInk;
    handleImage->raycastTarget = false;
    auto* s = n->AddComponentWith<eng::UISlider>([&](eng::UISlider& sl) {
        sl.fillRect = fill->GetComponent<eng::UIRect>();
        sl.handleRect = handle->GetComponent<eng::UIRect>();
    });
    s->SetValueWithoutNotify(0.5f);
    return s;
}

void BuildCarousel(eng::SceneGraph& g, eng::Node* canvas, MenuParts& p, LevelSelector& sel) {
    sel.levelSelectionView = Screen(g, canvas, "Levels", p.levels);
    eng::Node* view = p.levels.Get();
    // The title goes with the carousel: the other screens have titles of their own.
    p.title = Label(g, view, "Title", "Tarrowin", 120, {0.5f, 1}, {900, 150}, {0, -110}, kInk)->GetNode();
    p.name = Text(g, view, "Level Name", "", kInk);
    sel.displayName = p.name->GetComponent<eng::UIText>();

    eng::Node* preview = Child(g, view, "Preview", {0.5f, 0.5f}, {0.5f, 0.5f});
    p.preview = preview;
    auto* frame = preview->AddComponent<eng::UIImage>();
    frame->color = {0.06f, 0.09f, 0.14f, 0.55f};
    frame->sprite = pictures::RoundedBox(240, 180, 18);
    eng::Node* picture = Child(g, preview, "Picture", {0, 0}, {1, 1}, {-24, -24});
    auto* image = picture->AddComponent<eng::UIImage>();
    image->raycastTarget = false;
    auto material = std::make_shared<eng::Material>("Level Preview");
    image->material = material;
    sel.levelPreview = image;
    for (int i = 0; i < sel.Count(); ++i) sel.levelPreviewTextures.push_back(LevelPreview(i));
    if (!sel.levelPreviewTextures.empty()) {
        material->SetTexture("_CurrentTexture", sel.levelPreviewTextures.front());
        material->SetTexture("_TransitionTexture", sel.levelPreviewTextures.front());
        material->SetFloat("_GrayScaleSlider", 0);  // the first blend brings the colours in
    }

    p.previous = ActionButton(g, view, "LevelSelectPrevious", "<", {0.5f, 0.5f}, {120, 200}, {0, 0}, kInk, 90);
    p.next = ActionButton(g, view, "LevelSelectNext", ">", {0.5f, 0.5f}, {120, 200}, {0, 0}, kInk, 90);
    sel.previousButton = p.previous;
    sel.nextButton = p.next;
    p.bestCaption = Text(g, view, "Best Caption", "Best time", kDim);
    p.best = Text(g, view, "Best Time", LevelSelector::kNoBestTime, kInk);
    sel.displayScore = p.best->GetComponent<eng::UIText>();
    p.play = ActionButton(g, view, "Play", "Play", {0.5f, 0.5f}, {520, 150}, {0, 0}, kAccent, 80);
    sel.playButton = p.play;
    p.total = Text(g, view, "Total", "", kDim);
    p.daily = BuildDailyPanel(g, view);
    p.backdropRoom = Child(g, view, "Backdrop Room", {0.5f, 0.5f}, {0.5f, 0.5f});

    // The menu's other screens and the journal.
    eng::Node* bar = Child(g, view, "Menu Buttons", {0.5f, 0}, {0.5f, 0});
    p.bar = bar;
    bar->AddComponent<eng::GridLayout>()->alignment = eng::GridAlign::Center;
    for (auto [action, caption] : {std::pair{"Store", "Store"}, {"Settings", "Settings"}, {"Credits", "Credits"},
                                   {"Leaderboards", "Leaderboards"}, {"Journal", "Journal"}, {"Quit", "Quit"}}) {
        eng::Node* b = ActionButton(g, bar, action, caption, {0, 1}, {300, 110}, {0, 0}, kInk, 44);
        // The journal's list opens over the menu (J does the same).
        if (std::string_view(action) == "Journal") b->AddComponent<AchievementToggle>();
    }
}

// The toggles of the settings' second page; their captions are the menu
// controller's.
constexpr const char* kOptionActions[] = {"ToggleQuickRestart", "ToggleColourBlind", "ToggleReducedMotion",
                                          "ToggleLargeText",    "ToggleHaptics",     "ToggleStickSide",
                                          "CycleDeadZone"};

void BuildSettings(eng::SceneGraph& g, eng::Node* canvas, MenuParts& p, LevelSelector& sel, MenuController& menu) {
    sel.settingsScreen = Screen(g, canvas, "Settings Screen", p.settings);
    eng::Node* s = p.settings.Get();
    // Sound, steering and the wipe on the first page; the options for every
    // player on the second, so both read at a phone's size.
    eng::Node* first = Child(g, s, "Page 1", {0, 0}, {1, 1});
    eng::Node* second = Child(g, s, "Page 2", {0, 0}, {1, 1});
    p.settingsTitle = Text(g, first, "Title", "Settings", kInk);
    p.musicLabel = Text(g, first, "Music Label", "Music", kInk);
    eng::UISlider* music = Slider(g, first, "Music Slider");
    p.musicSlider = music->GetNode();
    p.sfxLabel = Text(g, first, "Effects Label", "Effects", kInk);
    eng::UISlider* sfx = Slider(g, first, "Effects Slider");
    p.sfxSlider = sfx->GetNode();
    p.steering = ActionButton(g, first, "ToggleControls", "Input: Joystick", {0.5f, 0.5f}, {640, 120}, {0, 0}, kInk, 52);
    p.moreOptions = ActionButton(g, first, "SettingsPage", "More options", {0.5f, 0.5f}, {640, 120}, {0, 0}, kInk, 52);
    p.wipe = ActionButton(g, first, "WipeData", "Wipe all data", {0.5f, 0.5f}, {640, 120}, {0, 0}, kDanger, 52);
    p.settingsBack = ActionButton(g, first, "Settings", "Back", {0.5f, 0.5f}, {400, 120}, {0, 0}, kAccent, 56);

    p.optionsTitle = Text(g, second, "Title", "Options", kInk);
    for (const char* action : kOptionActions) {
        eng::Node* b = ActionButton(g, second, action, MenuController::OptionCaption(action), {0.5f, 0.5f},
                                    {640, 110}, {0, 0}, kInk, 46);
        if (auto* t = b->GetComponentInChildren<eng::UIText>(true)) t->bestFit = true;  // the longest on one line
        p.options.push_back(b);
    }
    p.optionsBack = ActionButton(g, second, "SettingsPage", "Back", {0.5f, 0.5f}, {400, 120}, {0, 0}, kAccent, 56);
    menu.audioSlider = music;
    menu.sfxSlider = sfx;
    menu.controlsButtonText = p.steering.Get();
    menu.settingsPage1 = first;
    menu.settingsPage2 = second;
    second->SetActive(false);
    s->SetActive(false);
}

// A store link: the press feedback every button gives, then, unless that
// press was ignored or a scene launch is under way, the link opens.
eng::Node* LinkButton(eng::SceneGraph& g, eng::Node* parent, const char* action, const std::string& caption,
                      WebURL* web, void (WebURL::*open)()) {
    eng::Ref<WebURL> links = web;
    std::string name(action);
    eng::Node* n = Button(g, parent, action, caption, {0.5f, 0.5f}, {480, 120}, {0, 0}, kInk,
                          [links, name, open] {
                              MenuController* m = MenuController::Current();
                              const bool carriedOut = m && !m->buttonBeingPressed && !m->blockControls;
                              if (m) m->InvokeAction(name);
                              if (WebURL* w = links.Get(); w && carriedOut) (w->*open)();
                          },
                          52);
    n->AddComponent<MenuAction>()->action = name;
    return n;
}

void BuildCredits(eng::SceneGraph& g, eng::Node* canvas, MenuParts& p, LevelSelector& sel) {
    sel.creditsScreen = Screen(g, canvas, "Credits Screen", p.credits);
    eng::Node* c = p.credits.Get();
    p.creditsTitle = Text(g, c, "Title", "Credits", kInk);
    // On a panel of its own: the sky and the turning snake behind it make
    // small print hard to read.
    eng::Node* panel = Child(g, c, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f});
    auto* panelImage = panel->AddComponent<eng::UIImage>();
    panelImage->color = {kPanel.x, kPanel.y, kPanel.z, 0.92f};
    panelImage->sprite = pictures::RoundedBox(180, 100, 16);
    panelImage->raycastTarget = false;
    p.creditsPanel = panel;
    eng::Node* text = Text(g, panel, "Text", MenuTexts::Credits(), kInk);
    p.creditsText = text;
    auto* web = c->AddComponent<WebURL>();
    p.rateLink = LinkButton(g, c, "RateTarrowin", "Rate Tarrowin", web, &WebURL::btnOne);
    p.moreLink = LinkButton(g, c, "MoreGames", "More games", web, &WebURL::btnTwo);
    p.creditsBack = ActionButton(g, c, "Credits", "Back", {0.5f, 0.5f}, {400, 120}, {0, 0}, kAccent, 56);
    c->SetActive(false);
}

// One tile of the store, kept as the template the grid copies.
eng::Node* TileTemplate(eng::SceneGraph& g) {
    eng::Node* t = g.CreateTemplate("Store Tile");
    t->AddComponent<eng::UIRect>()->sizeDelta = {260, 300};
    auto* back = t->AddComponent<eng::UIImage>();
    back->color = {0.10f, 0.14f, 0.21f, 0.92f};
    back->sprite = pictures::RoundedBox(130, 150, 16);
    t->AddComponent<eng::UIButton>()->AddListener([] {
        if (MenuController* m = MenuController::Current()) m->InvokeAction("StoreItem");
    });
    t->AddComponent<MenuAction>()->action = "StoreItem";
    auto* item = t->AddComponent<StoreItemController>();

    eng::Node* sel = Child(g, t, "Selection", {0, 0}, {1, 1}, {-6, -6});
    auto* selImage = sel->AddComponent<eng::UIImage>();
    selImage->sprite = pictures::RoundedBox(130, 150, 16, 5);
    selImage->color = kAccent;
    selImage->raycastTarget = false;
    eng::Node* icon = Child(g, t, "Icon", {0.5f, 1}, {0.5f, 1}, {180, 180}, {0, -112});
    auto* iconImage = icon->AddComponent<eng::UIImage>();
    iconImage->raycastTarget = false;
    eng::Node* name = Child(g, t, "Name", {0.5f, 0}, {0.5f, 0}, {240, 44}, {0, 66});
    auto* nameText = name->AddComponent<eng::UIText>();
    nameText->fontSize = 36;
    nameText->bestFit = true;
    nameText->maxFontSize = 36;
    nameText->minFontSize = 18;
    nameText->alignment = eng::TextAnchor::MiddleCenter;
    nameText->color = kInk;
    eng::Node* lock = Child(g, t, "Lock", {0.5f, 1}, {0.5f, 1}, {180, 180}, {0, -112});
    auto* lockImage = lock->AddComponent<eng::UIImage>();
    lockImage->color = {0.02f, 0.03f, 0.06f, 0.55f};
    lockImage->sprite = pictures::RoundedBox(90, 90, 20);
    lockImage->raycastTarget = false;
    eng::Node* padlock = Child(g, lock, "Padlock", {0.5f, 0.5f}, {0.5f, 0.5f}, {96, 96}, {0, 10});
    auto* padImage = padlock->AddComponent<eng::UIImage>();
    padImage->sprite = pictures::Padlock();
    padImage->raycastTarget = false;
    eng::Node* price = Child(g, t, "Price", {0.5f, 0}, {0.5f, 0}, {240, 40}, {0, 22});
    auto* priceText = price->AddComponent<eng::UIText>();
    priceText->fontSize = 34;
    priceText->alignment = eng::TextAnchor::MiddleCenter;
    priceText->color = kAccent;
    eng::Node* mark = Child(g, t, "Equipped", {1, 1}, {1, 1}, {64, 64}, {-22, -22});
    auto* markImage = mark->AddComponent<eng::UIImage>();
    markImage->sprite = pictures::RoundedBox(64, 64, 31);
    markImage->color = {0.30f, 0.78f, 0.42f, 1};
    markImage->raycastTarget = false;
    eng::Node* tick = Child(g, mark, "Tick", {0.5f, 0.5f}, {0.5f, 0.5f}, {44, 44});
    auto* tickImage = tick->AddComponent<eng::UIImage>();
    tickImage->sprite = pictures::Tick();
    tickImage->raycastTarget = false;
    item->lockIcon = lockImage;
    item->priceText = priceText;
    item->itemIcon = iconImage;
    item->selection = selImage;
    item->equipped = markImage;
    item->nameText = nameText;
    item->defaultSprite = pictures::UnknownLook();
    sel->SetActive(false);
    mark->SetActive(false);
    return t;
}

StoreViewController* BuildStore(eng::SceneGraph& g, eng::Node* canvas, MenuParts& p, LevelSelector& sel) {
    sel.storeScreen = Screen(g, canvas, "Store Screen", p.store);
    eng::Node* s = p.store.Get();
    p.storeTitle = Text(g, s, "Title", "Store", kInk);
    eng::Node* grid = Child(g, s, "Looks", {0.5f, 0.5f}, {0.5f, 0.5f});
    p.storeGrid = grid;
    grid->AddComponentWith<eng::GridLayout>([](eng::GridLayout& l) { l.alignment = eng::GridAlign::Center; });
    auto* view = grid->AddComponentWith<StoreViewController>(
        [&](StoreViewController& v) { v.storeItemTemplate = TileTemplate(g); });
    p.storeBack = ActionButton(g, s, "Store", "Back", {0.5f, 0.5f}, {400, 120}, {0, 0}, kAccent, 56);
    s->SetActive(false);
    return view;
}

ConfirmationDialogue* BuildDialogue(eng::SceneGraph& g, eng::Node* canvas, MenuParts& p) {
    eng::Node* root = Child(g, canvas, "Dialogue", {0, 0}, {1, 1});
    root->AddComponent<eng::UIImage>()->color = {0.02f, 0.03f, 0.06f, 0.6f};  // keeps taps off what is under it
    eng::Node* panel = Child(g, root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f});
    p.dialoguePanel = panel;
    auto* panelImage = panel->AddComponent<eng::UIImage>();
    panelImage->color = {0.10f, 0.14f, 0.21f, 0.98f};
    panelImage->sprite = pictures::RoundedBox(180, 100, 16);
    p.dialogueText = Text(g, panel, "Question", "", kInk);
    p.confirm = ActionButton(g, panel, "Confirm", "Confirm", {0.5f, 0.5f}, {340, 120}, {0, 0}, kAccent, 52);
    p.cancel = ActionButton(g, panel, "Cancel", "Cancel", {0.5f, 0.5f}, {340, 120}, {0, 0}, kInk, 52);
    auto* d = root->AddComponentWith<ConfirmationDialogue>([&](ConfirmationDialogue& c) {
        c.confirmationButton = p.confirm->GetComponent<eng::UIButton>();
        c.cancelButton = p.cancel->GetComponent<eng::UIButton>();
        c.PopupText = p.dialogueText->GetComponent<eng::UIText>();
    });
    root->SetActive(false);
    return d;
}

// Where everything goes, for a canvas of `size` units.
void LayOutMenu(const MenuParts& p, eng::Vec2 size, bool portrait, float k) {
    const eng::Vec2 top{0.5f, 1}, mid{0.5f, 0.5f}, bottom{0.5f, 0};
    if (portrait) {
        Place(p.title.Get(), top, {900, 150}, {0, -110}, k, 120);
        Place(p.currency.Get(), top, {600, 70}, {0, -215}, k, 56);
        Place(p.name.Get(), top, {900, 100}, {0, -320}, k, 80);
        Place(p.preview.Get(), top, {720, 540}, {0, -660}, k);
        Place(p.previous.Get(), top, {120, 200}, {-445, -660}, k, 90);
        Place(p.next.Get(), top, {120, 200}, {445, -660}, k, 90);
        Place(p.bestCaption.Get(), top, {600, 60}, {0, -980}, k, 44);
        Place(p.best.Get(), top, {600, 100}, {0, -1065}, k, 84);
        Place(p.play.Get(), top, {520, 150}, {0, -1210}, k, 80);
        Place(p.total.Get(), top, {900, 60}, {0, -1335}, k, 40);
        Place(p.daily.Get(), top, {900, 170}, {0, -1480}, k, 46);
        // The snake under the daily run's panel, as wide as the buttons it
        // lies under like a floor (a phone's width leaves no room beside them).
        const float height = size.y / k, below = 1565 + 20;
        Place(p.backdropRoom.Get(), top, {1000, height - below}, {0, -below - (height - below) * 0.5f}, k);
    } else {
        // Three columns: the preview between its arrows, the level's column,
        // and the turning snake in what is left of the width. A window wider
        // than the design moves the first two left, to give the snake room.
        const float half = size.x / k * 0.5f;
        const float dx = -std::clamp(half - 960, 0.0f, 150.0f), column = 290 + dx;
        Place(p.title.Get(), top, {900, 130}, {0, -85}, k, 104);
        Place(p.currency.Get(), {1, 1}, {380, 70}, {-230, -85}, k, 52);
        Place(p.preview.Get(), mid, {640, 480}, {-500 + dx, 20}, k);
        Place(p.previous.Get(), mid, {100, 180}, {-885 + dx, 20}, k, 84);
        Place(p.next.Get(), mid, {100, 180}, {-115 + dx, 20}, k, 84);
        Place(p.name.Get(), mid, {640, 100}, {column, 250}, k, 80);
        Place(p.bestCaption.Get(), mid, {560, 60}, {column, 155}, k, 44);
        Place(p.best.Get(), mid, {560, 100}, {column, 70}, k, 84);
        Place(p.play.Get(), mid, {500, 150}, {column, -75}, k, 80);
        Place(p.total.Get(), mid, {680, 60}, {column, -200}, k, 40);
        Place(p.daily.Get(), mid, {700, 120}, {column, -290}, k, 40);
        const float left = column + 370, right = half - 20;
        Place(p.backdropRoom.Get(), mid, {std::max(right - left, 0.0f), 740}, {(left + right) * 0.5f, 10}, k);
    }
    // The row (or two rows) of menu buttons.
    if (eng::Node* bar = p.bar.Get()) {
        auto* grid = bar->GetComponent<eng::GridLayout>();
        const int columns = portrait ? 3 : 6;
        const eng::Vec2 cell = eng::Vec2(300, 110) * k;
        grid->columns = columns;
        grid->cellSize = cell;
        grid->spacing = eng::Vec2(20, 20) * k;
        const float rows = portrait ? 2.0f : 1.0f;
        Place(bar, bottom, {0, 0}, {0, 0}, k);
        auto* r = bar->GetComponent<eng::UIRect>();
        r->sizeDelta = {float(columns) * cell.x + float(columns - 1) * 20 * k, rows * cell.y + (rows - 1) * 20 * k};
        r->anchoredPosition = {0, 50 * k + r->sizeDelta.y * 0.5f};
        for (eng::Node* b : bar->Children()) {
            Place(b, {0, 1}, {300, 110}, {0, 0}, k, 36);
            if (auto* t = b->GetComponentInChildren<eng::UIText>(true)) {
                t->bestFit = true;  // "Leaderboards" on one line
                t->maxFontSize = t->fontSize;
                t->minFontSize = std::max(1, t->fontSize / 2);
            }
        }
        grid->LayoutNow();
    }
    // Settings, credits and the dialogue sit in the middle in either shape.
    const float spread = portrait ? 1.25f : 1.0f;
    Place(p.settingsTitle.Get(), mid, {900, 130}, {0, 420 * spread}, k, 100);
    Place(p.musicLabel.Get(), mid, {800, 70}, {0, 300 * spread}, k, 52);
    Place(p.musicSlider.Get(), mid, {800, 64}, {0, 230 * spread}, k);
    Place(p.sfxLabel.Get(), mid, {800, 70}, {0, 150 * spread}, k, 52);
    Place(p.sfxSlider.Get(), mid, {800, 64}, {0, 80 * spread}, k);
    Place(p.steering.Get(), mid, {640, 115}, {0, -30 * spread}, k, 52);
    Place(p.moreOptions.Get(), mid, {640, 115}, {0, -160 * spread}, k, 52);
    Place(p.wipe.Get(), mid, {640, 115}, {0, -290 * spread}, k, 52);
    Place(p.settingsBack.Get(), mid, {400, 115}, {0, -430 * spread}, k, 56);
    // The options: one column down a tall screen, two across a wide one, the
    // title under the balance.
    Place(p.optionsTitle.Get(), mid, {900, 130}, {0, portrait ? 610.0f : 420.0f}, k, 100);
    for (size_t i = 0; i < p.options.size(); ++i) {
        const float row = float(portrait ? i : i / 2);
        const float x = portrait ? 0.0f : (i % 2 == 0 ? -360.0f : 360.0f);
        const float y = portrait ? 460.0f - 145.0f * row : 270.0f - 150.0f * row;
        Place(p.options[i].Get(), mid, {680, 115}, {x, y}, k, 46);
    }
    Place(p.optionsBack.Get(), mid, {400, 115}, {0, portrait ? -590.0f : -430.0f}, k, 56);
    // Credits: the long text gets all the room the screen has, on a panel
    // between the title and the buttons (one row of them across a wide
    // screen), laid out for the room under the banner rather than shrunk
    // with the other screens, so it stays readable on a small phone.
    {
        const eng::Vec2 design = portrait ? eng::Vec2(1080, 1700) : eng::Vec2(1920, 900);
        const float kc = std::min({1.0f, size.x / design.x, size.y / design.y});
        const eng::Vec2 panel = portrait ? eng::Vec2(1000, 1060) : eng::Vec2(1800, 600);
        const float panelY = portrait ? 80.0f : 10.0f;  // under the balance on a tall screen
        Place(p.creditsTitle.Get(), mid, {900, 120}, {0, portrait ? 760.0f : 380.0f}, kc, portrait ? 100 : 90);
        Place(p.creditsPanel.Get(), mid, panel, {0, panelY}, kc);
        if (eng::Node* text = p.creditsText.Get()) {
            Place(text, mid, panel - eng::Vec2(80, 60), {0, 0}, kc, portrait ? 44 : 42);
            // Smaller only as far as it still reads; the text file may grow.
            if (auto* t = text->GetComponent<eng::UIText>()) t->minFontSize = std::max(1, t->fontSize * 3 / 4);
        }
        if (portrait) {
            Place(p.rateLink.Get(), mid, {480, 120}, {-260, -550}, kc, 52);
            Place(p.moreLink.Get(), mid, {480, 120}, {260, -550}, kc, 52);
            Place(p.creditsBack.Get(), mid, {400, 120}, {0, -700}, kc, 56);
        } else {
            Place(p.rateLink.Get(), mid, {480, 110}, {-530, -370}, kc, 50);
            Place(p.moreLink.Get(), mid, {480, 110}, {0, -370}, kc, 50);
            Place(p.creditsBack.Get(), mid, {400, 110}, {530, -370}, kc, 54);
        }
    }
    Place(p.dialoguePanel.Get(), mid, {900, 480}, {0, 0}, k);
    Place(p.dialogueText.Get(), mid, {800, 200}, {0, 90}, k, 52);
    Place(p.confirm.Get(), mid, {340, 120}, {-195, -130}, k, 52);
    Place(p.cancel.Get(), mid, {340, 120}, {195, -130}, k, 52);

    // The store: four tiles a row across a wide window, three on a tall one.
    if (eng::Node* g = p.storeGrid.Get()) {
        auto* grid = g->GetComponent<eng::GridLayout>();
        const int columns = portrait ? 3 : 4;
        const int rows = 3;  // eight looks in three rows of three; two rows of four across
        // Smaller across a wide window, so two rows leave room for the title.
        const eng::Vec2 cell = (portrait ? eng::Vec2(260, 300) : eng::Vec2(240, 270)) * k;
        for (eng::Node* tile : g->Children()) {
            const float f = portrait ? 1.0f : 240.0f / 260.0f;
            if (eng::Node* icon = tile->FindChild("Icon")) Place(icon, {0.5f, 1}, {180 * f, 180 * f}, {0, -112 * f}, k);
            if (eng::Node* lock = tile->FindChild("Lock")) Place(lock, {0.5f, 1}, {180 * f, 180 * f}, {0, -112 * f}, k);
            if (eng::Node* name = tile->FindChild("Name")) Place(name, {0.5f, 0}, {240 * f, 44 * f}, {0, 66 * f}, k, int(36 * f));
            if (eng::Node* price = tile->FindChild("Price")) Place(price, {0.5f, 0}, {240 * f, 40 * f}, {0, 22 * f}, k, int(34 * f));
            if (eng::Node* mark = tile->FindChild("Equipped")) Place(mark, {1, 1}, {64 * f, 64 * f}, {-22 * f, -22 * f}, k);
        }
        grid->columns = columns;
        grid->cellSize = cell;
        grid->spacing = eng::Vec2(24, 24) * k;
        const float usedRows = portrait ? float(rows) : 2.0f;
        const float h = usedRows * cell.y + (usedRows - 1) * 24 * k;
        const float w = float(columns) * cell.x + float(columns - 1) * 24 * k;
        auto* r = g->GetComponent<eng::UIRect>();
        r->SetAnchors(mid, mid);
        r->sizeDelta = {w, h};
        r->anchoredPosition = {0, portrait ? 0.0f : 10 * k};
        const float titleY = h * 0.5f + (portrait ? 130 : 90) * k;
        const float backY = -(h * 0.5f + (portrait ? 130 : 95) * k);
        Place(p.storeTitle.Get(), mid, {900, 120}, {0, titleY / k}, k, portrait ? 100 : 80);
        Place(p.storeBack.Get(), mid, {400, 110}, {0, backY / k}, k, 56);
        grid->LayoutNow();
    }
}

}  // namespace

void BuildMenuScene(eng::SceneGraph& g) {
    BuildPersistentManagers(g);
    eng::Lighting::Reset();
    MenuBackdropSpin* backdrop = BuildBackdrop(g);

    eng::Node* canvas = g.CreateNode("Canvas");
    canvas->AddComponentWith<eng::Canvas>([](eng::Canvas& c) { c.matchWidthOrHeight = 0.5f; });
    canvas->AddComponent<eng::UIRect>();
    // The house banner holds the top; the menu's screens are laid out below it.
    // Only the menu has one: in a run the top of the screen is the way ahead,
    // the clock and the pause button, and a tap there must never leave the run.
    BannerStrip* banner = BuildHouseBanner(g);
    eng::Node* screens = Child(g, canvas, "Screens", {0, 0}, {1, 1});
    screens->AddComponentWith<BelowBanners>([&](BelowBanners& b) { b.strip = banner; });
    // The games service's achievements: its start-up initialises the service
    // and signs in again, as the leaderboards' does.
    g.CreateNode("Service Achievements")->AddComponent<AchievmentsScript>();

    MenuParts p;
    // The selector wakes first: it starts the menu track, so the volumes the
    // controller applies next land on a playing source.
    auto* sel = canvas->AddComponentWith<LevelSelector>([](LevelSelector& s) {
        for (int i = 0; i < kLevelCount; ++i) s.levelNames.push_back(LoadLevelData(i).name);
    });
    canvas->AddComponent<SwipeLevelSelection>();

    eng::UIText* currency = Label(g, screens, "Currency", "00000", 56, {0.5f, 1}, {600, 70}, {0, -215}, kAccent);
    p.currency = currency->GetNode();
    sel->currencyLabel = currency;

    BuildCarousel(g, screens, p, *sel);
    backdrop->room = p.backdropRoom;
    auto* menu = canvas->AddComponentWith<MenuController>([&](MenuController& m) {
        m.storeLink = MenuTexts::StoreLink();
        BuildSettings(g, screens, p, *sel, m);
    });
    menu->ConnectSliders();
    BuildCredits(g, screens, p, *sel);
    StoreViewController* store = BuildStore(g, screens, p, *sel);
    store->_confirmationDialogue = BuildDialogue(g, canvas, p);  // made last: it draws over every screen

    canvas->AddComponentWith<FocusOnStart>([&](FocusOnStart& f) { f.first = p.play; });
    screens->AddComponentWith<Responsive>([&](Responsive& r) {
        r.apply = [p](eng::Vec2 size, bool portrait, float k) { LayOutMenu(p, size, portrait, k); };
        eng::Ref<eng::Node> grid = p.storeGrid;
        r.signature = [grid] { return grid ? grid->Children().size() : size_t(0); };
    });
    if (eng::UIText* total = p.total->GetComponent<eng::UIText>()) {
        const float sum = LevelSelector::TotalBestTimes(kLevelCount);
        total->text = "All levels  " + (sum > 0 ? CustomStaticExtensions::FormatTimeLong(sum) : LevelSelector::kNoBestTime);
    }
}

}  // namespace tarrowin
