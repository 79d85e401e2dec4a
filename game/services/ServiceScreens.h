#pragma once
// What the platform services show, drawn by the game: the games service's
// leaderboard and achievements screens (one overlay over every scene, closed
// by its button, Escape, Enter, Space or Backspace; a board's own page, opened
// from its row, shows the top entries of all time, of the week or of the day,
// or the entries around the player, and goes back to the list by its Back
// button, Escape or Backspace), the house banner card at
// the top of a scene, and the pump that hands the services' outcomes to the
// game once a frame on the main thread.
#include <string>
#include <vector>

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
    eng::Ref<eng::Node> tabs;    // the board page's view switch; inactive elsewhere
    eng::Ref<eng::Node> back;    // the board page's way back to the list
    eng::Ref<eng::UIText> note;  // where the page's entries come from, or why there are none

    // The overlay, built on first use and kept across scene loads.
    static GamesServiceScreen* Ensure(eng::SceneGraph& scene);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void RemapReferences(const eng::CloneMap& map) override;

    void ShowLeaderboards(const std::vector<eng::services::BoardStanding>& boards) override;
    void ShowAchievements(const std::vector<eng::services::AchievementStanding>& achievements) override;
    void ShowBoardPage(const eng::services::BoardPage& page) override;
    // The views of a board page, as its tabs list them.
    enum class PageView { AllTime, Week, Day, AroundMe };
    static constexpr int kPageViews = 4;
    // Asks the active games service for a board's page in `view`.
    void OpenBoard(const std::string& boardId, PageView view = PageView::AllTime);
    void Back();
    void Close();
    bool Shown() const;
    bool ShowingPage() const { return mode_ == Mode::Page; }
    const eng::services::BoardPageQuery& PageQuery() const { return query_; }
    // The cells of the rows on show, header row first.
    const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

private:
    enum class Mode { Boards, Page, Achievements };
    // Rows past the header open `links[row - 1]` when pressed (none: plain rows).
    void Present(const std::string& heading, std::vector<std::vector<std::string>> rows,
                 const std::vector<float>& columnEdges, const std::vector<std::string>& links = {},
                 int highlightRow = -1);
    void SetMode(Mode mode);
    std::vector<std::vector<std::string>> rows_;
    std::vector<eng::services::BoardStanding> boards_;  // the list the page goes back to
    eng::services::BoardPageQuery query_;
    std::string pageTitle_;
    Mode mode_ = Mode::Boards;
    bool isInstance_ = false;
};

// Draws the banners that reach it while its scene lives: the house card,
// 320 x 50 (at the phone's 3 canvas units to a point) at the top, opening the
// card's link when pressed.
class BannerStrip final : public eng::ComponentOf<BannerStrip>, public eng::services::BannerPresenter {
public:
    void Awake() override;
    void OnDestroy() override;
    void BannerChanged(const eng::services::BannerState& banner) override;
    int Cards() const { return static_cast<int>(cards_.size()); }

private:
    struct Card {
        eng::services::BannerId id;
        eng::Ref<eng::Node> node;
    };
    std::vector<Card> cards_;
};

// A canvas with the banner strip and the game's own banner request; the
// scene that calls it shows the house banner while it lives.
void BuildHouseBanner(eng::SceneGraph& scene);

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
