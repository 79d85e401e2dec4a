/*
 * Checks the camera follower and the tutorial pages by running a real scene frame by frame. The
 * follow test moves a target node and compares the camera's place with it after each tick. The
 * tutorial tests build a panel with one page image, feed touches or mouse presses, and read the
 * shown page from the image's sprite name. Progress lives in a static page counter and in the
 * stored key "tutorialSkipped", so reopening within a test depends on what was tapped before.
 */
#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/render/UIImage.h"
#include "game/foundation/StoredRecords.h"
#include "game/snake/FollowObject.h"
#include "game/snake/TutorialScript.h"
#include "tests/game/round/RoundFixture.h"

namespace tarrowin::roundtest {
namespace {

using FollowObjectTest = RoundFixture;

TEST_F(FollowObjectTest, KeepsItsOffsetThroughMovesAndOriginShiftsWithoutTurning) {
    eng::Node* head = rt.Scene().CreateNode("head");
    head->SetPosition({1, 0, 2});
    eng::Node* camera = rt.Scene().CreateNode("camera");
    camera->SetPosition({0, 10, -5});
    const eng::Quat tilt = eng::math::Euler(50, 0, 0);
    camera->SetRotation(tilt);
    auto* follow = camera->AddComponentWith<FollowObject>([&](FollowObject& f) { f.follow = head; });
    // The offset is target minus camera, taken when the component is added: (1, 0, 2) - (0, 10,
    // -5) = (1, -10, 7).
    EXPECT_EQ(follow->offset, eng::Vec3(1, -10, 7));

    head->Translate({0.5f, 0.25f, 3});
    rt.Tick(1.0f / 60);
    EXPECT_EQ(camera->Position(), eng::Vec3(0.5f, 10.25f, -2));
    head->Translate({-45, 0, 30});  // the origin shift moves the head by whole chunks
    rt.Tick(1.0f / 60);
    // Absolute positions change with the origin shift, so just the difference is compared. It must
    // stay the negated offset.
    EXPECT_EQ(camera->Position() - head->Position(), eng::Vec3(-1, 10, -7));
    EXPECT_EQ(camera->Rotation(), tilt);

    rt.Scene().Remove(head);
    rt.Tick(1.0f / 60);
    const eng::Vec3 left = camera->Position();
    rt.Tick(1.0f / 60);  // nothing left to follow: the camera stays
    EXPECT_EQ(camera->Position(), left);
}

struct TutorialTest : RoundFixture {
    std::vector<eng::TextureRef> pages{eng::Texture::Named("page0"), eng::Texture::Named("page1"),
                                       eng::Texture::Named("page2")};
    eng::Node* panel = nullptr;
    eng::UIImage* image = nullptr;

    // The script sits on the child "page", while Open() looks for its parent "tutorial", so
    // closing has to take the whole panel away.
    void OpenTutorial() {
        panel = rt.Scene().CreateNode("tutorial");
        eng::Node* page = rt.Scene().CreateNode("page", panel);
        image = page->AddComponent<eng::UIImage>();
        page->AddComponentWith<TutorialScript>([&](TutorialScript& t) { t.images = pages; });
    }
    bool Open() { return rt.Scene().FindNode("tutorial") != nullptr; }
    std::string Shown() const { return image->sprite ? image->sprite->name : ""; }

    // Press and release each get a frame of their own; without the released frame the next Tap()
    // would look like a finger still held down.
    void Tap() {
        rt.Input().PressMouse();
        rt.Tick(1.0f / 60);
        rt.Input().ReleaseMouse();
        rt.Tick(1.0f / 60);
    }
};

TEST_F(TutorialTest, OneTapPerPageAndReadToTheEndItIsNeverShownAgain) {
    OpenTutorial();
    rt.Tick(1.0f / 60);
    EXPECT_EQ(Shown(), "page0");

    // Two fingers at once are not a tap; one finger is.
    rt.Input().BeginTouch(1, {100, 100});
    rt.Input().BeginTouch(2, {300, 100});
    rt.Tick(1.0f / 60);
    EXPECT_EQ(Shown(), "page0");
    rt.Input().EndTouch(1);
    rt.Input().EndTouch(2);
    rt.Tick(1.0f / 60);
    rt.Input().BeginTouch(3, {100, 100});
    rt.Tick(1.0f / 60);
    EXPECT_EQ(Shown(), "page1");
    rt.Tick(1.0f / 60);  // a finger held down is not a new tap
    EXPECT_EQ(Shown(), "page1");
    rt.Input().EndTouch(3);
    rt.Tick(1.0f / 60);

    Tap();
    EXPECT_EQ(Shown(), "page2");
    EXPECT_FALSE(store.HasKey("tutorialSkipped"));
    Tap();
    EXPECT_FALSE(Open());
    ASSERT_TRUE(store.HasKey("tutorialSkipped"));
    // The default of -1 tells a stored 0 from a key that is absent.
    EXPECT_EQ(store.GetInt("tutorialSkipped", -1), 0);

    OpenTutorial();
    rt.Tick(1.0f / 60);
    EXPECT_FALSE(Open());
}

TEST_F(TutorialTest, ALaterTutorialOpensOnThePageLeftAndOnTheFirstAfterAWipe) {
    EXPECT_FALSE(TutorialScript::Showing());
    OpenTutorial();
    rt.Tick(1.0f / 60);
    EXPECT_TRUE(TutorialScript::Showing()) << "the countdown waits";
    Tap();
    rt.Scene().Remove(panel);  // the scene is left on page 2
    rt.Tick(1.0f / 60);
    EXPECT_FALSE(TutorialScript::Showing()) << "a removed tutorial is not up";

    OpenTutorial();
    // No tick has run since OpenTutorial(), so the page must be chosen while the component is
    // being added. One tap before the removal had moved the counter from 0 to 1.
    EXPECT_EQ(Shown(), "page1");
    EXPECT_TRUE(TutorialScript::Showing());
    Tap();
    Tap();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(TutorialScript::Showing());

    StoredRecords::WipeAll();
    OpenTutorial();
    EXPECT_TRUE(Open());
    EXPECT_EQ(Shown(), "page0");
}

TEST_F(TutorialTest, APageLeftFromALongerTutorialStartsAShorterOneOver) {
    // With three pages the valid indices are 0 to 2, so 5 must lead back to page 0 rather than
    // index past the list. The fixture's TearDown sets the static back to 0.
    TutorialScript::pagesSkipped = 5;
    OpenTutorial();
    EXPECT_EQ(Shown(), "page0");
}

}  // namespace
}  // namespace tarrowin::roundtest
