#include "game/scenes/MenuScene.h"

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
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CustomStaticExtensions.h"
#include "game/foundation/StoredRecords.h"
#include "game/journal/AchievementToggle.h"
#include "game/snake/SnakeLook.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/SceneLauncher.h"
#include "game/scenes/SnakeModels.h"
#include "game/scenes/UIKit.h"

namespace tarrowin {
namespace {

// Turns the backdrop slowly on real time, so it moves whatever the time
// scale, and keeps it where the menu leaves room: beside the level buttons
// in landscape, under them in portrait.
class MenuBackdropSpin final : public eng::ComponentOf<MenuBackdropSpin> {
public:
    float degreesPerSecond = 6;
    void Update() override {
        eng::Node* n = GetNode();
        n->SetLocalRotation(n->LocalRotation() * eng::math::TurnY(degreesPerSecond * eng::Time::UnscaledDeltaTime()));
        n->SetLocalPosition(eng::Screen::IsPortrait() ? eng::Vec3(0, -2.0f, -5.0f) : eng::Vec3(16.0f, 0, 2));
    }
};

// Starts the menu track once the scene is up.
class MenuMusic final : public eng::ComponentOf<MenuMusic> {
public:
    void Start() override {
        if (AudioController* audio = AudioController::Instance.Get()) audio->PlayMainMenuMusic();
    }
};

// One line that shrinks to fit a narrow (portrait) screen.
void FitWidth(eng::UIText* t) {
    t->bestFit = true;
    t->maxFontSize = t->fontSize;
    t->minFontSize = t->fontSize / 2;
}

void BuildBackdrop(eng::SceneGraph& g) {
    eng::Node* root = g.CreateNode("Backdrop");
    root->SetLocalScale(eng::Vec3(1.5f));
    root->AddComponent<MenuBackdropSpin>();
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
}

}  // namespace

void BuildMenuScene(eng::SceneGraph& g) {
    BuildPersistentManagers(g);
    eng::Lighting::Reset();
    g.CreateNode("Menu Music")->AddComponent<MenuMusic>();
    BuildBackdrop(g);

    eng::Node* canvas = g.CreateNode("Canvas");
    canvas->AddComponentWith<eng::Canvas>([](eng::Canvas& c) { c.matchWidthOrHeight = 0.5f; });
    canvas->AddComponent<eng::UIRect>();
    auto* launcher = canvas->AddComponent<SceneLauncher>();
    eng::Ref<SceneLauncher> launch = launcher;

    using namespace uikit;
    // Laid out for a canvas 1080 (landscape) to 1920 (portrait) units tall.
    Label(g, canvas, "Title", "Tarrowin", 170, {0.5f, 1}, {1400, 200}, {0, -150}, kInk);
    FitWidth(Label(g, canvas, "Tagline", "Steer the snake. Beat the clock.", 56, {0.5f, 1}, {1040, 80}, {0, -285},
                   {0.10f, 0.16f, 0.24f, 1}));

    eng::Node* panel = Child(g, canvas, "Levels", {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 488}, {0, -80});
    panel->AddComponent<eng::UIImage>()->color = kPanel;
    eng::Node* grid = Child(g, panel, "Grid", {0, 0}, {1, 1});
    grid->AddComponentWith<eng::GridLayout>([](eng::GridLayout& l) {
        l.cellSize = {460, 96};
        l.spacing = {24, 16};
        l.columns = 2;
        l.padding = {28, 28, 28, 28};
        l.alignment = eng::GridAlign::Center;
    });
    for (int i = 0; i < kLevelCount; ++i) {
        const LevelData level = LoadLevelData(i);
        const std::optional<float> best = StoredRecords::BestTime(level.scene);
        std::string caption = level.name;
        if (best) caption += "  " + CustomStaticExtensions::FormatTime(*best);
        const int buildIndex = i + 1;
        Button(g, grid, level.scene.c_str(), caption, {0, 1}, {460, 96}, {0, 0}, kAccent,
               [launch, buildIndex] {
                   if (SceneLauncher* l = launch.Get()) l->Launch(buildIndex);
               },
               46);
    }
    // The journal's list opens over the menu (J does the same).
    Button(g, canvas, "Journal Button", "Journal", {0.5f, 0.5f}, {460, 96}, {0, -392}, kInk, nullptr, 46)
        ->AddComponent<AchievementToggle>();
    FitWidth(Label(g, canvas, "Hint", "Arrows or WASD steer  \xE2\x80\xA2  Esc pauses  \xE2\x80\xA2  J journal  \xE2\x80\xA2  F11 full screen",
                   38, {0.5f, 0}, {1040, 46}, {0, 60}, {0.10f, 0.16f, 0.24f, 1}));
}

}  // namespace tarrowin
