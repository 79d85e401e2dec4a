// The collision test: which parts probe, what a pickup does to the snake, the
// clock, the balance and the world, the grace time after an origin shift,
// and the floating popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/TextMesh.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/journal/Journal.h"
#include "game/journal/JournalFeed.h"
#include "game/snake/GameManager.h"
#include "game/snake/Pickup.h"
#include "game/snake/PopupText.h"
#include "game/snake/Timer.h"
#include "game/world/BlockType.h"
#include "tests/game/snake/SnakeFixture.h"

using namespace tarrowin;
using namespace tarrowin::snaketest;

namespace {

// Builds pickups, enemies and bodies in the way of the probes and reads a hit from what it leaves
// behind: a disabled sphere, a log line, a popup or a changed balance.
struct Collisions : SnakeFixture {
    // These static references point at components of this test's scene, so they are reset before
    // the base fixture cleans up and do not reach the next test.
    void TearDown() override {
        Timer::Instance.Reset();
        GameManager::Instance.Reset();
        AudioController::Instance.Reset();
        SnakeLooksCollection::Instance.Reset();
        SnakeFixture::TearDown();
    }

    // A sphere on the pickup layer, tagged as given.
    eng::Node* Thing(const char* tag, eng::Vec3 at, float radius = 0.1f) {
        eng::Node* n = rt.Scene().CreateNode(tag);
        n->tag = tag;
        n->layer = layers::kPickup;
        n->SetPosition(at);
        n->AddComponent<eng::SphereCollider>(radius);
        return n;
    }
    // Reuses a Pickup already on the node, so a node coming back from a pool gets a new amount and
    // not a second component.
    static void Reward(eng::Node* pickup, float timeAdd) {
        Pickup* p = pickup->GetComponent<Pickup>();
        if (!p) p = pickup->AddComponent<Pickup>();
        p->timeAdd = timeAdd;
    }
    // A collected pickup has its sphere switched off, which is how the tests see that it was
    // taken. The node must have a sphere.
    static bool Collidable(eng::Node* n) { return n->GetComponent<eng::SphereCollider>()->enabled; }

    // Every part turned to face +x, so each probe sweeps its own lane.
    void FaceSideways() {
        for (size_t i = 0; i < body->BodyParts.size(); ++i) Part(i)->SetRotation(eng::math::TurnY(90));
        pc->_direction = {1, 0, 0};
    }
    // Call after FaceSideways, as the things are put on the +x side. The result has the same
    // indexes as the parts. With a radius of 0.1 and lanes 0.3 apart, neighbouring things do not
    // overlap.
    std::vector<eng::Node*> OneInFrontOfEachPart(const char* tag) {
        std::vector<eng::Node*> things;
        for (size_t i = 0; i < body->BodyParts.size(); ++i) {
            things.push_back(Thing(tag, Part(i)->Position() + eng::Vec3(0.3f, 0, 0)));
            if (std::string_view(tag) == "Pickup") Reward(things.back(), 1);
        }
        return things;
    }
    int Popups() {
        std::vector<PopupText*> all;
        rt.Scene().FindObjectsOfType(all);
        return static_cast<int>(all.size());
    }

    // The catalogue with one pool: pickups from `pickupTemplate`.
    WorldObjects* MakeCatalogue(eng::Node* pickupTemplate) {
        return rt.Scene().CreateNode("world")->AddComponentWith<WorldObjects>([&](WorldObjects& w) {
            // Both lists are filled to the number of block types because they are indexed by type;
            // types other than the pickup keep a null block and a pool of 0.
            w.blocks.assign(kBlockTypeCount, nullptr);
            w.poolSize.assign(kBlockTypeCount, 0);
            w.poolSize[Index(BlockType::Pickup)] = 2;
            w.pickups = {pickupTemplate};
        });
    }
};

TEST_F(Collisions, ProbesRunFromTheEvenPartsUpToTen) {
    MakeSnake(13);
    FaceSideways();
    std::vector<eng::Node*> pickups = OneInFrontOfEachPart("Pickup");
    Step();
    for (size_t i = 0; i < pickups.size(); ++i) {
        // 13 pieces and the head give parts 0 to 13. Probes leave from 0, 2, 4, 6, 8 and 10; part
        // 12 is even but past the limit, so its pickup stays.
        const bool probed = i % 2 == 0 && i <= 10;
        EXPECT_EQ(Collidable(pickups[i]), !probed) << "pickup in front of part " << i;
    }
    EXPECT_EQ(body->BodyParts.size(), 14u + 6u);
    // The history's limit starts at 6 and rises by one for each of the six pickups, so the longer
    // body has more path to lie on.
    EXPECT_EQ(body->numOfPositionsToMaintain, 12.0f);
    EXPECT_EQ(StoredRecords::Currency(), 6);
    EXPECT_EQ(Popups(), 6);
}

TEST_F(Collisions, EnemiesInFrontOfTheSameProbesEndTheRun) {
    GameManager* game = rt.Scene().CreateNode("game")->AddComponent<GameManager>();
    MakeSnake(13);
    FaceSideways();
    OneInFrontOfEachPart("Enemy");
    Step();
    EXPECT_EQ(log.Count("ENEMY COLLISION"), 6) << "parts 0, 2, ..., 10; the loop goes on after the first";
    EXPECT_FALSE(game->gameRunning);
    // Ending the run stops scaled time, though the probes left over in the same step still report
    // their hits.
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);
    // The things are tagged as enemies and lie on the pickup layer, so they must not be taken for
    // the snake's own body.
    EXPECT_EQ(log.Count("PLAYER COLLISION"), 0);
}

// A near miss: an enemy close ahead of the head, then behind it without a
// hit, counts once; one the head runs into ends the run and counts nothing.
TEST_F(Collisions, AnEnemyLeftBehindCloseAheadIsOneNearMiss) {
    // The journal is shared by the whole process; it is reset before and after so that counts do
    // not mix with those of other tests.
    Journal::ResetForTests();
    auto counter = std::make_shared<Achievement>();
    counter->id = 114;
    counter->neededValue = JournalFeed::kUnbounded;
    Journal::Create(counter);
    JournalFeed::Ids ids;
    ids.nearMisses = {114};
    JournalFeed::Use(ids);
    GameManager* game = rt.Scene().CreateNode("game")->AddComponent<GameManager>();
    MakeSnake(3);
    FaceSideways();

    eng::Node* enemy = Thing("Enemy", Part(0)->Position() + eng::Vec3(1.0f, 0, 0));
    Step();
    EXPECT_EQ(counter->value, 0) << "still ahead";
    // The head faces +x, so an enemy 3 units along z is no longer in front of it, and it was not
    // hit on the way out.
    enemy->SetPosition(Part(0)->Position() + eng::Vec3(0, 0, 3));  // the head turned away
    Step();
    // A second step after the enemy was left behind must not count the same miss again.
    Step();
    EXPECT_EQ(counter->value, 1);

    enemy->SetPosition(Part(0)->Position() + eng::Vec3(0.8f, 0, 0));
    // At 0.02 a step, 60 steps cover 1.2 units, more than the 0.8 to the enemy; the bound ends the
    // loop even if no hit comes.
    for (int i = 0; i < 60 && game->gameRunning; ++i) Step();
    EXPECT_FALSE(game->gameRunning) << "the snake ran into it";
    EXPECT_EQ(counter->value, 1) << "a hit is no near miss";
    JournalFeed::Use({});
    Journal::ResetForTests();
}

TEST_F(Collisions, TwoProbesMeetingOnePickupCollectItOnce) {
    MakeSnake(4);
    FaceSideways();
    // Wide enough to lie in front of the head and of part 2.
    eng::Node* pickup = Thing("Pickup", Part(1)->Position() + eng::Vec3(0.45f, 0, 0), 0.35f);
    Reward(pickup, 3);
    Step();
    EXPECT_FALSE(Collidable(pickup));
    // The head and 4 pieces grow by one piece to 6. A pickup taken twice would give 7 here, and 8
    // for the limit below.
    EXPECT_EQ(body->BodyParts.size(), 6u);
    EXPECT_EQ(body->numOfPositionsToMaintain, 7.0f);
    EXPECT_EQ(StoredRecords::Currency(), 1);
    EXPECT_EQ(Popups(), 1);
}

TEST_F(Collisions, AfterAnOriginShiftPickupsAndEnemiesWaitButTheBodyDoesNot) {
    struct Case { const char* what; bool ignoreCollision; };
    const Case cases[] = {{"pickup", false}, {"enemy", false}, {"self", false}, {"self", true}};
    for (const Case& c : cases) {
        // Captured lines pile up, so without this a hit logged in one case would pass for a hit in
        // the next.
        log.Clear();
        MakeSnake(2, {0, 0.45f, 0}, {0, 0, 1}, [&](PlayerController& p) { p.ignoreCollision = c.ignoreCollision; });
        Step();
        // Made a string because comparing two character pointers with == would compare addresses,
        // not text.
        const std::string what = c.what;
        // The box for "self" carries the enemy tag but lies on the body's layer, and the hit
        // expected from it is the player one, so the layer decides there.
        eng::Node* thing = what == "pickup"  ? Thing("Pickup", {0, 0.45f, 0.4f})
                           : what == "enemy" ? Thing("Enemy", {0, 0.45f, 0.4f})
                                             : Box(layers::kPlayer, "Enemy", {0, 0.45f, 0.1f}, {1, 1, 0.04f});
        if (what == "pickup") Reward(thing, 2);
        auto hit = [&] {
            if (what == "pickup") return !Collidable(thing);
            return log.Count(what == "enemy" ? "ENEMY COLLISION" : "PLAYER COLLISION") > 0;
        };
        body->ResetOrigin(head->Position());  // a shift by nothing still starts the grace time
        // Four steps stay within the five frame durations of the grace time; the three that follow
        // go past its end.
        Step(4);
        if (what == "self") EXPECT_EQ(hit(), !c.ignoreCollision) << "self-collision has no grace time";
        else EXPECT_FALSE(hit()) << c.what << " within 5 frame durations";
        Step(3);
        if (what == "self") EXPECT_EQ(hit(), !c.ignoreCollision);
        else EXPECT_TRUE(hit()) << c.what << " once the grace time is over";
        // Both removals take effect at the end of a frame, so the step below clears the place
        // before the next case builds its snake there.
        rt.Scene().Remove(snake);
        rt.Scene().Remove(thing);
        Step();
    }
}

// Frames longer than the catch-up cap leave the physics clock behind the
// frame clock; the grace after a shift must still last five frame durations
// of the steps that test it, however many hitches came before.
TEST_F(Collisions, TheGraceAfterAShiftIsFiveFramesAfterHitchesToo) {
    // A tick of 0.3 s asks for 15 steps of 0.02 and gets 8, so each hitch leaves the physics clock
    // 0.14 s behind the frame clock. A deadline taken from one clock and tested on the other would
    // stretch the grace by that much per hitch, 0.56 s after four.
    for (int hitches : {0, 1, 4}) {
        SCOPED_TRACE(hitches);
        log.Clear();
        MakeSnake(2, {0, 0.45f, 0}, {0, 0, 1}, [](PlayerController& p) { p.ignoreMovementObstacles = true; });
        body->speed = 0;  // the enemy stays in reach
        Step();
        for (int i = 0; i < hitches; ++i) rt.Tick(0.3f);  // 8 steps run, the rest of the backlog dropped
        // The grace is five times the current frame's duration, so an ordinary frame has to come
        // between the hitch and the shift.
        rt.Tick(1.0f / 60);
        eng::Node* enemy = Thing("Enemy", {0, 0.45f, 0.4f});
        body->ResetOrigin(head->Position());  // in a frame tick of 1/60 s
        int frames = 0;
        // The limit of 120 frames, two seconds, ends the wait if the hit does not come; the upper
        // bound below then fails.
        while (log.Count("ENEMY COLLISION") == 0 && frames < 120) {
            rt.Tick(1.0f / 60);
            ++frames;
        }
        // 5/60 s of grace: the fifth step at 50 Hz falls in the sixth frame.
        EXPECT_GE(frames, 5);
        EXPECT_LE(frames, 7);
        rt.Scene().Remove(snake);
        rt.Scene().Remove(enemy);
        Step();
    }
}

TEST_F(Collisions, APickupPaysRecordsItselfAndGoesBackToItsPool) {
    MakeSnake(2, {7, 0.45f, 7});
    MapGenerator* map = MakeMap();
    eng::Node* pickupTemplate = rt.Scene().CreateTemplate("Pickup");
    pickupTemplate->tag = "Pickup";
    pickupTemplate->layer = layers::kPickup;
    pickupTemplate->AddComponent<eng::SphereCollider>(0.1f);
    WorldObjects* world = MakeCatalogue(pickupTemplate);
    ObjectPool& pool = world->objectPools[Index(BlockType::Pickup)];
    Timer* timer = rt.Scene().CreateNode("clock")->AddComponent<Timer>();
    AudioController* audio = rt.Scene().CreateNode("audio")->AddComponent<AudioController>();
    // A silent clip is enough, since the test looks at the sources that play and not at the sound.
    audio->_pickupSoundEffect =
        eng::AudioClip::Generate("pickup", 0.5f, 8000, 1, [](double, int) { return 0.0f; });
    eng::Node* chunk = map->GetChunkAt(head->Position());
    ASSERT_NE(chunk, nullptr);
    Step();

    struct Case {
        const char* name;
        std::optional<float> timeAdd;  // nullopt: a "Pickup" node without a Pickup
        bool inLoadedChunk;
        const char* popup;             // nullptr: none
    };
    // The order matters. Pickups return to a pool and keep the component Reward gives them, so the
    // case without a Pickup must come first. The case that drops the chunk comes last, as the
    // entry is not put back.
    const Case cases[] = {
        {"no reward", std::nullopt, true, nullptr},
        {"5.9 seconds", 5.9f, true, "+5s"},
        {"in no loaded chunk", 2.0f, false, "+2s"},
    };
    int pieces = 3, paid = 0;
    for (const Case& c : cases) {
        if (!c.inLoadedChunk) map->chunksInMemory.erase("0+0");  // as while it is torn down
        const eng::Vec3 at = head->Position() + eng::Vec3(0, 0, 0.3f);
        eng::Node* pickup = world->Instantiate(BlockType::Pickup, at, chunk);
        // Entered in the chunk's list by hand, so the check after the step can tell whether
        // collecting took it out again.
        chunk->GetComponent<ChunkGenerator>()->chunkBlocks.push_back(pickup);
        if (c.timeAdd) Reward(pickup, *c.timeAdd);
        else ASSERT_EQ(pickup->GetComponent<Pickup>(), nullptr);
        // Popups of an earlier case may still be floating, so the new one is found as the one that
        // is not in this list.
        std::vector<PopupText*> popupsBefore;
        rt.Scene().FindObjectsOfType(popupsBefore);
        const float clockBefore = timer->timeLeft;
        // Worked out before the step from the place where the pickup lies, with x and z cut to
        // whole numbers, because collecting sends the node back to its pool.
        const std::string key = MapGenerator::ChunkKey(static_cast<int>(at.x), static_cast<int>(at.z));

        Step();
        SCOPED_TRACE(c.name);
        const auto& blocks = chunk->GetComponent<ChunkGenerator>()->chunkBlocks;
        // With the chunk's entry erased, the chunk is not found at the pickup's place, and its
        // list keeps the node.
        EXPECT_EQ(std::count(blocks.begin(), blocks.end(), pickup), c.inLoadedChunk ? 0 : 1)
            << "the chunk found lets go of it";
        EXPECT_TRUE(std::count(pool.available.begin(), pool.available.end(), pickup)) << "back in its pool";
        // Case 1 has no reward to pay, yet the pickup is still switched off, returned and recorded
        // as taken.
        EXPECT_FALSE(Collidable(pickup));
        EXPECT_TRUE(map->pickupsTaken.count(key)) << key;

        // pieces starts at 3 for the head and two pieces; a pickup without a reward adds neither a
        // piece nor money.
        if (c.timeAdd) ++pieces, ++paid;
        EXPECT_EQ(body->BodyParts.size(), static_cast<size_t>(pieces));
        EXPECT_EQ(StoredRecords::Currency(), paid);
        // For 5.9 the popup shows "+5s" because the text drops the fraction, while the clock gains
        // the full 5.9 and loses the 0.02 of the step itself.
        EXPECT_NEAR(timer->timeLeft, clockBefore + c.timeAdd.value_or(0) - kDt, 1e-4f) << "the full float is added";
        std::vector<PopupText*> popups;
        rt.Scene().FindObjectsOfType(popups);
        ASSERT_EQ(popups.size(), popupsBefore.size() + (c.popup ? 1 : 0));
        if (!c.popup) continue;
        PopupText* popup = nullptr;
        for (PopupText* p : popups)
            if (std::find(popupsBefore.begin(), popupsBefore.end(), p) == popupsBefore.end()) popup = p;
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->textMesh->text, c.popup);
        // The popup hangs on the chunk that was found and has no parent when there was none.
        EXPECT_EQ(popup->GetNode()->Parent(), c.inLoadedChunk ? chunk : nullptr);
    }
    // One pickup sound per rewarded pickup; they overlap, each on its own source.
    ASSERT_EQ(audio->SoundEffectSources().size(), 2u);
    // The clip lasts 0.5 s and the second pickup follows one step after the first, so both sounds
    // are still running.
    for (const auto& source : audio->SoundEffectSources()) EXPECT_TRUE(source->IsPlaying());
}

TEST_F(Collisions, ThePopPunchesTheHeadFromUnitScale) {
    MakeSnake(2);
    Step();
    head->SetLocalScale(eng::Vec3(1.3f));  // caught mid-pop by a second pickup
    Reward(Thing("Pickup", head->Position() + eng::Vec3(0, 0, 0.3f)), 1);
    Step();
    const float swollen = head->LocalScale().x;
    EXPECT_GT(swollen, 1.0f);
    // Starting the pop from the 1.3 set above would put the scale higher than this; below 1.25
    // shows that it was taken back to 1 first, so quick pickups do not swell the head further and
    // further.
    EXPECT_LT(swollen, 1.25f);
    Step(30);
    ExpectNear(head->LocalScale(), eng::Vec3(1), 1e-5f, "back to 1 after 0.5 s");
}

TEST_F(Collisions, TheBalanceGoesThroughTheLookCollectionWhenThereIsOne) {
    // Stored before the collection exists, so the starting balance is the one it finds in the
    // store.
    store.SetInt(StoredRecords::SNAKE_CURRENCY, 41);
    SnakeLooksCollection* looks = rt.Scene().CreateNode("looks")->AddComponentWith<SnakeLooksCollection>(
        [](SnakeLooksCollection& l) { l._snakeLooks = {SnakeLooksCollection::BuiltInClassic()}; });
    MakeSnake(2);
    Reward(Thing("Pickup", head->Position() + eng::Vec3(0, 0, 0.3f)), 1);
    Step();
    EXPECT_EQ(looks->Currency(), 42);
    // Read by the literal key, so the balance in the collection and the one on disk must agree,
    // and the key itself may not change without notice.
    EXPECT_EQ(store.GetInt("SnakeCurrency"), 42);
}

TEST_F(Collisions, APopupRisesFadesAndGoesOnScaledTime) {
    MakeSnake(2, {3, 0.45f, 4});
    Step();
    eng::Node* node = pc->SpawnPopup(nullptr);
    ASSERT_NE(node, nullptr);
    // The popup appears one unit above the head.
    ExpectNear(node->Position(), head->Position() + eng::Vec3(0, 1, 0), 1e-6f);
    EXPECT_LT(eng::math::Angle(node->Rotation(), popupTemplate->Rotation()), 1e-3f);
    PopupText* popup = node->GetComponent<PopupText>();
    eng::TextMesh* text = node->GetComponent<eng::TextMesh>();
    EXPECT_EQ(popup->textMesh.Get(), text);
    const float y0 = node->Position().y;
    popup->Init("+5s");
    EXPECT_EQ(text->text, "+5s");

    Step(25);
    const float yHalf = node->Position().y;
    EXPECT_GT(yHalf, y0);
    EXPECT_LT(yHalf, y0 + 2);
    EXPECT_GT(text->color.w, 0.0f) << "alpha";
    EXPECT_LT(text->color.w, 1.0f);

    eng::Time::SetTimeScale(0);
    // Thirty frames pass while scaled time stands still; on unscaled time they would move the
    // popup on by 0.6 s.
    rt.Run(30, kDt);
    EXPECT_EQ(node->Position().y, yHalf) << "frozen with the game";
    eng::Time::SetTimeScale(1);

    // The reference turns empty when the node is removed, whereas the plain pointer would dangle.
    eng::Ref<eng::Node> ref = node;
    // With the 25 steps before the pause this makes 49, or 0.98 s of scaled time, and the popup is
    // still there. Two more make 1.02 s and it is gone, so it lives for about one second, the
    // pause not counted.
    Step(24);
    ASSERT_TRUE(ref);
    EXPECT_GT(ref->Position().y, yHalf);
    Step(2);
    EXPECT_FALSE(ref) << "removed once faded";
}

}  // namespace
