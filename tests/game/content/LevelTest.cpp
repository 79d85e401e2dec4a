// Whole levels built by the world's own code from this content: nothing
// falls back, and the snake finds a floor under every cell.
#include "ContentFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/world/ChunkGenerator.h"

namespace tarrowin::contenttest {
namespace {

TEST_F(ContentTest, LevelsBuildFromTheContentWithAFloorUnderEveryCell) {
    const std::vector<std::string> names = content.ChunkTemplateNames();
    const size_t rounds = std::max(content.groundBundles.size(), names.size());
    for (size_t round = 0; round < rounds; ++round) {
        const auto& ground = content.groundBundles[round % content.groundBundles.size()];
        const std::string& chunkName = names[round % names.size()];
        SCOPED_TRACE(ground->name + " / " + chunkName);
        eng::Random::Seed(900 + round);
        eng::LogCapture log;
        eng::Node* head = rt.Scene().CreateNode("head");
        head->SetPosition({7, 1, 7});
        eng::Node* session = rt.Scene().CreateNode("session");
        session->AddComponentWith<SessionManager>([&](SessionManager& s) {
            content.FillSession(s, {chunkName});
            s.groundBudles = {ground};
        });
        eng::Node* world = rt.Scene().CreateNode("world");
        world->AddComponentWith<WorldObjects>([&](WorldObjects& w) {
            content.FillCatalogue(w);
            w.poolSize.assign(kBlockTypeCount, 2);  // small pools: the build grows them
        });
        eng::Node* map = rt.Scene().CreateNode("map");
        MapGenerator* streamer = map->AddComponentWith<MapGenerator>([&](MapGenerator& m) { m._player = head; });
        ASSERT_EQ(streamer->chunksInMemory.size(), 9u);

        for (int k = 0; k < kBlockTypeCount; ++k)
            EXPECT_FALSE(log.Contains(BlockTypeName(static_cast<BlockType>(k)))) << "a kind fell back to Ground";
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 0);

        // Every cell of the chunk under the snake has a floor the probe finds,
        // at a height some floor has.
        for (int x = 0; x < ChunkGenerator::kSize; ++x)
            for (int z = 0; z < ChunkGenerator::kSize; ++z) {
                eng::RaycastHit hit;
                ASSERT_TRUE(Ground(float(x) + 0.1f, float(z) + 0.1f, &hit, 2)) << x << ", " << z;
                EXPECT_GE(hit.point.y, 0.19f);
                EXPECT_LE(hit.point.y, 1.56f);
                EXPECT_GT(hit.normal.y, kWallNormalY);
            }
        // Every node a chunk took is a copy of one of the content's templates.
        for (const auto& [key, chunk] : streamer->chunksInMemory) {
            auto* gen = chunk->GetComponent<ChunkGenerator>();
            ASSERT_NE(gen, nullptr);
            EXPECT_GE(gen->chunkBlocks.size(), 225u);
            for (eng::Node* n : gen->chunkBlocks) EXPECT_NE(content.Find(n->name), nullptr) << n->name;
        }
        // Cleared for the next round: the streamer, its chunks, the catalogue.
        std::vector<eng::Node*> chunks;
        for (const auto& [key, chunk] : streamer->chunksInMemory) chunks.push_back(chunk.Get());
        for (eng::Node* n : chunks) rt.Scene().RemoveNow(n);
        for (eng::Node* n : {map, world, session, head}) rt.Scene().RemoveNow(n);
        SessionManager::Instance.Reset();
        WorldObjects::Instance.Reset();
        MapGenerator::Instance.Reset();
    }
}

}  // namespace
}  // namespace tarrowin::contenttest
