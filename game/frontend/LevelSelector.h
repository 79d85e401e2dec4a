#pragma once
// The menu's level carousel: one level at a time with its name, its preview
// blending in from the previous one and its best time, the previous and
// next controls (hidden at the ends), the currency label, the fades between
// the carousel and the settings, credits and store screens, and the total
// of every best time. One per menu scene. SwipeLevelSelection turns a
// horizontal swipe into a change of level.
//
// Does not own the menu actions (MenuController) nor the balance (the look
// collection); the total goes to the total leaderboard, and to whoever
// listens on OnPostTotal.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/Texture.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class LevelSelector final : public eng::ComponentOf<LevelSelector> {
public:
    static constexpr float kFadeTime = 0.2f;
    static constexpr float kPreviewBlend = 0.4f;
    static inline const std::string kNoBestTime = "000000";

    static eng::Ref<LevelSelector> Instance;
    // Told the total in whole milliseconds, after the leaderboard is.
    static inline std::function<void(int milliseconds)> OnPostTotal;

    int selectedId = 0;
    std::vector<std::string> levelNames;
    std::vector<eng::TextureRef> levelPreviewTextures;
    eng::Ref<eng::UIImage> levelPreview;
    eng::Ref<eng::UIText> displayName;
    eng::Ref<eng::UIText> displayScore;
    eng::Ref<eng::Node> playButton;
    eng::Ref<eng::Node> previousButton;
    eng::Ref<eng::Node> nextButton;
    eng::Ref<eng::ScreenGroup> levelSelectionView;
    eng::Ref<eng::ScreenGroup> settingsScreen;
    eng::Ref<eng::ScreenGroup> creditsScreen;
    eng::Ref<eng::ScreenGroup> storeScreen;
    eng::Ref<eng::UIText> currencyLabel;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void RemapReferences(const eng::CloneMap& map) override;

    int Count() const { return static_cast<int>(levelNames.size()); }
    void ChangeSelection(int direction);
    // Sums the stored best times, logs them and posts the total; returns
    // the total in whole milliseconds.
    int UpdateTotalLevel();
    void ToggleSettings(bool status);
    void ToggleCredits(bool status);
    void ToggleStore(bool status);
    static void FadePanel(eng::ScreenGroup* group, bool fadeIn, float time);

    // The key level `levelIndex`'s best time is stored under, from its scene
    // path ("a/b/name.ext" gives "name").
    static std::string BestTimeKey(int levelIndex);
    // The sum of the stored best times of the first `count` levels, seconds.
    static float TotalBestTimes(int count);
    // The best time as the carousel shows it, or "000000" when none.
    static std::string BestTimeText(int levelIndex);

private:
    // Shown: it fades in and the other three out. Hidden: the carousel
    // comes back, refreshed.
    void ToggleScreen(eng::ScreenGroup* screen, bool status);

    eng::Ref<eng::Node> opener_;  // the carousel's button that opened a screen
    // A screen just opened: its first control takes the focus once the
    // screen has built what it builds on waking (the store's tiles).
    eng::Ref<eng::Node> focusPending_;
};

class SwipeLevelSelection final : public eng::ComponentOf<SwipeLevelSelection> {
public:
    float thresholdDistance = 0.1f;  // of the screen width
    eng::Vec2 touchInit{0, 0};

    void Update() override;
};

}  // namespace tarrowin
