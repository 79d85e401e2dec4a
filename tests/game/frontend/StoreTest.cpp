// The store: buying with the balance just enough and one short, cancelling,
// the fallback to the first tile, and tiles in catalogue order.
#include <gtest/gtest.h>

#include "engine/render/UIImage.h"
#include "game/frontend/ConfirmationDialogue.h"
#include "game/frontend/StoreItemController.h"
#include "game/frontend/StoreViewController.h"
#include "tests/game/frontend/FrontEndFixture.h"

namespace tarrowin::fronttest {
namespace {

// Each test builds a small store by hand, taps a tile through OnItemClicked(), answers with the
// dialogue's Confirm() or Cancel(), and then compares the tiles' marks, the balance and the saved
// keys. Look() makes one catalogue entry, and Open() joins three of them to a tile template, a
// dialogue and the grid. Whatever the store should find at its start, a stored look for example,
// must be written before Open(), because Open() also runs the first frame.
SnakeLookPtr Look(const std::string& name, int cost, bool unlocked) {
    auto look = std::make_shared<SnakeLookAsset>();
    look->uniqueName = name;
    look->cost = cost;
    look->unlockedByDefault = unlocked;
    look->headMaterial = std::make_shared<eng::Material>(name + " head");
    look->storeIcon = eng::Texture::Solid(name + " icon", 2, 2, {1, 1, 1, 1});
    return look;
}

struct Store : FrontEnd {
    void SetUp() override {
        FrontEnd::SetUp();
        Selector(1);  // the menu's currency label
    }

    // Builds the store for a balance; it opens at its first frame.
    void Open(int balance) {
        // The balance is in place before any component that could read it is created.
        store.SetInt("SnakeCurrency", balance);
        looks = rt.Scene().CreateNode("looks")->AddComponentWith<SnakeLooksCollection>([](SnakeLooksCollection& c) {
            // Classic is free and unlocked, so one look is owned from the start. Coral's 250 is
            // the price the tests sit on (250) or just under (249).
            c._snakeLooks = {Look("Classic", 0, true), Look("Coral", 250, false), Look("Sand", 50, false)};
        });
        eng::SceneGraph& g = rt.Scene();
        eng::Node* tpl = g.CreateTemplate("tile");
        auto* item = tpl->AddComponent<StoreItemController>();
        // The parts are children of the template node, so every tile has its own set and two tiles
        // can show different marks at once.
        auto image = [&](const char* name) { return g.CreateNode(name, tpl)->AddComponent<eng::UIImage>(); };
        item->lockIcon = image("lock");
        item->itemIcon = image("icon");
        item->selection = image("selection");
        item->equipped = image("equipped");
        item->priceText = g.CreateNode("price", tpl)->AddComponent<eng::UIText>();
        // A texture of its own, so comparing sprites tells a concealed look from one showing its
        // real icon.
        item->defaultSprite = eng::Texture::Solid("unknown", 2, 2, {0, 0, 0, 1});

        eng::Node* box = g.CreateNode("dialogue");
        dialogue = box->AddComponentWith<ConfirmationDialogue>([&](ConfirmationDialogue& d) {
            d.confirmationButton = g.CreateNode("confirm", box)->AddComponent<eng::UIButton>();
            d.cancelButton = g.CreateNode("cancel", box)->AddComponent<eng::UIButton>();
            d.PopupText = g.CreateNode("text", box)->AddComponent<eng::UIText>();
        });
        // Hidden before the grid exists, so a dialogue found open after the first frame was opened
        // by the store itself.
        box->SetActive(false);
        view = g.CreateNode("grid")->AddComponentWith<StoreViewController>([&](StoreViewController& v) {
            v.storeItemTemplate = tpl;
            v._confirmationDialogue = dialogue;
        });
        rt.Tick(kDt);
    }
    // at() checks the index, so a missing tile ends the test with an exception instead of reading
    // past the list.
    StoreItemController* Tile(int i) { return view->storeListings.at(size_t(i)).Get(); }
    // An unset image counts as not shown, so EXPECT_FALSE on it passes for a missing reference as
    // well as for a hidden node.
    bool Shown(const eng::Ref<eng::UIImage>& i) { return i && i->GetNode()->ActiveSelf(); }

    SnakeLooksCollection* looks = nullptr;
    ConfirmationDialogue* dialogue = nullptr;
    StoreViewController* view = nullptr;
};

TEST_F(Store, TilesFollowTheCatalogueAndTheEquippedLookIsMarked) {
    Open(0);
    ASSERT_EQ(view->storeListings.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Tile(i)->GetIndex(), i);
    EXPECT_EQ(Tile(1)->snakeLook->GetUniqueName(), "Coral");
    EXPECT_TRUE(Shown(Tile(0)->equipped));
    EXPECT_TRUE(Shown(Tile(0)->selection));
    EXPECT_FALSE(Shown(Tile(0)->lockIcon));
    EXPECT_EQ(Tile(0)->itemIcon->sprite, Tile(0)->snakeLook->GetIcon());
    EXPECT_TRUE(Shown(Tile(1)->lockIcon));
    EXPECT_EQ(Tile(1)->priceText->text, "250");
    EXPECT_EQ(Tile(1)->itemIcon->sprite, Tile(1)->defaultSprite) << "a look not owned keeps its secret";
    EXPECT_FALSE(dialogue->IsOpen()) << "the equipped look is owned: no question";
}

TEST_F(Store, ABalanceEqualToThePriceBuysAndEquipsTheLook) {
    Open(250);
    Tile(1)->OnItemClicked();
    ASSERT_TRUE(dialogue->IsOpen());
    EXPECT_EQ(dialogue->PopupText->text, "Purchase new snake skin for 250 blocks?");
    EXPECT_TRUE(dialogue->confirmationButton->interactable);
    dialogue->Confirm();
    EXPECT_FALSE(dialogue->IsOpen());
    EXPECT_EQ(looks->GetCurrency(), 0);
    EXPECT_EQ(store.GetInt("SnakeCurrency"), 0);
    // The label built by Selector(1) follows the purchase too: 250 - 250 leaves 0, padded to five
    // digits.
    EXPECT_EQ(selector->currencyLabel->text, "00000");
    // Ownership is kept under "store" followed by the look's unique name, apart from the
    // "SnakeLook" key that holds the equipped one.
    EXPECT_TRUE(store.HasKey("storeCoral"));
    EXPECT_EQ(store.GetString("SnakeLook"), "Coral");
    EXPECT_FALSE(Shown(Tile(1)->lockIcon));
    EXPECT_EQ(Tile(1)->priceText->text, "");
    EXPECT_EQ(Tile(1)->itemIcon->sprite, Tile(1)->snakeLook->GetIcon());
    EXPECT_TRUE(Shown(Tile(1)->equipped));
    EXPECT_FALSE(Shown(Tile(0)->equipped));
}

TEST_F(Store, OneShortIsRefusedAndCancelLeavesEverythingAsItWas) {
    Open(249);
    Tile(1)->OnItemClicked();
    ASSERT_TRUE(dialogue->IsOpen());
    EXPECT_EQ(dialogue->PopupText->text, "You have insufficient funds");
    // The dialogue opens even when the look can't be paid for, but 249 against 250 leaves its
    // confirm button disabled.
    EXPECT_FALSE(dialogue->confirmationButton->interactable);
    dialogue->Cancel();
    EXPECT_FALSE(dialogue->IsOpen());
    // Cancelling also drops the pending action, so no purchase stays attached to a closed
    // dialogue.
    EXPECT_FALSE(dialogue->ConfirmAction);
    EXPECT_TRUE(Shown(Tile(1)->selection)) << "still highlighted";
    EXPECT_TRUE(Shown(Tile(1)->lockIcon));
    EXPECT_TRUE(Shown(Tile(0)->equipped)) << "the mark stays where it was";
    EXPECT_EQ(looks->GetCurrency(), 249);
    // An owned tile tapped next takes the highlight and is equipped.
    Tile(0)->OnItemClicked();
    EXPECT_FALSE(Shown(Tile(1)->selection));
    EXPECT_TRUE(Shown(Tile(0)->selection));
    EXPECT_EQ(store.GetString("SnakeLook"), "Classic");
}

TEST_F(Store, AStoredLookTheCatalogueLacksFallsBackToTheFirstTile) {
    store.SetString("SnakeLook", "Gone");
    Open(0);
    EXPECT_EQ(view->CurrentEquipment.Get(), Tile(0));
    EXPECT_EQ(store.GetString("SnakeLook"), "Classic") << "owned, so recorded as the equipped look";
}

TEST_F(Store, AnEquippedLookNotOwnedOpensTheStoreOnItsQuestion) {
    store.SetString("SnakeLook", "Sand");
    // 60 covers Sand's price of 50, so the question offers the purchase instead of reporting
    // insufficient funds.
    Open(60);
    EXPECT_TRUE(dialogue->IsOpen());
    EXPECT_EQ(dialogue->PopupText->text, "Purchase new snake skin for 50 blocks?");
}

}  // namespace
}  // namespace tarrowin::fronttest
