#pragma once
// What the platform services show, drawn by the game: the games service's
// leaderboard and achievements screens (one overlay over every scene, with a
// button to the other screen and one that closes it; Enter presses the
// focused one, Escape or Backspace closes), the house banner card at the top
// of a scene with the room it takes, and the pump that hands the services'
// outcomes to the game once a frame on the main thread.
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/services/Advertising.h"
#include "engine/services/GamesService.h"

namespace eng {
class SceneGraph;
class UIText;
}  // namespace eng

namespace tarrowin {

class GamesServiceScreen final : public eng::ComponentOf<GamesServiceScreen>, public eng::services::ScreenPresenter {
public:
    static eng::Ref<GamesServiceScreen> Instance;

    eng::Ref<eng::Node> screen;  // inactive while closed
    eng::Ref<eng::UIText> title;
    eng::Ref<eng::Node> table;   // parent of the rows
    eng::Ref<eng::Node> closeButton;   // focused when the screen opens
    eng::Ref<eng::Node> switchButton;  // to the achievements from the boards, and back

    // The overlay, built on first use and kept across scene loads.
    static GamesServiceScreen* Ensure(eng::SceneGraph& scene);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void RemapReferences(const eng::CloneMap& map) override;

    void ShowLeaderboards(const std::vector<eng::services::BoardStanding>& boards) override;
    void ShowAchievements(const std::vector<eng::services::AchievementStanding>& achievements) override;
    void Close();
    bool Shown() const;
    // "Back" (Escape, Backspace, a pad's B): closes the screen when it shows.
    static bool CloseOnBack();
    // What the switch button opens: the other screen.
    void ShowTheOtherScreen();
    // The cells of the rows on show, header row first.
    const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

private:
    void Present(const std::string& heading, std::vector<std::vector<std::string>> rows,
                 const std::vector<float>& columnEdges);
    std::vector<std::vector<std::string>> rows_;
    bool showingAchievements_ = false;
    eng::Ref<eng::Node> returnFocus_;
    bool isInstance_ = false;
};

// Draws the banners that reach it while its scene lives: the house card,
// 320 x 50 points at 3 canvas units a point (the 1080-unit reference is a
// 360-point phone), narrower only where the canvas is; cards at the top
// stack down from the top edge. Pressing a card (tap, click, or Enter on the
// focused card) opens its link.
class BannerStrip final : public eng::ComponentOf<BannerStrip>, public eng::services::BannerPresenter {
public:
    static constexpr float kUnitsPerPoint = 3;
    static constexpr float kMargin = 12;  // around each card, in canvas units

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void BannerChanged(const eng::services::BannerState& banner) override;
    int Cards() const { return static_cast<int>(cards_.size()); }
    // How far down from the top edge the cards on show reach, margins
    // included, on a canvas of `canvasSize` units; 0 while none shows.
    float TopBand(eng::Vec2 canvasSize) const;
    // A card's size in canvas units.
    static eng::Vec2 CardSize(eng::services::AdSize points, eng::Vec2 canvasSize);

private:
    struct Card {
        eng::services::BannerId id;
        eng::Ref<eng::Node> node;
        eng::services::AdSize size;
        bool top = true;
    };
    void LayOut(eng::Vec2 canvasSize);
    std::vector<Card> cards_;
    eng::Vec2 laidFor_{0, 0};
};

// Keeps its node (stretched over its parent) clear of the banners at the top
// of the scene, so the screens laid out inside it never sit under a card.
class BelowBanners final : public eng::ComponentOf<BelowBanners> {
public:
    eng::Ref<BannerStrip> strip;  // may be absent: then nothing is kept clear
    void Start() override { LateUpdate(); }
    void LateUpdate() override;
    void RemapReferences(const eng::CloneMap& map) override { strip = map.Map(strip); }
};

// A canvas (under the scene's own screens, so a dialogue's veil covers it)
// with the banner strip and the game's own banner request; the scene that
// calls it shows the house banner while it lives.
BannerStrip* BuildHouseBanner(eng::SceneGraph& scene);

// Once a frame: runs the outcomes the services posted and lets the push
// service look for messages.
class ServicesPump final : public eng::ComponentOf<ServicesPump> {
public:
    static eng::Ref<ServicesPump> Instance;
    void Awake() override;
    void Update() override;
};

// The managers of the services that live for the whole launch: the pump,
// the leaderboard component, the push listener and the screens' overlay.
// Each is made once; later calls make nothing.
void BuildServiceManagers(eng::SceneGraph& scene);

}  // namespace tarrowin
