/*
 * Shows the player what the games and banner services report. A service reaches GamesServiceScreen
 * through the presenter interface; ShowLeaderboards, ShowAchievements and ShowBoardPage turn its
 * data into rows of text, set the mode and let Present rebuild the one shared table. Pressing a
 * board row leads to OpenBoard, which stores a query and asks for a page; the answer is drawn only
 * while it still matches that query. BannerStrip keeps a card for each banner id, and BelowBanners
 * reads the height those cards take. ServicesPump delivers waiting outcomes and polls the services
 * each frame, and BuildServiceManagers creates the long-lived parts.
 */
#include "game/services/ServiceScreens.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Text.h"
#include "engine/input/Input.h"
#include "engine/render/Canvas.h"
#include "engine/render/Screen.h"
#include "engine/render/UIFocus.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"
#include "engine/services/MainThread.h"
#include "engine/services/PushMessages.h"
#include "engine/time/Time.h"
#include "game/foundation/SingleInstance.h"
#include "game/frontend/Pictures.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/scenes/UIKit.h"
#include "game/services/AchievmentsScript.h"
#include "game/services/Banners.h"
#include "game/services/Leaderboards.h"
#include "game/services/PushMessageListener.h"
#include "game/services/WebURL.h"

namespace tarrowin {

using namespace uikit;
using eng::services::AchievementStanding;
using eng::services::BoardStanding;

eng::Ref<GamesServiceScreen> GamesServiceScreen::Instance;
eng::Ref<ServicesPump> ServicesPump::Instance;

namespace {

const eng::Color kRowInk{0.85f, 0.89f, 0.95f, 1};

// x0 and x1 are fractions of the row's width, so columns scale with the table. The negative size
// takes 16 units off the width and 6 off the height, which keeps neighbouring texts apart.
eng::UIText* Cell(eng::SceneGraph& g, eng::Node* row, const std::string& text, float x0, float x1, eng::Color color,
                  eng::TextAnchor alignment) {
    // As high as its row, which shares the table's height (a short landscape
    // phone's rows are under 64 units), so the text shrinks to the row
    // rather than spill over the next one; one line, so a narrow cell
    // shrinks its text instead of wrapping it.
    eng::Node* n = Child(g, row, "Cell", {x0, 0}, {x1, 1}, {-16, -6});
    auto* t = n->AddComponent<eng::UIText>(text);
    t->fontSize = 50;
    t->bestFit = true;
    t->maxFontSize = 50;
    t->minFontSize = 16;  // narrow phones shrink a cell rather than break its words
    t->color = color;
    t->alignment = alignment;
    return t;
}

// A board's whole milliseconds as the menu shows times, mm:ss:hh, counted in
// integers so no hundredth is lost on the way through a float.
std::string BoardTime(int64_t millis) {
    // 83456 ms gives "01:23:45": one whole minute, 83 seconds less 60, and 456 ms cut (not
    // rounded) to 45 hundredths. Minutes are not folded into hours, so 3723450 ms reads
    // "62:03:45".
    const bool negative = millis < 0;
    // The sign is removed in unsigned arithmetic, because negating the lowest int64_t directly
    // would overflow.
    const uint64_t ms = negative ? 0 - static_cast<uint64_t>(millis) : static_cast<uint64_t>(millis);
    return eng::Str(negative ? "-" : "", eng::PadInt(static_cast<int64_t>(ms / 60000), 2), ":",
                    eng::PadInt(static_cast<int64_t>(ms / 1000 % 60), 2), ":", eng::PadInt(static_cast<int64_t>(ms % 1000 / 10), 2));
}

}  // namespace

// Returns the living instance if there is one, and otherwise builds the whole node tree first and
// wires the buttons last. The component sits on the root and not on "Screen", so hiding the screen
// does not switch off the component that has to show it again.
GamesServiceScreen* GamesServiceScreen::Ensure(eng::SceneGraph& g) {
    if (GamesServiceScreen* s = Instance.Get()) return s;
    eng::Node* root = g.CreateNode("Games Service Screens");
    g.MarkPersistent(root);
    root->AddComponentWith<eng::Canvas>([](eng::Canvas& c) {
        c.sortOrder = 900;  // over the scenes' screens, under the pause overlay
        c.matchWidthOrHeight = 0.5f;
    });
    root->AddComponent<eng::UIRect>();

    eng::Node* screen = Child(g, root, "Screen", {0, 0}, {1, 1});
    screen->AddComponent<eng::UIImage>()->color = {0.03f, 0.05f, 0.09f, 0.90f};
    eng::Node* panel = Child(g, screen, "Panel", {0.04f, 0.05f}, {0.96f, 0.95f});
    panel->AddComponent<eng::UIImage>()->color = {kPanel.x, kPanel.y, kPanel.z, 0.97f};
    eng::Node* heading = Child(g, panel, "Title", {0, 0.86f}, {1, 0.98f});
    auto* titleText = heading->AddComponent<eng::UIText>("Leaderboards");
    titleText->fontSize = 110;
    titleText->bestFit = true;
    titleText->maxFontSize = 110;
    titleText->minFontSize = 50;
    titleText->color = kAccent;
    titleText->alignment = eng::TextAnchor::MiddleCenter;
    eng::Node* table = Child(g, panel, "Table", {0.03f, 0.20f}, {0.97f, 0.85f});
    // Two buttons side by side, each a little under half the panel's width.
    eng::Node* other = Button(g, panel, "Other Screen", "Achievements", {0, 0}, {0, 100}, {0, 85}, kAccent, nullptr, 50);
    eng::Node* close = Button(g, panel, "Close", "Close", {0, 0}, {0, 100}, {0, 85}, kInk, nullptr, 50);
    // Both buttons were made with zero width; spreading the anchors gives each 42 percent of the
    // panel, with 4 percent between them. The fixed height of 100 stays.
    other->GetComponent<eng::UIRect>()->SetAnchors({0.06f, 0}, {0.48f, 0});
    close->GetComponent<eng::UIRect>()->SetAnchors({0.52f, 0}, {0.94f, 0});
    // A board page's view switch over its table, its way back where the
    // switch button stands, and a line saying where its times come from.
    eng::Node* tabs = Child(g, panel, "Views", {0.02f, 0.77f}, {0.98f, 0.85f});
    eng::Node* back = Button(g, panel, "Back", "Back", {0, 0}, {0, 100}, {0, 85}, kInk, nullptr, 50);
    // Takes exactly the switch button's place. SetMode keeps only one of the two active, so they
    // do not cover each other.
    back->GetComponent<eng::UIRect>()->SetAnchors({0.06f, 0}, {0.48f, 0});
    eng::Node* noteNode = Child(g, panel, "Note", {0.03f, 0.155f}, {0.97f, 0.20f});
    auto* noteText = noteNode->AddComponent<eng::UIText>("");
    noteText->fontSize = 40;
    noteText->bestFit = true;
    noteText->maxFontSize = 40;
    noteText->minFontSize = 20;
    noteText->color = {0.62f, 0.68f, 0.78f, 1};
    noteText->alignment = eng::TextAnchor::MiddleCenter;
    screen->SetActive(false);

    auto* s = root->AddComponentWith<GamesServiceScreen>([&](GamesServiceScreen& c) {
        c.screen = screen;
        c.title = titleText;
        c.table = table;
        c.closeButton = close;
        c.switchButton = other;
        c.tabs = tabs;
        c.back = back;
        c.note = noteText;
    });
    // The listeners hold a Ref and check it on each press instead of keeping a bare pointer to the
    // component.
    eng::Ref<GamesServiceScreen> self = s;
    close->GetComponent<eng::UIButton>()->AddListener([self] {
        if (GamesServiceScreen* c = self.Get()) c->Close();
    });
    other->GetComponent<eng::UIButton>()->AddListener([self] {
        if (GamesServiceScreen* c = self.Get()) c->ShowTheOtherScreen();
    });
    back->GetComponent<eng::UIButton>()->AddListener([self] {
        if (GamesServiceScreen* c = self.Get()) c->Back();
    });
    // The order matters: a tab's index is cast straight to PageView when it is pressed, and
    // OpenBoard finds the tab to colour by the same index. Reordering the names alone would make
    // tabs open the wrong view.
    static const char* const kTabNames[kPageViews] = {"All time", "Week", "Day", "Around me"};
    for (int i = 0; i < kPageViews; ++i) {
        // Each tab a quarter of the row, so a narrow phone's tabs never overlap.
        eng::Node* slot = Child(g, tabs, "View", {0.25f * static_cast<float>(i), 0}, {0.25f * static_cast<float>(i + 1), 1});
        eng::Node* tab = Button(g, slot, kTabNames[i], kTabNames[i], {0.5f, 0.5f}, {215, 100}, {0, 0}, kRowInk,
               [self, i] {
                   GamesServiceScreen* c = self.Get();
                   // A tab changes only the view and keeps the board of the current query. Outside
                   // a page there is no board to keep, so the press does nothing.
                   if (c && c->ShowingPage()) c->OpenBoard(c->PageQuery().boardId, static_cast<PageView>(i));
               },
               40);
        // As tall as the strip it stands in: a fixed height reached over the
        // table's header on a short landscape phone.
        if (auto* r = tab->GetComponent<eng::UIRect>()) {
            // Stretches the tab over its slot in place of the fixed 215 by 100 given to Button;
            // the negative size then leaves a gap of 24 units between neighbouring tabs.
            r->SetAnchors({0, 0}, {1, 1});
            r->sizeDelta = {-24, -10};
            r->anchoredPosition = {0, 0};
        }
        if (auto* t = tab->GetComponentInChildren<eng::UIText>()) {
            t->bestFit = true;
            t->maxFontSize = 40;
            t->minFontSize = 16;
        }
    }
    tabs->SetActive(false);
    back->SetActive(false);
    return s;
}

void GamesServiceScreen::Awake() {
    // A second copy stops here with isInstance_ still false, so it does not take over as presenter
    // and its OnDestroy leaves the first one's registration alone.
    if (!ClaimInstance(Instance, this, false)) return;
    isInstance_ = true;
    eng::services::GamesService::SetPresenter(this);
}

void GamesServiceScreen::OnDestroy() {
    if (!isInstance_) return;
    // Unregisters only if this object is still the presenter; another one set in the meantime
    // keeps its place.
    if (eng::services::GamesService::Presenter() == this) eng::services::GamesService::SetPresenter(nullptr);
    Instance = nullptr;
}

// Points the fields at the copied nodes when the overlay is cloned. A new Ref field into the
// overlay's own tree needs its line here, or the copy would go on steering the original's node.
void GamesServiceScreen::RemapReferences(const eng::CloneMap& map) {
    screen = map.Map(screen);
    title = map.Map(title);
    table = map.Map(table);
    closeButton = map.Map(closeButton);
    switchButton = map.Map(switchButton);
    tabs = map.Map(tabs);
    back = map.Map(back);
    note = map.Map(note);
}

bool GamesServiceScreen::Shown() const {
    const eng::Node* s = screen.Get();
    return s && s->ActiveSelf();
}

void GamesServiceScreen::Close() {
    if (eng::Node* s = screen.Get()) s->SetActive(false);
    rows_.clear();
    // Leaving Page mode also makes ShowBoardPage drop an answer that arrives after the screen has
    // closed.
    SetMode(Mode::Boards);
    // The keys go on from the control that opened the screen.
    if (eng::Node* n = returnFocus_.Get()) eng::ui::SetSelected(n);
    returnFocus_ = nullptr;
}

// Returns true when the screen was showing and used up the key, so the caller can stop there. From
// a board page this only steps back to the list of boards, and the screen stays up.
bool GamesServiceScreen::CloseOnBack() {
    GamesServiceScreen* s = Instance.Get();
    if (!s || !s->Shown()) return false;
    s->heardBack_ = true;  // one key press is one step back
    s->Back();
    return true;
}

void GamesServiceScreen::Back() {
    if (mode_ != Mode::Page) return Close();
    // ShowLeaderboards assigns its argument to boards_, so it is given a copy rather than a
    // reference to that same member. The list is redrawn from the last standings received, without
    // asking the service again.
    ShowLeaderboards(std::vector<BoardStanding>(boards_));
}

// Switches the parts that differ between a page and the two overview screens. Callers set the mode
// before Present, which reads mode_ to decide about the focus, and write the note afterwards,
// because leaving a page clears it.
void GamesServiceScreen::SetMode(Mode mode) {
    mode_ = mode;
    const bool page = mode == Mode::Page;
    if (eng::Node* t = tabs.Get()) t->SetActive(page);
    if (eng::Node* b = back.Get()) b->SetActive(page);
    if (eng::Node* b = switchButton.Get()) b->SetActive(!page);
    // A page's table makes room for the tabs above it.
    if (eng::Node* t = table.Get())
        if (auto* r = t->GetComponent<eng::UIRect>()) r->SetAnchors({0.03f, 0.20f}, {0.97f, page ? 0.76f : 0.85f});
    if (eng::UIText* n = note.Get(); n && !page) n->text.clear();
}

// Puts up an empty page with its headings at once and asks the service for the rows, which come
// back through ShowBoardPage. With no active service nothing changes and the list of boards stays.
void GamesServiceScreen::OpenBoard(const std::string& boardId, PageView view) {
    eng::services::GamesService* service = eng::services::GamesService::Active();
    if (!service) return;
    // Around me is not a span of its own: it asks for the all-time board with the aroundMe flag
    // set. Week and Day replace the span in the next lines.
    query_ = {boardId, eng::services::BoardSpan::AllTime, view == PageView::AroundMe, 10};
    if (view == PageView::Week) query_.span = eng::services::BoardSpan::Week;
    if (view == PageView::Day) query_.span = eng::services::BoardSpan::Day;
    // The id stands in as the title if the board is not among the standings last shown.
    pageTitle_ = boardId;
    for (const BoardStanding& b : boards_)
        if (b.id == boardId) pageTitle_ = b.displayName;
    // Must be read before SetMode changes mode_. Only the step from the list into a page moves the
    // focus to a tab; switching between tabs leaves it where it is.
    const bool opening = mode_ != Mode::Page;
    SetMode(Mode::Page);
    // The tab on show stands out; the others stay plain.
    if (eng::Node* t = tabs.Get()) {
        // Counts tabs across all slots. Each slot holds one tab, in the order of kTabNames, so i
        // matches the PageView value.
        int i = 0;
        for (eng::Node* slot : t->Children())
            for (eng::Node* tab : slot->Children()) {
                if (auto* image = tab->GetComponent<eng::UIImage>())
                    image->color = i == static_cast<int>(view) ? kAccent : kRowInk;
                // Keys start on the tab on show when the page opens.
                if (opening && i == static_cast<int>(view)) eng::ui::SetSelected(tab);
                ++i;
            }
    }
    // Present removes the old rows, and boardId may be the text held by the pressed row's own
    // listener. The lines after this read query_ instead.
    Present(pageTitle_, {{"Rank", "Player", "Time", "Date"}}, {0, 0.16f, 0.56f, 0.78f, 1});
    if (eng::UIText* n = note.Get()) n->text = "Loading...";
    // Asked last, once mode_, query_ and the loading note are in place. An answer delivered during
    // this very call would then pass the check in ShowBoardPage and replace the note, instead of
    // being overwritten by it.
    service->ShowBoardPage(query_);
}

void GamesServiceScreen::ShowBoardPage(const eng::services::BoardPage& page) {
    // A late answer for a page the player has left is not drawn.
    const auto& q = page.query;
    if (mode_ != Mode::Page || q.boardId != query_.boardId || q.span != query_.span || q.aroundMe != query_.aroundMe)
        return;
    std::vector<std::vector<std::string>> rows{{"Rank", "Player", "Time", "Date"}};
    int mine = -1;
    for (const eng::services::BoardRow& r : page.rows) {
        // The index is taken before the row is added and counts the header: if the third entry of
        // the page is the player's, mine becomes 3. It stays -1, which matches no row, when none
        // is.
        if (r.mine) mine = static_cast<int>(rows.size());
        rows.push_back({eng::ToText(r.rank), r.name, BoardTime(r.score), r.date.empty() ? "-" : r.date});
    }
    Present(pageTitle_, std::move(rows), {0, 0.16f, 0.56f, 0.78f, 1}, {}, mine);
    if (eng::UIText* n = note.Get()) {
        const char* where = page.online ? "Online board" : "Board of the players on this device";
        // Failure is tested before emptiness, so a board that could not be fetched is not reported
        // as one without times.
        if (!page.ok) n->text = page.online ? "The scores service could not be reached." : "This board cannot be shown.";
        else if (page.rows.empty())
            n->text = eng::Str(query_.aroundMe ? "You have no time on this board yet" : "No times yet", " - ", where);
        else n->text = where;
    }
}

void GamesServiceScreen::Update() {
    // Where no front end reads the keys first (it closes the screen on
    // "back" before anything under it hears the key).
    const bool heard = heardBack_;
    // Cleared every frame, even while the screen is hidden, so a press that closed the screen
    // cannot swallow a later one. Without the flag, a press already handled by CloseOnBack would
    // be seen again below and go two steps back.
    heardBack_ = false;
    if (!Shown() || heard) return;
    if (eng::Input::GetKeyDown(eng::Key::Escape) || eng::Input::GetKeyDown(eng::Key::Backspace)) Back();
}

// Only asks for the other screen. showingAchievements_ is changed by the Show methods when the
// data arrives, so if nothing comes back the present screen and its button text stay as they are.
void GamesServiceScreen::ShowTheOtherScreen() {
    if (showingAchievements_) {
        if (Leaderboards* boards = Leaderboards::Instance.Get()) boards->OnShowLeaderBoard();
    } else {
        AchievmentsScript::ShowAchievementsUI();
    }
}

void GamesServiceScreen::ShowLeaderboards(const std::vector<BoardStanding>& boards) {
    std::vector<std::vector<std::string>> rows{{"Board", "Best", "Rank", "Date"}};
    std::vector<std::string> links;
    for (const BoardStanding& b : boards) {
        // No time at all is no entry: earlier versions posted a zero total
        // before any level was played, and it stays in the boards they kept.
        const bool played = b.best && *b.best > 0;
        const std::string best = played ? BoardTime(*b.best) : "-";
        // An online board does not say how many players it holds.
        const std::string rank = !played || b.rank <= 0 ? "-"
                                 : b.players > 0       ? eng::Str(b.rank, " of ", b.players)
                                                       : eng::ToText(b.rank);
        rows.push_back({b.displayName, best, rank, !played || b.date.empty() ? "-" : b.date});
        // One link for each board, in row order but without the header, so links[0] belongs to
        // rows[1]; Present relies on that shift.
        links.push_back(b.id);
    }
    // Set before Present, which picks the switch button's text from it.
    showingAchievements_ = false;
    boards_ = boards;
    SetMode(Mode::Boards);
    Present("Leaderboards", std::move(rows), {0, 0.30f, 0.54f, 0.72f, 1}, links);
    if (eng::UIText* n = note.Get()) n->text = boards.empty() ? "" : "Choose a board to see its times";
}

void GamesServiceScreen::ShowAchievements(const std::vector<AchievementStanding>& achievements) {
    std::vector<std::vector<std::string>> rows{{"Achievement", "Progress", "Steps"}};
    // The cast drops any fraction, so 99.9 shows as "99%" and 100% is not shown early.
    for (const AchievementStanding& a : achievements)
        rows.push_back({a.id, a.unlocked ? "Unlocked" : eng::Str(static_cast<int>(a.percent), "%"),
                        eng::ToText(a.steps)});
    // No game event unlocks one yet: say so plainly rather than show an empty table.
    if (achievements.empty()) rows = {{"No achievements yet"}, {"The journal on the menu keeps the game's own."}};
    showingAchievements_ = true;
    SetMode(Mode::Achievements);
    Present("Achievements", std::move(rows), {0, 0.55f, 0.80f, 1});
}

// Replaces the table's content and brings the screen up if it was hidden. Row 0 is the header;
// edges holds one more value than there are columns, column c running from edges[c] to edges[c +
// 1]. Rows 1 to links.size() become buttons, and a highlightRow of -1 marks none.
void GamesServiceScreen::Present(const std::string& heading, std::vector<std::vector<std::string>> rows,
                                 const std::vector<float>& edges, const std::vector<std::string>& links,
                                 int highlightRow) {
    eng::SceneGraph* g = eng::SceneGraph::Current();
    eng::Node* parent = table.Get();
    if (!g || !parent) return;
    if (eng::UIText* t = title.Get()) t->text = heading;
    if (eng::Node* b = switchButton.Get())
        if (auto* t = b->GetComponentInChildren<eng::UIText>()) t->text = showingAchievements_ ? "Leaderboards" : "Achievements";
    for (eng::Node* child : parent->Children()) g->Remove(child);
    // Divides by at least 10, so a short list keeps normal rows at the top instead of stretching:
    // 5 rows take 0.1 of the table each, while 20 rows take 0.05 each and still fit.
    const float rowHeight = 1.0f / static_cast<float>(std::max<size_t>(rows.size(), 10));
    for (size_t r = 0; r < rows.size(); ++r) {
        const float top = 1.0f - rowHeight * static_cast<float>(r);
        eng::Node* row = Child(*g, parent, "Row", {0, top - rowHeight}, {1, top});
        // A row of one cell is a line of text across the table, unstriped.
        if (rows[r].size() == 1) {
            Cell(*g, row, rows[r][0], 0, 1, r == 0 ? kAccent : kRowInk, eng::TextAnchor::MiddleCenter);
            continue;
        }
        // Testing r > 0 first matters: r is unsigned, and r - 1 on the header would wrap round to
        // a huge number.
        const bool link = r > 0 && r - 1 < links.size();
        const bool mine = static_cast<int>(r) == highlightRow;
        // Odd rows get the stripe. An even row gets an image only if it can be pressed or is the
        // player's own, fainter for a plain link, so every button row has an image under it.
        if (r % 2 == 1 || link || mine)
            row->AddComponent<eng::UIImage>()->color = mine ? eng::Color{kAccent.x, kAccent.y, kAccent.z, 0.22f}
                                                            : eng::Color{1, 1, 1, r % 2 == 1 ? 0.05f : 0.015f};
        if (link) {
            eng::Ref<GamesServiceScreen> self = this;
            // The id is copied into the listener, because links belongs to the caller and may be
            // gone by the time the row is pressed.
            row->AddComponent<eng::UIButton>()->AddListener([self, id = links[r - 1]] {
                if (GamesServiceScreen* s = self.Get()) s->OpenBoard(id);
            });
        }
        // The second test ends the row at the last column edge; cells beyond it are not drawn.
        for (size_t c = 0; c < rows[r].size() && c + 1 < edges.size(); ++c)
            Cell(*g, row, rows[r][c], edges[c], edges[c + 1], r == 0 ? kAccent : mine ? kInk : kRowInk,
                 c == 0 ? eng::TextAnchor::MiddleLeft : eng::TextAnchor::MiddleCenter);
    }
    rows_ = std::move(rows);
    // Must come before the screen is activated. Focus is remembered only on the way from hidden to
    // shown, so moving between boards, pages and achievements keeps the control that first opened
    // the screen.
    if (!Shown()) returnFocus_ = eng::ui::Selected();
    if (eng::Node* s = screen.Get()) s->SetActive(true);
    // Enter closes; the arrows reach the other buttons. A page keeps the
    // focus where the player put it (on a tab).
    if (mode_ != Mode::Page)
        if (eng::Node* b = closeButton.Get()) eng::ui::SetSelected(b);
}

void BannerStrip::Awake() { eng::services::Advertising::SetPresenter(this); }

void BannerStrip::OnDestroy() {
    if (eng::services::Advertising::Presenter() == this) eng::services::Advertising::SetPresenter(nullptr);
}

// A 320 x 50 card becomes 960 x 150 units. On a canvas 900 wide the room is 900 - 24 = 876, so
// both sides are scaled by 0.9125 and the card is 876 x about 137. A canvas too narrow for even
// the margins leaves the size unscaled.
eng::Vec2 BannerStrip::CardSize(eng::services::AdSize points, eng::Vec2 canvas) {
    const eng::Vec2 size(static_cast<float>(points.width) * kUnitsPerPoint,
                         static_cast<float>(points.height) * kUnitsPerPoint);
    const float room = canvas.x - 2 * kMargin;
    return size.x > room && room > 0 ? size * (room / size.x) : size;
}

// Repeats LayOut's sums for the top cards: one card 150 high gives 150 + 12 for itself and 12 more
// for the margin above, 174 in all. The two must change together, or screens would slide under the
// cards.
float BannerStrip::TopBand(eng::Vec2 canvas) const {
    float band = 0;
    for (const Card& c : cards_) {
        const eng::Node* n = c.node.Get();
        if (c.top && n && n->ActiveSelf()) band += CardSize(c.size, canvas).y + kMargin;
    }
    return band > 0 ? band + kMargin : 0;
}

void BannerStrip::LateUpdate() {
    const eng::Canvas* canvas = eng::ui::RootCanvasOf(GetNode());
    if (!canvas) return;
    const eng::Vec2 size = canvas->SizeFor(eng::Screen::Size());
    // Lays out again only when the canvas size has changed, as when the device is turned;
    // BannerChanged does its own layout.
    if (size != laidFor_) LayOut(size);
}

// Stacks cards inwards from each edge. With cards 150 high the first top card is centred 12 + 75 =
// 87 below the edge and the next starts at 174.
void BannerStrip::LayOut(eng::Vec2 canvas) {
    laidFor_ = canvas;
    float top = kMargin, bottom = kMargin;
    for (const Card& c : cards_) {
        eng::Node* n = c.node.Get();
        if (!n) continue;
        const eng::Vec2 size = CardSize(c.size, canvas);
        float& edge = c.top ? top : bottom;
        Place(n, {0.5f, c.top ? 1.0f : 0.0f}, size, {0, c.top ? -(edge + size.y / 2) : edge + size.y / 2}, 1);
        // A hidden card is still placed but does not move the edge, so the next card on show takes
        // the same spot and no gap is left.
        if (n->ActiveSelf()) edge += size.y + kMargin;
        // Inside the card, in units of its height: the icon, then the two lines, then the arrow.
        const float h = size.y, w = size.x;
        // The text gets what the icon on the left and the arrow on the right leave over: on a 960
        // x 150 card it starts at 138 and is 960 - 138 - 82.5 = 739.5 wide.
        const float textLeft = h * 0.92f, textWidth = w - textLeft - h * 0.55f;
        Place(n->FindChild("Icon"), {0, 0.5f}, {h * 0.76f, h * 0.76f}, {h * 0.46f, 0}, 1);
        Place(n->FindChild("Headline"), {0, 0.5f}, {textWidth, h * 0.44f}, {textLeft + textWidth / 2, h * 0.2f}, 1,
              static_cast<int>(h * 0.36f));
        Place(n->FindChild("Line"), {0, 0.5f}, {textWidth, h * 0.36f}, {textLeft + textWidth / 2, -h * 0.22f}, 1,
              static_cast<int>(h * 0.24f));
        Place(n->FindChild("Arrow"), {1, 0.5f}, {h * 0.42f, h * 0.7f}, {-h * 0.3f, 0}, 1, static_cast<int>(h * 0.5f));
    }
}

// The first report for an id builds its card; later ones only show or hide it. Text, link, size
// and edge are therefore fixed by that first report.
void BannerStrip::BannerChanged(const eng::services::BannerState& banner) {
    eng::SceneGraph* g = eng::SceneGraph::Current();
    if (!g) return;
    Card* card = nullptr;
    for (Card& c : cards_)
        if (c.id == banner.id) card = &c;
    if (!card) {
        // Copied out because the listener outlives the banner reference.
        const std::string link = banner.content.link;
        eng::Node* n = Child(*g, GetNode(), "Banner", {0.5f, 1}, {0.5f, 1}, {960, 150});
        auto* back = n->AddComponent<eng::UIImage>();
        back->color = {0.99f, 0.94f, 0.80f, 1};
        back->sprite = pictures::RoundedBox(192, 30, 8);
        n->AddComponent<eng::UIButton>()->AddListener([link] { OpenConfiguredLink(link); });
        eng::Node* icon = Child(*g, n, "Icon", {0, 0.5f}, {0, 0.5f});
        auto* iconImage = icon->AddComponent<eng::UIImage>();
        iconImage->raycastTarget = false;
        iconImage->sprite = pictures::RoundedBox(64, 64, 14);
        iconImage->color = {0.20f, 0.45f, 0.30f, 1};
        const SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get();
        if (looks && !looks->_snakeLooks.empty() && looks->_snakeLooks.front()->storeIcon) {
            // The game's own picture: the first look coiled, as the store shows it.
            eng::Node* coil = Child(*g, icon, "Coil", {0, 0}, {1, 1}, {-8, -8});
            auto* coilImage = coil->AddComponent<eng::UIImage>();
            coilImage->sprite = looks->_snakeLooks.front()->storeIcon;
            coilImage->raycastTarget = false;
        }
        const eng::Color ink{0.10f, 0.12f, 0.18f, 1};
        for (auto [name, text, color] : {std::tuple{"Headline", banner.content.headline, ink},
                                         std::tuple{"Line", banner.content.line, eng::Color{0.25f, 0.28f, 0.36f, 1}}}) {
            eng::UIText* t = Label(*g, n, name, text, 40, {0, 0.5f}, {100, 40}, {0, 0}, color);
            t->alignment = eng::TextAnchor::MiddleLeft;
            t->bestFit = true;  // a long line shrinks rather than leaves the card
        }
        eng::UIText* arrow = Label(*g, n, "Arrow", ">", 60, {1, 0.5f}, {60, 100}, {0, 0}, {0.85f, 0.55f, 0.10f, 1});
        arrow->alignment = eng::TextAnchor::MiddleCenter;
        cards_.push_back({banner.id, n, banner.size, banner.position == eng::services::AdPosition::Top});
        // Taken after the push, since growing the vector may move the cards.
        card = &cards_.back();
    }
    if (eng::Node* n = card->node.Get()) n->SetActive(banner.loaded && banner.visible);
    // Showing or hiding a card shifts the others on its edge, so everything is laid out again
    // although the canvas is unchanged.
    if (const eng::Canvas* canvas = eng::ui::RootCanvasOf(GetNode())) LayOut(canvas->SizeFor(eng::Screen::Size()));
}

// The returned strip can be handed to BelowBanners, which needs it to keep a screen clear of the
// cards.
BannerStrip* BuildHouseBanner(eng::SceneGraph& g) {
    eng::Node* root = g.CreateNode("House Banner");
    root->AddComponentWith<eng::Canvas>([](eng::Canvas& c) {
        c.sortOrder = -1;
        c.matchWidthOrHeight = 0.5f;
    });
    root->AddComponent<eng::UIRect>();
    auto* strip = root->AddComponent<BannerStrip>();
    root->AddComponent<TestBanner>();
    return strip;
}

// Runs every frame, so the screens move as soon as a card appears, goes or changes size. Without a
// strip the band is 0 and the node fills its parent.
void BelowBanners::LateUpdate() {
    auto* rect = GetNode()->GetComponent<eng::UIRect>();
    const eng::Canvas* canvas = eng::ui::RootCanvasOf(GetNode());
    if (!rect || !canvas) return;
    const BannerStrip* s = strip.Get();
    const float band = s ? s->TopBand(canvas->SizeFor(eng::Screen::Size())) : 0;
    rect->SetAnchors({0, 0}, {1, 1});
    rect->sizeDelta = {0, -band};
    // Shrinking alone would take from both ends. For a band of 174 the height drops by 174 and the
    // centre moves down 87, so the bottom edge stays and only the top comes down.
    rect->anchoredPosition = {0, -band / 2};
}

void ServicesPump::Awake() { ClaimInstance(Instance, this, true); }

void ServicesPump::Update() {
    // Only the claimed instance works, so a second pump in a scene does not poll the services
    // twice in one frame.
    if (Instance.Get() != this) return;
    eng::services::MainThread::DeliverPending();
    if (eng::services::GamesService* games = eng::services::GamesService::Installed())
        games->Poll(eng::Time::RealtimeSinceStartup());
    if (eng::services::PushMessages* push = eng::services::PushMessages::Installed())
        push->Poll(eng::Time::RealtimeSinceStartup());
}

void BuildServiceManagers(eng::SceneGraph& g) {
    // One guard covers both components on this node, so the listener is created only together with
    // the first pump.
    if (!ServicesPump::Instance) {
        eng::Node* n = g.CreateNode("Platform Services");
        n->AddComponent<ServicesPump>();
        // The listener subscribes once a launch: its subscriptions are never removed.
        n->AddComponent<PushMessageListener>();
    }
    if (!Leaderboards::Instance) g.CreateNode("Leaderboards")->AddComponent<Leaderboards>();
    GamesServiceScreen::Ensure(g);
}

}  // namespace tarrowin
