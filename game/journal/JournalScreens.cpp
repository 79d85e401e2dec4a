/*
 * Builds the whole journal interface in code: the achievement list, the grant pop-up and the
 * canvas that holds them. EnsureJournalCanvas returns the living canvas or calls
 * BuildJournalCanvas, which loads one settings object, adds a row template to it and passes it to
 * the panel and pop-up builders. The builders create nodes through the Child, Image and Text
 * helpers and then wire the results into the components that run them. Order matters in two ways:
 * later siblings cover earlier ones, and the canvas component goes on after the panel it looks up.
 */
#include "game/journal/JournalScreens.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/AnimationPlayer.h"
#include "engine/render/Canvas.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"
#include "game/foundation/SoundBank.h"
#include "game/journal/AchievementGranter.h"
#include "game/journal/AchievementTester.h"
#include "game/journal/AchievementUIElement.h"
#include "game/journal/AchievementUIList.h"
#include "game/journal/AchievementUIPopup.h"
#include "game/journal/JournalCanvas.h"
#include "game/journal/JournalScroll.h"
#include "game/journal/StatTrack.h"

namespace tarrowin {
namespace {

using eng::Vec2;

// Canvas units of the 1080 x 1920 reference screen.
constexpr float kPanelWidth = 1000;
constexpr float kHeaderHeight = 170;
constexpr float kFooterHeight = 150;  // at least a row: it covers a row leaving the viewport
constexpr float kRowHeight = 150;
constexpr float kScrollBarWidth = 22;
const eng::Color kSoftInk{0.80f, 0.85f, 0.92f, 1};

// Adds a node with a rectangle. Anchors are fractions of the parent; on an axis where they differ,
// size is added to the stretched span, so a negative size works as an inset.
eng::Node* Child(eng::SceneGraph& g, eng::Node* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                 Vec2 size = {0, 0}, Vec2 position = {0, 0}, Vec2 pivot = {0.5f, 0.5f}) {
    eng::Node* n = g.CreateNode(name, parent);
    auto* r = n->AddComponent<eng::UIRect>();
    r->SetAnchors(anchorMin, anchorMax);
    r->pivot = pivot;
    r->sizeDelta = size;
    r->anchoredPosition = position;
    return n;
}

eng::UIImage* Image(eng::Node* n, eng::Color color, bool catchesTaps = true) {
    auto* i = n->AddComponent<eng::UIImage>();
    i->color = color;
    // Decorative images pass false so that they do not take taps meant for what lies beneath them.
    i->raycastTarget = catchesTaps;
    return i;
}

eng::UIText* Text(eng::Node* n, int fontSize, eng::TextAnchor alignment, eng::Color color = {1, 1, 1, 1},
                  const char* text = "") {
    auto* t = n->AddComponent<eng::UIText>(text);
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = color;
    // Long titles and descriptions shrink to fit rather than spill.
    t->bestFit = true;
    t->maxFontSize = fontSize;
    // Text shrinks to two thirds at the least, in whole numbers: size 44 goes down to 29.
    t->minFontSize = fontSize * 2 / 3;
    return t;
}

// One row: icon, title and description, points, and the progress bar with
// its value. Made once as a template the list copies per achievement.
AchievementUIElement* BuildRowTemplate(eng::SceneGraph& g, const JournalSettingsPtr& settings) {
    // The rows' looks are fixed here, since the list copies this template; the colours come from
    // the settings as they are at build time.
    eng::Node* row = g.CreateTemplate("Achievement Row");
    auto* rect = row->AddComponent<eng::UIRect>();
    // Stretches across the parent's width and hangs from its top edge at a fixed height.
    rect->SetAnchors({0, 1}, {1, 1});
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, kRowHeight};
    Image(row, settings->baseColor, false);

    eng::Node* icon = Child(g, row, "Icon", {0, 0.5f}, {0, 0.5f}, {116, 116}, {76, 0});
    eng::UIImage* iconImage = Image(icon, {1, 1, 1, 1}, false);
    eng::UIText* title =
        Text(Child(g, row, "Title", {0, 1}, {1, 1}, {-330, 56}, {-20, -38}), 44, eng::TextAnchor::MiddleLeft);
    eng::UIText* description = Text(Child(g, row, "Description", {0, 1}, {1, 1}, {-330, 52}, {-20, -88}), 30,
                                    eng::TextAnchor::MiddleLeft, kSoftInk);
    eng::UIText* reward =
        Text(Child(g, row, "Reward", {1, 1}, {1, 1}, {140, 56}, {-78, -38}), 46, eng::TextAnchor::MiddleCenter);
    Text(Child(g, row, "Reward Unit", {1, 1}, {1, 1}, {140, 34}, {-78, -80}), 24, eng::TextAnchor::MiddleCenter,
         kSoftInk, "points");

    eng::Node* bar = Child(g, row, "Progress", {0, 0}, {1, 0}, {-330, 22}, {-20, 28});
    eng::UIImage* barBack = Image(bar, settings->progressBarBackgroundColor, false);
    // Both horizontal anchors are 0, so the fill starts with no width; the slider below receives
    // its rectangle as the part to size.
    eng::Node* fill = Child(g, bar, "Fill", {0, 0}, {0, 1});
    eng::UIImage* barFill = Image(fill, settings->progressBarColor, false);
    auto* slider = bar->AddComponentWith<eng::UISlider>([&](eng::UISlider& s) {
        s.SetRange(0, 100);
        // The bar only displays progress and must not be draggable.
        s.interactable = false;
        s.fillRect = fill->GetComponent<eng::UIRect>();
    });
    eng::Node* valueBox = Child(g, row, "Value", {1, 0}, {1, 0}, {140, 46}, {-78, 36});
    eng::UIImage* valueBack = Image(valueBox, settings->ValueBackgroundColor(), false);
    eng::UIText* value = Text(Child(g, valueBox, "Text", {0, 0}, {1, 1}), 30, eng::TextAnchor::MiddleCenter);

    return row->AddComponentWith<AchievementUIElement>([&](AchievementUIElement& e) {
        e.settings = settings;
        e.titleText = title;
        e.descriptionText = description;
        e.valueText = value;
        e.rewardText = reward;
        e.valueSlider = slider;
        e.sliderFill = barFill;
        e.valueBackground = valueBack;
        e.sliderBackground = barBack;
        e.iconImage = iconImage;
    });
}

// The list panel, hidden until first toggled: header with the score and the
// close button, the scrolling rows, a footer with the summary and a hint.
void BuildListPanel(eng::SceneGraph& g, eng::Node* canvas, const JournalSettingsPtr& settings) {
    // A sibling of the panel rather than its child, so it has to be shown and hidden separately;
    // the list receives it for that reason.
    eng::Node* backdrop = Child(g, canvas, "Journal Backdrop", {0, 0}, {1, 1});
    backdrop->SetActive(false);
    Image(backdrop, {0.02f, 0.03f, 0.06f, 0.55f});
    // Equal tints keep the full-screen backdrop from flashing when it is pressed.
    backdrop->AddComponentWith<eng::UIButton>([](eng::UIButton& b) { b.pressedTint = b.normalTint; });
    // JournalCanvas::Awake finds the panel by this exact name, so the two must change together.
    eng::Node* panel = Child(g, canvas, "Achievement_UI_List", {0.5f, 0}, {0.5f, 1}, {kPanelWidth, -80});
    panel->SetActive(false);
    Image(panel, settings->baseColor);

    // Fills the space between footer and header. Their heights, 150 and 170, are taken off the
    // height, and the centre moves by (150 - 170) / 2 = -10 because the header is the taller one.
    eng::Node* viewport = Child(g, panel, "Viewport", {0, 0}, {1, 1}, {-40, -(kHeaderHeight + kFooterHeight)},
                                {0, (kFooterHeight - kHeaderHeight) / 2});
    // Leaves 40 units free on the right, 22 for the scroll bar and 18 as a gap; the shift by half
    // of that keeps the left edge in place. With its pivot at the top, the content grows
    // downwards.
    eng::Node* rows = Child(g, viewport, "Rows", {0, 1}, {1, 1}, {-(kScrollBarWidth + 18), 0},
                            {-(kScrollBarWidth + 18) / 2, 0}, {0.5f, 1});
    eng::Node* track = Child(g, viewport, "Scroll Bar", {1, 0}, {1, 1}, {kScrollBarWidth, 0}, {0, 0}, {1, 0.5f});
    eng::UIImage* trackImage = Image(track, settings->baseColor, false);
    eng::Node* thumb = Child(g, track, "Thumb", {0, 1}, {1, 1}, {0, 100}, {0, 0}, {0.5f, 1});
    eng::UIImage* thumbImage = Image(thumb, settings->baseColor, false);

    // Header and footer are created after the viewport so that they cover rows sliding past its
    // edges.
    eng::Node* header = Child(g, panel, "Header", {0, 1}, {1, 1}, {0, kHeaderHeight}, {0, 0}, {0.5f, 1});
    eng::UIImage* headerImage = Image(header, settings->baseColor);
    Text(Child(g, header, "Title", {0, 0.5f}, {0, 0.5f}, {420, 100}, {250, 8}), 84, eng::TextAnchor::MiddleLeft,
         settings->accentColor, "Journal");
    eng::UIText* score = Text(Child(g, header, "Score", {1, 0.5f}, {1, 0.5f}, {380, 80}, {-360, 8}), 52,
                              eng::TextAnchor::MiddleRight);
    eng::Node* rule = Child(g, header, "Rule", {0, 0}, {1, 0}, {-40, 4}, {0, 2});
    Image(rule, {settings->accentColor.x, settings->accentColor.y, settings->accentColor.z, 0.6f}, false);

    // Hangs from the panel's top right corner, not from the header, with its centre 4 units below
    // the header's middle.
    eng::Node* close = Child(g, panel, "Close_Button", {1, 1}, {1, 1}, {116, 116}, {-82, -kHeaderHeight / 2 - 4});
    eng::UIImage* closeImage = Image(close, settings->exitButtonColor);
    close->AddComponent<eng::UIButton>();
    Text(Child(g, close, "Caption", {0, 0}, {1, 1}), 64, eng::TextAnchor::MiddleCenter, {1, 1, 1, 1}, "X");

    eng::Node* footer = Child(g, panel, "Footer", {0, 0}, {1, 0}, {0, kFooterHeight}, {0, 0}, {0.5f, 0});
    Image(footer, settings->baseColor);
    eng::UIText* summary = Text(Child(g, footer, "Summary", {0.5f, 1}, {0.5f, 1}, {920, 60}, {0, -50}), 44,
                                eng::TextAnchor::MiddleCenter, settings->accentColor);
    // The key named in this text is set separately at the end of BuildJournalCanvas; change both
    // together. The escaped bytes are a middle dot in UTF-8.
    Text(Child(g, footer, "Hint", {0.5f, 0}, {0.5f, 0}, {920, 50}, {0, 44}), 30, eng::TextAnchor::MiddleCenter,
         kSoftInk, "Drag or use the arrow keys to scroll  \xC2\xB7  J opens and closes");

    // The scroll component sits on the viewport and receives the content it moves, the bar to show
    // and the row height. That height must match the template's, so both use kRowHeight.
    viewport->AddComponentWith<JournalScroll>([&](JournalScroll& s) {
        s.content = rows;
        s.track = track;
        s.thumb = thumb->GetComponent<eng::UIRect>();
        s.summary = summary;
        s.rowHeight = kRowHeight;
    });
    // The list gets the images themselves, not just their colours, so it can restyle them later
    // from the settings.
    panel->AddComponentWith<AchievementUIList>([&](AchievementUIList& l) {
        l.settings = settings;
        l.panelHeader = headerImage;
        l.exitButton = closeImage;
        l.scrollBackground = trackImage;
        l.scrollFill = thumbImage;
        l.listUIPanel = rows;
        l.backdrop = backdrop;
        l.currentAchievementScore = score;
    });
}

// The grant pop-up, waiting above the top edge until a grant plays it.
void BuildPopup(eng::SceneGraph& g, eng::Node* canvas, const JournalSettingsPtr& settings) {
    // Anchored and pivoted at the top, so a y of 260 puts its upper edge 260 units above the
    // screen. It stays out of sight only while kHeight is no more than that.
    eng::Node* popup = Child(g, canvas, "Achievement_Popup", {0.5f, 1}, {0.5f, 1},
                           {920, AchievementUIPopup::kHeight}, {0, 260}, {0.5f, 1});
    Image(popup, settings->baseColor, false);
    eng::Node* edge = Child(g, popup, "Edge", {0, 0}, {0, 1}, {10, 0}, {5, 0});
    Image(edge, settings->accentColor, false);
    eng::UIImage* icon = Image(Child(g, popup, "Icon", {0, 0.5f}, {0, 0.5f}, {132, 132}, {94, 0}), {1, 1, 1, 1}, false);
    eng::UIText* title = Text(Child(g, popup, "Title", {0, 1}, {1, 1}, {-220, 64}, {80, -52}), 46,
                              eng::TextAnchor::MiddleLeft);
    eng::UIText* description = Text(Child(g, popup, "Description", {0, 1}, {1, 1}, {-220, 56}, {80, -116}), 32,
                                    eng::TextAnchor::MiddleLeft);
    popup->AddComponentWith<eng::AnimationPlayer>([](eng::AnimationPlayer& a) {
        a.AddState(AchievementUIPopup::kAnimation, AchievementUIPopup::kSeconds);
        // Unscaled time lets the pop-up play through even while game time is slowed or stopped.
        a.useUnscaledTime = true;
    });
    // Without this the source could sound as soon as the canvas appears instead of at a grant.
    popup->AddComponentWith<eng::AudioSource>([](eng::AudioSource& s) { s.playOnAwake = false; });
    popup->AddComponentWith<AchievementUIPopup>([&](AchievementUIPopup& p) {
        p.settings = settings;
        p.popupTitleText = title;
        p.popupDescriptionText = description;
        p.achievementIconPopup = icon;
    });
    popup->AddComponent<AchievementGranter>();
}

}  // namespace

JournalCanvas* BuildJournalCanvas(eng::SceneGraph& g, const JournalScreenOptions& options) {
    // The panel, the pop-up, the rows and StatTrack all hold this same object, so the chime and
    // the row template set next reach each of them.
    JournalSettingsPtr settings = JournalSettings::Load();
    settings->grantAudioClip = SoundBank::Get().achievementChime;
    settings->achievementUIElement = BuildRowTemplate(g, settings);

    eng::Node* root = g.CreateNode("Journal Canvas");
    root->AddComponentWith<StatTrack>([&](StatTrack& s) { s.settings = settings; });
    root->AddComponentWith<eng::Canvas>([](eng::Canvas& c) {
        c.sortOrder = 900;  // over the game's screens, under the pause screen
        // Scales by width and height in equal parts, a compromise for screens whose shape differs
        // from the reference.
        c.matchWidthOrHeight = 0.5f;
    });
    root->AddComponent<eng::UIRect>();
    BuildListPanel(g, root, settings);
    BuildPopup(g, root, settings);
    if (options.diagnostics) root->AddComponent<AchievementTester>();
    // Added last so that the list panel already exists when Awake searches the children for it.
    return root->AddComponentWith<JournalCanvas>([](JournalCanvas& c) { c.togglePanel = eng::Key::J; });
}

JournalCanvas* EnsureJournalCanvas(eng::SceneGraph& g, const JournalScreenOptions& options) {
    // An existing canvas is returned as it is; the options, diagnostics included, take effect only
    // when one is built.
    if (JournalCanvas* c = JournalCanvas::Instance.Get()) return c;
    return BuildJournalCanvas(g, options);
}

}  // namespace tarrowin
