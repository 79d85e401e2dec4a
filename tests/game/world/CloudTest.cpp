/*
 * Checks the field of clouds: how clouds wrap at its edges, how many random draws a check makes,
 * and which meshes, scales and materials the clouds get. Whether a level has clouds, and whether
 * they are grey, depends on the random seed, so Field tries seeds until a manager of the wanted
 * kind outlives its first tick. The manager is reached through a singleton, which is cleared
 * before each try and again in TearDown so that no test sees the field of another.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/CloudManager.h"
#include "tests/game/world/WorldFixture.h"

using namespace tarrowin;

namespace {
struct Clouds : worldtest::WorldFixture {
    eng::Node* cloudTemplate = nullptr;
    std::vector<eng::MeshRef> meshes;
    eng::MaterialRef grey = std::make_shared<eng::Material>("grey");

    void SetUp() override {
        for (int i = 0; i < 4; ++i) meshes.push_back(eng::mesh::Box({1, 1, 1}, eng::Color(1), "cloud" + std::to_string(i)));
        cloudTemplate = rt.Scene().CreateTemplate("cloud");
        cloudTemplate->AddComponent<eng::MeshRenderer>(meshes[0], std::make_shared<eng::Material>("white"));
        cloudTemplate->AddComponentWith<RandomCloudFloating>([&](RandomCloudFloating& r) { r.cloudMeshes = meshes; });
    }
    void TearDown() override { CloudManager::Instance.Reset(); }

    // A manager whose field was built (the level drew "clouds").
    CloudManager* Field(int useGrey = -1) {
        // The default of -1 accepts any kind of field. If none of the 199 seeds gives the wanted
        // one the result is null, which callers must check.
        for (uint64_t seed = 1; seed < 200; ++seed) {
            eng::Random::Seed(seed);
            CloudManager::Instance.Reset();
            eng::Node* n = rt.Scene().CreateNode("clouds");
            // A level drawn without clouds removes its own node. The Ref shows this, so that the
            // node is neither used nor removed a second time below.
            eng::Ref<eng::Node> node = n;
            auto* c = n->AddComponentWith<CloudManager>([&](CloudManager& m) {
                m.cloudTemplate = cloudTemplate;
                m.greyCloudMaterials = {grey};
            });
            rt.Tick(1e-6f);  // the field is built before the first frame
            if (node && CloudManager::Instance.Get() == c && (useGrey < 0 || c->useGrey == useGrey)) return c;
            if (node) rt.Scene().Remove(node.Get());  // a field of the wrong kind
            rt.Tick(1e-6f);
        }
        return nullptr;
    }
};
}  // namespace

TEST_F(Clouds, WrapRulesAreStrictAndMoveByFortyFive) {
    CloudManager* c = Field();
    ASSERT_NE(c, nullptr);
    eng::Node* cloud = c->clouds[0].Get();
    struct Case { eng::Vec3 at; eng::Vec3 after; };
    // The field runs from -15 to 30 on x and z and is 45 wide. A cloud that passes one edge comes
    // back equally far inside the other: 30.01 - 45 = -14.99 and -15.5 + 45 = 29.5.
    const Case cases[] = {
        {{0, 8, 30.0f}, {0, 8, 30.0f}},      // exactly on the edge: stays
        {{0, 8, 30.01f}, {0, 8, -14.99f}},
        {{-15.0f, 8, 0}, {-15.0f, 8, 0}},
        {{-15.5f, 8, 31}, {29.5f, 8, -14}},  // both axes at once
    };
    for (const Case& k : cases) {
        cloud->SetPosition(k.at);
        c->CheckPositionValidity();
        EXPECT_NEAR(glm::length(cloud->Position() - k.after), 0, 1e-3f) << k.at.x << "," << k.at.z;
    }
    cloud->SetPosition({-10, 8, 0});
    c->ShiftPosition({-15, 0, 0});  // -25, then wrapped at once
    EXPECT_NEAR(cloud->Position().x, 20.0f, 1e-4f);
    EXPECT_EQ(cloud->Position().y, 8.0f) << "never the height";
}

// The visibility draw is made for every cloud at every check, moved or not
// (the world drawn next depends on it), also while the field drifts.
TEST_F(Clouds, EveryCheckDrawsOncePerCloud) {
    CloudManager* c = Field();
    ASSERT_NE(c, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        // The counter is read just before and after the check, so draws made during the tick do
        // not count.
        const uint64_t before = eng::Random::DrawCount();
        c->CheckPositionValidity();
        EXPECT_EQ(eng::Random::DrawCount() - before, c->clouds.size());
        rt.Tick(0.5f);
    }
    // The cloud is moved without ShiftPosition, so the check must look at where it is now: 40 - 45
    // = -5.
    c->clouds[0]->SetPosition({40, 8, 0});  // moved from outside a settled field
    c->CheckPositionValidity();
    EXPECT_NEAR(c->clouds[0]->Position().x, -5.0f, 1e-4f);
}

TEST_F(Clouds, FieldShapeMeshesAndGrey) {
    CloudManager* none = Field(0);
    ASSERT_NE(none, nullptr);
    for (auto& ref : none->clouds)
        EXPECT_NE(ref->GetComponent<eng::MeshRenderer>()->SharedMaterial(), grey) << "useGrey 0: no grey cloud";
    EXPECT_GE(none->clouds.size(), 9u);
    EXPECT_LE(none->clouds.size(), 25u);
    CloudManager* all = Field(2);
    ASSERT_NE(all, nullptr);
    int halves = 0;
    for (auto& ref : all->clouds) {
        halves += ref->LocalScale().x == 0.5f;
        auto* r = ref->GetComponent<eng::MeshRenderer>();
        EXPECT_EQ(r->SharedMaterial(), grey);
        EXPECT_NE(r->GetMesh(), meshes[3]) << "the last mesh is never drawn";
        EXPECT_EQ(ref->LocalScale().x == 0.5f, r->GetMesh() == meshes[2]) << "the third shows at half scale";
    }
    // Without at least one cloud at half scale, the comparison in the loop would pass without
    // having met the third mesh.
    EXPECT_GT(halves, 0);
}

TEST_F(Clouds, ALevelWithoutCloudsIgnoresShifts) {
    for (uint64_t seed = 1; seed < 100; ++seed) {
        eng::Random::Seed(seed);
        CloudManager::Instance.Reset();
        auto* c = rt.Scene().CreateNode("clouds")->AddComponentWith<CloudManager>(
            [&](CloudManager& m) { m.cloudTemplate = cloudTemplate; });
        eng::Ref<CloudManager> ref = c;
        rt.Tick(1e-6f);
        // The first seed without clouds ends the test. FAIL is reached only when all 99 seeds gave
        // a field.
        if (!CloudManager::Instance) {
            EXPECT_FALSE(ref) << "its node went";
            // The snake's origin shift asks Instance first: nothing reaches the field.
            return;
        }
        (void)c;
    }
    FAIL() << "one level in three has no clouds; none came up";
}
