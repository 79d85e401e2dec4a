/*
 * Checks how a snake gets its materials, how the catalogue of looks is read, how currency and
 * ownership are stored, and how a trail is shifted. Looks are built in memory with materials named
 * after them, so a test can tell what a piece wears by comparing strings. The stored look name and
 * the collection must be in place before a snake is made, because the snake is dressed on its
 * first frame. Currency, purchases and equipped names are checked in the fixture's key-value store
 * as well as through the collection.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/storage/Resources.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/snake/SnakeLook.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/TrailShifter.h"
#include "tests/game/round/RoundFixture.h"

namespace tarrowin::roundtest {
namespace {

// Gives the materials predictable names: Look("L", 2) has "L head", "L M0" and "L M1". A loop
// length of 0 leaves the loop empty.
std::shared_ptr<SnakeLookAsset> Look(const std::string& name, int loopLength, int cost = 0, bool unlocked = false) {
    auto look = std::make_shared<SnakeLookAsset>();
    look->uniqueName = name;
    look->cost = cost;
    look->unlockedByDefault = unlocked;
    look->headMaterial = std::make_shared<eng::Material>(name + " head");
    for (int i = 0; i < loopLength; ++i)
        look->materialsLoop.push_back(std::make_shared<eng::Material>(name + " M" + std::to_string(i)));
    return look;
}

struct LookTest : RoundFixture {
    eng::MaterialRef templateMaterial = std::make_shared<eng::Material>("template");
    SnakeMovement* body = nullptr;

    SnakeLooksCollection* MakeCollection(std::vector<SnakeLookPtr> looks) {
        return rt.Scene().CreateNode("looks")->AddComponentWith<SnakeLooksCollection>(
            [&](SnakeLooksCollection& c) { c._snakeLooks = std::move(looks); });
    }

    // Pieces hang under the current snake if there is one, otherwise at the scene root. `body` is
    // a plain pointer, so it must be set to null after a scene is cleared, or the next piece would
    // use a destroyed parent.
    eng::Node* Piece(const std::string& name) {
        eng::Node* n = rt.Scene().CreateNode(name, body ? body->GetNode() : nullptr);
        n->AddComponent<eng::MeshRenderer>(nullptr, templateMaterial);
        return n;
    }

    // A snake of a head and `pieces` pieces, dressed on its first frame.
    SnakeLook* MakeSnake(int pieces) {
        eng::Node* snake = rt.Scene().CreateNode("snake");
        body = snake->AddComponent<SnakeMovement>();
        // The loop runs to `pieces` inclusive because index 0 is the head: MakeSnake(4) makes five
        // body parts.
        for (int i = 0; i <= pieces; ++i) body->BodyParts.push_back(Piece(i == 0 ? "head" : "piece"));
        SnakeLook* look = snake->AddComponent<SnakeLook>();
        rt.Tick(1.0f / 60);
        return look;
    }

    std::string MaterialOf(size_t part) const {
        return body->BodyParts[part]->GetComponent<eng::MeshRenderer>()->SharedMaterial()->name;
    }
};

TEST_F(LookTest, StartingAndAppendedPiecesWalkTheLoopWithoutABreak) {
    struct Case {
        int loop;
        std::vector<std::string> expected;  // head, four starting pieces, two appended
    };
    // Piece k, counted from 1 after the head, wears loop material (k - 1) % loop. With a loop of 3
    // the fourth piece is back at M0, so the fifth must get M1 and the sixth M2. An empty loop
    // leaves the pieces on their template material while the head still changes.
    const Case cases[] = {
        {2, {"L head", "L M0", "L M1", "L M0", "L M1", "L M0", "L M1"}},
        {3, {"L head", "L M0", "L M1", "L M2", "L M0", "L M1", "L M2"}},
        {0, {"L head", "template", "template", "template", "template", "template", "template"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        store.SetString("SnakeLook", "L");
        MakeCollection({Look("L", c.loop)});
        SnakeLook* look = MakeSnake(4);
        eng::Node* fifth = Piece("fifth");
        // The fifth piece is in the list before it is dressed and the sixth is not, so both orders
        // of the two calls have to continue the loop at the right place.
        body->BodyParts.push_back(fifth);
        look->SetNewPieceMaterial(fifth);
        eng::Node* sixth = Piece("sixth");
        look->SetNewPieceMaterial(sixth);  // before it is appended: it will be the last
        body->BodyParts.push_back(sixth);
        std::vector<std::string> got;
        for (size_t i = 0; i < body->BodyParts.size(); ++i) got.push_back(MaterialOf(i));
        EXPECT_EQ(got, c.expected);
        rt.Scene().Clear();
        body = nullptr;
    }
}

TEST_F(LookTest, BlankOrUnknownStoredNamesDressTheSnakeInClassic) {
    struct Case {
        const char* stored;
        const char* head;
        int warnings;
    };
    // Blank names, spaces included, count as no choice and fall back silently. A name that matches
    // no look falls back too, but logs one warning.
    const Case cases[] = {
        {"   ", "Classic head", 0},
        {"", "Classic head", 0},
        {"Gone", "Classic head", 1},  // a look no longer in the catalogue
        {"Coral", "Coral head", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store.SetString("SnakeLook", c.stored);
        MakeCollection({Look("Classic", 2, 0, true), Look("Coral", 3, 50)});
        // The capture starts after the collection exists, so the count covers the dressing of the
        // snake and not the setup.
        eng::LogCapture log;
        MakeSnake(2);
        EXPECT_EQ(MaterialOf(0), c.head);
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), c.warnings);
        rt.Scene().Clear();
        body = nullptr;
    }
    // No collection at all (a level opened on its own): the built-in Classic.
    MakeSnake(1);
    EXPECT_EQ(MaterialOf(0), "Classic head");
}

TEST_F(LookTest, ShippedCatalogueHasClassicFirstAndPricedLooks) {
    eng::LogCapture log;
    std::vector<SnakeLookPtr> looks = SnakeLooksCollection::LoadCatalogue();
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);
    // Stops the test here if the list is too short, since later lines index looks[0] and looks[1].
    ASSERT_GE(looks.size(), 7u);
    EXPECT_EQ(looks[0]->uniqueName, "Classic");
    EXPECT_TRUE(looks[0]->unlockedByDefault);
    std::set<std::string> names;
    for (const SnakeLookPtr& look : looks) {
        SCOPED_TRACE(look->uniqueName);
        names.insert(look->uniqueName);
        ASSERT_TRUE(look->HeadMaterial());
        EXPECT_FALSE(look->materialsLoop.empty());
        if (look != looks[0]) {
            EXPECT_GT(look->GetCost(), 0);
            EXPECT_FALSE(look->unlockedByDefault);
        }
    }
    // A set drops repeats, so equal sizes mean that no name occurs twice. Purchases are recorded
    // by name, and two looks sharing one would be bought together.
    EXPECT_EQ(names.size(), looks.size());
    // Depends on the order of the shipped catalogue: the second look's head has a red byte of
    // 0xF2, which is 242 / 255, about 0.949.
    const eng::Color coralHead = looks[1]->HeadMaterial()->color;
    EXPECT_NEAR(coralHead.x, 0xF2 / 255.0f, 1e-6f);
}

TEST_F(LookTest, BrokenCatalogueFallsBackToTheBuiltInClassic) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        int errors;
    };
    // One bad loop colour drops Mint although its head colour is valid, while Ash stays without
    // having a loop. Classic is put in front when the file does not supply it. The price
    // 4294967296 is 2 to the power 32, whose low 32 bits are zero.
    const Case cases[] = {
        {"{ not json", {"Classic"}, 2},
        {R"({"looks": 3})", {"Classic"}, 1},
        {R"({"looks": [{"uniqueName": "Mint", "head": "#00FF88", "loop": ["#00FF88", "#nothex"]},
                      {"uniqueName": "Ash", "head": "#777777", "cost": 5}]})",
         {"Classic", "Ash"}, 2},
        // A price beyond any balance, cut to 0 by a plain read, leaves the look out.
        {R"({"looks": [{"uniqueName": "Classic", "head": "#777777"},
                      {"uniqueName": "Gold", "head": "#FFD700", "cost": 4294967296}]})",
         {"Classic"}, 1},
    };
    tw_test::TempDir root;
    std::filesystem::create_directories(root.Path() / "looks");
    eng::Resources::SetRoot(root.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream truncates the file of the previous case and closes at the end of
        // the statement, so the text is on disk before the catalogue is loaded.
        std::ofstream(root.Path() / "looks" / "looks.json") << c.text;
        eng::LogCapture log;
        std::vector<std::string> names;
        for (const SnakeLookPtr& look : SnakeLooksCollection::LoadCatalogue()) names.push_back(look->uniqueName);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), c.errors);
    }
    // The resource root is global, so it is put back for the tests that read the shipped files.
    eng::Resources::SetRoot({});
}

TEST_F(LookTest, CurrencyIsLoadedOnCreationSavedOnEveryChangeAndShownPadded) {
    store.SetInt("SnakeCurrency", 42);
    int refreshed = 0;
    // Set before the collection is made, so that the refresh on creation is counted too. It
    // captures a local by reference; TearDown clears the static before another test can call it.
    SnakeLooksCollection::OnCurrencyChanged = [&](SnakeLooksCollection&) { ++refreshed; };
    SnakeLooksCollection* c = MakeCollection({Look("Classic", 2, 0, true)});
    EXPECT_EQ(c->Currency(), 42);
    EXPECT_EQ(refreshed, 1);
    c->AddCurrency(1);
    EXPECT_EQ(store.GetInt("SnakeCurrency"), 43);
    c->MakePayment(50);  // callers test first; nothing stops a negative balance
    EXPECT_EQ(store.GetInt("SnakeCurrency"), -7);
    // One refresh each for creation, the added coin and the payment. The balance went 42, 43, then
    // 43 - 50 = -7.
    EXPECT_EQ(refreshed, 3);

    // Five digits are a minimum width, so 100000 is not cut, and a minus sign stands before the
    // padding instead of taking one of its places.
    const std::pair<int, const char*> formats[] = {{0, "00000"}, {7, "00007"}, {99999, "99999"}, {100000, "100000"}, {-3, "-00003"}};
    for (auto [balance, text] : formats) {
        c->SetCurrency(balance);
        EXPECT_EQ(c->FormatCurrency(), text);
    }
    // The loop above left the balance at -3, so this checks that an exactly equal price counts as
    // affordable.
    EXPECT_TRUE(c->HasEnoughCurrency(-3));

    // The balance stops at the ends of its range rather than wrapping.
    c->SetCurrency(INT32_MAX);
    c->AddCurrency(1);
    EXPECT_EQ(store.GetInt("SnakeCurrency"), INT32_MAX);
    c->SetCurrency(INT32_MIN + 5);
    c->MakePayment(50);
    EXPECT_EQ(store.GetInt("SnakeCurrency"), INT32_MIN);

    // One collection per launch: a second one removes itself.
    rt.Scene().CreateNode("second")->AddComponent<SnakeLooksCollection>();
    rt.Tick(1.0f / 60);
    EXPECT_EQ(SnakeLooksCollection::Instance.Get(), c);
    EXPECT_EQ(rt.Scene().FindNode("second"), nullptr);
}

TEST_F(LookTest, OwnershipAndEquippingLiveInTheStoredRecords) {
    int refreshed = 0;
    SnakeLooksCollection::OnCurrencyChanged = [&](SnakeLooksCollection&) { ++refreshed; };
    auto classic = Look("Classic", 2, 0, true);
    auto gold = Look("Gold", 1, 30);
    auto goldAgain = Look("Gold", 2, 99);
    SnakeLooksCollection* c = MakeCollection({classic, gold, goldAgain});
    c->AddCurrency(100);

    EXPECT_TRUE(classic->GetUnlocked());
    EXPECT_FALSE(classic->IsPurchased());
    EXPECT_FALSE(gold->GetUnlocked());
    // Nothing has been equipped yet, so the default look counts as the equipped one without a
    // stored name.
    EXPECT_TRUE(classic->GetEquipped(0));
    EXPECT_EQ(c->GetSnakeLook("Gold", 0), gold);  // the earlier of two with one name

    refreshed = 0;
    gold->Purchase(true);
    EXPECT_TRUE(gold->IsPurchased());
    EXPECT_TRUE(goldAgain->IsPurchased());  // the record is keyed by name alone
    EXPECT_EQ(c->Currency(), 100);
    EXPECT_EQ(refreshed, 1);  // a free purchase still refreshes the display
    // Purchase(false) charges the price even though the shared name is already recorded as bought:
    // 100 - 99 = 1.
    goldAgain->Purchase(false);
    EXPECT_EQ(c->Currency(), 1);

    // The record's key is "store" followed by the look's name. A stored 0 shows that the key's
    // presence matters, not its value.
    store.SetInt("storeSilver", 0);  // any value counts as bought
    EXPECT_TRUE(Look("Silver", 1)->IsPurchased());

    // The second argument picks the slot: 0 writes "SnakeLook" and 1 writes "SnakeHat", so
    // equipping a hat leaves the look alone.
    c->EquipSnakeLook(*gold, 0);
    EXPECT_EQ(store.GetString("SnakeLook"), "Gold");
    EXPECT_TRUE(gold->GetEquipped(0));
    EXPECT_FALSE(classic->GetEquipped(0));
    c->EquipSnakeLook(*gold, 1);
    EXPECT_EQ(store.GetString("SnakeHat"), "Gold");
    EXPECT_EQ(c->GetCurrentSelection(1), "Gold");
    EXPECT_EQ(c->GetSnakeLook(1), nullptr);  // the hat catalogue is empty

    // The selection returns the stored name as it stands, while the lookup gives null for an
    // unknown one. The fallback to Classic belongs to dressing the snake, not to this query.
    store.SetString("SnakeLook", "Nobody");
    EXPECT_EQ(c->GetCurrentSelection(0), "Nobody");
    EXPECT_EQ(c->GetSnakeLook(0), nullptr);
    EXPECT_FALSE(gold->GetEquipped(0));
}

TEST_F(LookTest, TrailShiftMovesEveryPointAndKeepsTheShape) {
    eng::Node* node = rt.Scene().CreateNode("trail");
    auto* trail = node->AddComponent<eng::TrailRenderer>();
    auto* shifter = node->AddComponent<TrailShifter>();
    shifter->ShiftTrail({5, 0, 5});  // an empty trail: nothing to move
    EXPECT_EQ(trail->PositionCount(), 0);

    const eng::Vec3 points[] = {{0, 0, 0}, {1, 0.5f, 0}, {1, 0.5f, 2}, {-3, 0, 2}};
    for (const eng::Vec3& p : points) trail->AddPosition(p);
    const eng::Vec3 shift{-45, 0, 30};
    shifter->ShiftTrail(shift);
    ASSERT_EQ(trail->PositionCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(trail->GetPosition(i), points[i] + shift) << i;
}

}  // namespace
}  // namespace tarrowin::roundtest
