// The designer data under data/world/: the shipped files load cleanly and
// say what the templates carry; odd files warn field by field; missing or
// broken files say so and leave the built-in content standing.
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "ContentFixture.h"
#include "engine/core/Log.h"
#include "engine/storage/Resources.h"
#include "game/scenes/LevelData.h"
#include "game/snake/Pickup.h"
#include "engine/core/Random.h"
#include "engine/physics/Colliders.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/content/ContentData.h"
#include "tests/support/TempDir.h"

namespace tarrowin::contenttest {
namespace {

using content::ChunkTemplateEntry;

// A line of that level holding every one of the parts.
bool HasLine(const eng::LogCapture& log, eng::LogLevel level, std::initializer_list<std::string_view> parts) {
    // All the parts must turn up in one and the same line, in any order; parts spread over two
    // lines do not count. The search is for plain substrings, so a part such as "Odd" is passed
    // with its quotes to pin the quoted name.
    for (const eng::LogLine& l : log.Lines()) {
        if (l.level != level) continue;
        bool all = true;
        for (std::string_view p : parts) all &= l.text.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

// The reference points into a node of the list's scene, so it is good only while the runtime that
// loaded the list lives.
const ChunkGenerator& Tuning(const std::vector<ChunkTemplateEntry>& list, const std::string& name) {
    for (const ChunkTemplateEntry& e : list)
        if (e.name == name) return *e.node->GetComponent<ChunkGenerator>();
    // ADD_FAILURE marks the test as failed but does not leave the function, so something must
    // still be returned. The first entry serves, which means the list must not be empty.
    ADD_FAILURE() << "no chunk template " << name;
    return *list.front().node->GetComponent<ChunkGenerator>();
}

// Every tuning field of two generators, side by side.
void ExpectSameTuning(const ChunkGenerator& a, const ChunkGenerator& b) {
    // Floats are compared exactly, so a value read from JSON must round to the same float as the
    // literal or default on the other side. A field added to ChunkGenerator goes unchecked until
    // it gets a line here.
    EXPECT_EQ(a.noiseScale, b.noiseScale);
    EXPECT_EQ(a.elevationRange, b.elevationRange);
    EXPECT_EQ(a._highElevation, b._highElevation);
    EXPECT_EQ(a._slopeElevation, b._slopeElevation);
    EXPECT_EQ(a._waterElevation, b._waterElevation);
    EXPECT_EQ(a._waterEnemyElevation, b._waterEnemyElevation);
    EXPECT_EQ(a._waterRenderLevel, b._waterRenderLevel);
    EXPECT_EQ(a._quickSandElevation, b._quickSandElevation);
    EXPECT_EQ(a._quickSandRange, b._quickSandRange);
    EXPECT_EQ(a._enemyElevation, b._enemyElevation);
    EXPECT_EQ(a._enemySecondaryElevation, b._enemySecondaryElevation);
    EXPECT_EQ(a._treeSpawnElevation, b._treeSpawnElevation);
    EXPECT_EQ(a._treesElevation, b._treesElevation);
    EXPECT_EQ(a._grassSpawnElevation, b._grassSpawnElevation);
    EXPECT_EQ(a._grassElevation, b._grassElevation);
    EXPECT_EQ(a._pickupElevation, b._pickupElevation);
    EXPECT_EQ(a._1x1propsElevation, b._1x1propsElevation);
    EXPECT_EQ(a._bigObstacleElevation, b._bigObstacleElevation);
    EXPECT_EQ(a._2x2propsElevation, b._2x2propsElevation);
    EXPECT_EQ(a._2x3propsElevation, b._2x3propsElevation);
    EXPECT_EQ(a.spawnMountains, b.spawnMountains);
    EXPECT_EQ(a.spawnMountainsGroundCheck, b.spawnMountainsGroundCheck);
    EXPECT_EQ(a.spawnMountainChance, b.spawnMountainChance);
}

// No DataRoot here, so the loaders read the real data folder. The capture starts after the runtime
// is built, and only what comes after that counts against the two zeros below.
TEST(ShippedData, LoadsWithoutAWordAndTheTemplatesCarryItsValues) {
    eng::Runtime rt;
    eng::LogCapture log;
    const auto list = content::LoadChunkTemplates(rt.Scene());
    const auto settings = content::LoadContentSettings();
    const auto palettes = content::LoadPalettes();
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 0);
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);

    std::vector<std::string> names;
    for (const ChunkTemplateEntry& e : list) {
        names.push_back(e.name);
        EXPECT_TRUE(e.node->IsTemplate());
    }
    // Order and count are both pinned, so adding, removing or moving a template in the shipped
    // file means changing this list too.
    EXPECT_EQ(names, (std::vector<std::string>{"Classic", "Meadow", "Lakes", "Highlands", "Forest", "Sparse", "Marsh"}));
    const ChunkGenerator defaults;
    // Classic is the constructor's defaults but for its scale and the bands
    // that give its obstacles room.
    ChunkGenerator classic;
    // The 2x3 band ends at 0.9, just where the 2x2 band begins. Fields not set here must equal the
    // constructor's defaults, so a shipped Classic that changes another one fails the comparison.
    classic.noiseScale = 0.12f;
    classic._bigObstacleElevation = {0, 0.36f, 0.64f, 1};
    classic._enemySecondaryElevation = {0.8f, 1};
    classic._2x2propsElevation = {0.9f, 1};
    classic._2x3propsElevation = {0.83f, 0.9f};
    ExpectSameTuning(Tuning(list, "Classic"), classic);
    // A few of each template's own values, and a field each leaves alone.
    EXPECT_FLOAT_EQ(Tuning(list, "Lakes")._waterElevation, 0.58f);
    EXPECT_FLOAT_EQ(Tuning(list, "Meadow")._waterElevation, 0.4f);
    EXPECT_EQ(Tuning(list, "Lakes").noiseScale, 0.1f);
    EXPECT_EQ(Tuning(list, "Lakes")._pickupElevation, eng::Vec2(0.66f, 1));
    EXPECT_TRUE(Tuning(list, "Highlands").spawnMountains);
    EXPECT_EQ(Tuning(list, "Highlands").spawnMountainChance, 6);
    // Highlands gives no quicksand range of its own, so a field missing from the file must come
    // through as the default.
    EXPECT_EQ(Tuning(list, "Highlands")._quickSandRange, defaults._quickSandRange);
    EXPECT_EQ(Tuning(list, "Forest")._treeSpawnElevation, eng::Vec2(0.54f, 1));
    EXPECT_EQ(Tuning(list, "Sparse")._bigObstacleElevation, eng::Vec4(0, 0.38f, 0.62f, 1));
    EXPECT_EQ(Tuning(list, "Sparse").elevationRange, defaults.elevationRange);
    EXPECT_EQ(Tuning(list, "Marsh")._quickSandRange, eng::Vec2(0.47f, 0.58f));

    EXPECT_EQ(settings.poolSize[Index(BlockType::Water)], 900);
    EXPECT_EQ(settings.poolSize[Index(BlockType::BigObstacle10x10)], 3);
    // A pool size missing for some block kind would show up here as zero.
    for (int size : settings.poolSize) EXPECT_GT(size, 0);
    // ASSERT rather than EXPECT, because the next line indexes the second ground.
    ASSERT_EQ(palettes.grounds.size(), 4u);
    EXPECT_EQ(palettes.grounds[1].tag, "Sand");
    EXPECT_EQ(palettes.waters.size(), 3u);
}

// A data root of its own holding the files a test writes.
struct DataRoot : ::testing::Test {
    // As a member, the folder outlives TearDown, so the resource root is moved off it before it is
    // destroyed.
    tw_test::TempDir dir;
    void SetUp() override {
        // An ofstream does not create folders, so Write would quietly produce nothing without this
        // one.
        std::filesystem::create_directories(dir.Path() / "world");
        eng::Resources::SetRoot(dir.Path());
    }
    void TearDown() override { eng::Resources::SetRoot({}); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a loader opens the file. Writing the same name again replaces the old text.
        std::ofstream(dir.Path() / "world" / name) << text;
    }
};

TEST_F(DataRoot, ChunkTemplatesTakeTheirFieldsAndWarnAboutTheRest) {
    Write("chunks.json", R"({
  "chunkTemplates": [
    { "name": "Classic" },
    { "name": "Odd", "_highElevation": 0.7, "_pickupElevation": [0.6, 0.9], "spawnMountains": true,
      "spawnMountainChance": 3, "noiseScale": 0.3, "mystery": 1, "_waterElevation": "low",
      "_enemyElevation": [1], "spawnMountainsGroundCheck": 1, "elevationRange": 2.5 },
    { "name": "Odd", "_highElevation": 0.9 },
    { "_highElevation": 0.1 },
    { "name": "Rare", "spawnMountainChance": 0 }
  ],
  "comment": "not a field"
})");
    eng::Runtime rt;
    eng::LogCapture log;
    const auto list = content::LoadChunkTemplates(rt.Scene());
    // Five entries go in and three come out: Classic, the first Odd and Rare. The second Odd and
    // the entry without a name are dropped, while an entry with bad fields stays in.
    ASSERT_EQ(list.size(), 3u);
    const ChunkGenerator defaults;
    const ChunkGenerator& odd = Tuning(list, "Odd");
    // 0.7 is from the first Odd; had the repeated entry overwritten it, this would read 0.9.
    EXPECT_FLOAT_EQ(odd._highElevation, 0.7f);
    EXPECT_EQ(odd._pickupElevation, eng::Vec2(0.6f, 0.9f));
    EXPECT_TRUE(odd.spawnMountains);
    EXPECT_EQ(odd.spawnMountainChance, 3);
    EXPECT_FLOAT_EQ(odd.noiseScale, 0.3f);
    EXPECT_FLOAT_EQ(odd.elevationRange, 2.5f);
    // Three values of the wrong shape leave the default alone: a text for a number, a list of one
    // for a pair, and a 1 for a bool, which is not taken as true.
    EXPECT_EQ(odd._waterElevation, defaults._waterElevation);
    EXPECT_EQ(odd._enemyElevation, defaults._enemyElevation);
    EXPECT_EQ(odd.spawnMountainsGroundCheck, defaults.spawnMountainsGroundCheck);
    // Zero lies below the lowest allowed chance, which is 1.
    EXPECT_EQ(Tuning(list, "Rare").spawnMountainChance, defaults.spawnMountainChance);

    const eng::LogLevel W = eng::LogLevel::Warning;
    const char* file = "world/chunks.json";
    EXPECT_TRUE(HasLine(log, W, {file, "\"mystery\"", "\"Odd\"", "unknown"}));
    // The "keeping" texts spell out constructor defaults, here 0.5, so a changed default in
    // ChunkGenerator must be changed in these lines as well.
    EXPECT_TRUE(HasLine(log, W, {file, "\"_waterElevation\"", "\"Odd\"", "keeping 0.5"}));
    EXPECT_TRUE(HasLine(log, W, {file, "\"_enemyElevation\"", "a list of 2 numbers", "not a list of 1", "keeping [0.7, 1]"}));
    EXPECT_TRUE(HasLine(log, W, {file, "\"spawnMountainsGroundCheck\"", "keeping false"}));
    EXPECT_TRUE(HasLine(log, W, {file, "\"spawnMountainChance\"", "\"Rare\""}));
    EXPECT_TRUE(HasLine(log, W, {file, "\"comment\"", "unknown"}));
    EXPECT_TRUE(HasLine(log, W, {file, "\"Odd\"", "twice"}));
    // Entries are counted from zero: the nameless one is fourth in the list and so is called entry
    // 3.
    EXPECT_TRUE(HasLine(log, W, {file, "entry 3", "no name"}));
    // One warning for each of the eight lines checked above and nothing more, so the good fields
    // must load silently and no fault may be reported twice.
    EXPECT_EQ(log.CountLevel(W), 8);
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);
}

TEST_F(DataRoot, ABrokenOrMissingChunkFileLeavesTheClassicTemplate) {
    struct Case {
        const char* what;
        const char* text;  // null: no file
        // Parts that must share one error line about reading or parsing the file. Left empty for
        // the cases whose text is valid JSON, where only the loader's own error at the end of the
        // loop is required.
        std::vector<std::string_view> engineError;
    };
    // Line and column count from one. On the third line four spaces, the brace, "name", the colon,
    // a space and "Lakes" take up 20 columns, the first comma is column 21, and the stray second
    // one is column 22.
    const Case cases[] = {
        {"broken", "{\n  \"chunkTemplates\": [\n    {\"name\": \"Lakes\",, \"_waterElevation\": 0.6}\n  ]\n}\n",
         {"chunks.json", "line 3, column 22"}},
        {"missing", nullptr, {"world/chunks", "not found"}},
        {"not an object", "[1, 2]", {}},
        {"no templates", "{\"chunkTemplates\": []}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the file of the case before, or the "missing" case would find it. Removing a
        // file that is not there is no error, so the first round passes too.
        std::filesystem::remove(dir.Path() / "world" / "chunks.json");
        if (c.text) Write("chunks.json", c.text);
        // Runtime and capture are new in each round, so neither a template nor an error line from
        // an earlier case can satisfy the checks of this one.
        eng::Runtime rt;
        eng::LogCapture log;
        const auto list = content::LoadChunkTemplates(rt.Scene());
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, "Classic");
        // The fallback is the bare constructor tuning, not the shipped Classic, which has its own
        // noise scale and obstacle bands.
        ExpectSameTuning(*list[0].node->GetComponent<ChunkGenerator>(), ChunkGenerator{});
        if (!c.engineError.empty()) {
            bool found = false;
            // The same search as HasLine, written out because that takes an initializer_list and
            // the parts here are in a vector.
            for (const eng::LogLine& l : log.Lines()) {
                bool all = l.level == eng::LogLevel::Error;
                for (std::string_view p : c.engineError) all &= l.text.find(p) != std::string::npos;
                found |= all;
            }
            EXPECT_TRUE(found) << "the error names the file and where it breaks";
        }
        // Required in all four cases, on top of any read or parse error: the loader itself must
        // say which file failed and which template stands in.
        EXPECT_TRUE(HasLine(log, eng::LogLevel::Error, {"world/chunks.json", "\"Classic\""}));
    }
}

TEST_F(DataRoot, PoolSizesAndPickupsComeFromTheContentFile) {
    Write("content.json", R"({
  "poolSizes": { "Ground": 10, "Tree": -3, "Nonsense": 4, "Water": "many" },
  "pickups": [ { "name": "Gem", "timeAdd": 9.5, "weight": 0 }, { "name": "Ruby", "timeAdd": 1 },
               { "name": "Star", "weight": 3, "sparkle": true } ]
})");
    eng::LogCapture log;
    const content::ContentSettings s = content::LoadContentSettings();
    const content::ContentSettings d = content::DefaultContentSettings();
    EXPECT_EQ(s.poolSize[Index(BlockType::Ground)], 10);
    // Three ways to end up with the default size: a negative number, a text, and a kind the file
    // does not mention, as with Quicksand below.
    EXPECT_EQ(s.poolSize[Index(BlockType::Tree)], d.poolSize[Index(BlockType::Tree)]);
    EXPECT_EQ(s.poolSize[Index(BlockType::Water)], d.poolSize[Index(BlockType::Water)]);
    EXPECT_EQ(s.poolSize[Index(BlockType::Quicksand)], d.poolSize[Index(BlockType::Quicksand)]);
    const eng::LogLevel W = eng::LogLevel::Warning;
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"Tree\""}));
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"Water\""}));
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"Nonsense\""}));
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"Ruby\""}));
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"sparkle\""}));

    // Built into templates: the Gem pays 9.5 seconds and is never drawn for a level.
    eng::Runtime rt;
    eng::PhysicsWorld physics;
    // Fetched only after the file is written and the runtime stands, since the checks below expect
    // this file's Gem, Star and pool size.
    const WorldContent& c = WorldContent::Get();
    const eng::Node* gem = c.Find("Pickup Gem");
    ASSERT_NE(gem, nullptr);
    EXPECT_FLOAT_EQ(gem->GetComponent<Pickup>()->timeAdd, 9.5f);
    SessionManager* session = rt.Scene().CreateNode("s")->AddComponentWith<SessionManager>(
        [&](SessionManager& m) { c.FillSession(m); });
    // A pickup's weight is the number of times it stands in the session's list. Gem with weight 0
    // is absent although its template was built and found above; Star with weight 3 appears three
    // times. The const_cast only satisfies TemplateRef's parameter, and nothing is written through
    // it here.
    EXPECT_EQ(std::count(session->pickups.begin(), session->pickups.end(), TemplateRef(const_cast<eng::Node*>(gem))), 0);
    EXPECT_EQ(std::count(session->pickups.begin(), session->pickups.end(), TemplateRef(c.Find("Pickup Star"))), 3);
    WorldObjects* world = rt.Scene().CreateNode("w")->AddComponentWith<WorldObjects>([&](WorldObjects& w) {
        c.FillCatalogue(w);
        w.poolSize.assign(kBlockTypeCount, 0);  // only the sizes are looked at here
    });
    EXPECT_EQ(world->blocks.size(), size_t(kBlockTypeCount));
    // Read from the content and not from the world, whose own sizes were just set to zero.
    EXPECT_EQ(c.poolSize[Index(BlockType::Ground)], 10);
    // DataRoot's TearDown only resets the resource root, unlike ContentTest's, so the singletons
    // set up here are cleared by hand.
    SessionManager::Instance.Reset();
    WorldObjects::Instance.Reset();
}

TEST_F(DataRoot, PalettesMakeBundlesAndBadColoursKeepTheirDefaults) {
    Write("palettes.json", R"({
  "grounds": [
    { "name": "Meadow", "tag": "", "top": "#12345" },
    { "name": "Autumn", "tag": "Sand", "top": "#d9822b", "topAlt": [0.8, 0.45, 0.2], "leaves": "#ff0000" }
  ],
  "waters": [ { "name": "Pond", "opacity": "clear" } ]
})");
    eng::LogCapture log;
    eng::Runtime rt;
    eng::PhysicsWorld physics;
    const WorldContent& c = WorldContent::Get();
    // The list in the file replaces the built-in grounds instead of adding to them: two entries
    // give two bundles, not six.
    ASSERT_EQ(c.groundBundles.size(), 2u);
    EXPECT_EQ(c.groundBundles[1]->name, "Autumn");
    EXPECT_EQ(c.groundBundles[1]->ground->tag, "Sand");
    // An empty tag in the file becomes "Untagged" on the block.
    EXPECT_EQ(c.groundBundles[0]->ground->tag, "Untagged");
    ASSERT_EQ(c.waterBlocks.size(), 1u);
    const eng::LogLevel W = eng::LogLevel::Warning;
    // "#12345" has five digits where a colour needs six, so the whole value is refused and the
    // default kept.
    EXPECT_TRUE(HasLine(log, W, {"world/palettes.json", "\"top\"", "\"Meadow\"", "keeping #7cc653"}));
    EXPECT_TRUE(HasLine(log, W, {"world/palettes.json", "\"leaves\"", "unknown"}));
    EXPECT_TRUE(HasLine(log, W, {"world/palettes.json", "\"opacity\"", "\"Pond\""}));
    // The autumn top is drawn in its own orange, shaded a little per face.
    const eng::Mesh& top = *c.groundBundles[1]->ground->GetComponent<eng::MeshRenderer>()->GetMesh();
    bool orange = false;
    // "#d9822b" is about (0.85, 0.51, 0.17), well inside this window, which leaves room for the
    // shading. The alternate top (0.8, 0.45, 0.2) fits as well, and a single matching vertex is
    // enough.
    for (const eng::Color& col : top.colors) orange |= col.x > 0.7f && col.y > 0.4f && col.y < 0.6f && col.z < 0.3f;
    EXPECT_TRUE(orange);
}

// A level's look recolours every ground in its own templates, keeps each
// ground's surface and place in the list (so a seed draws the same ones),
// and bounds and names what it reads.
TEST_F(DataRoot, ALookTintsItsGroundsKeepsTheirSurfacesAndBoundsItsNumbers) {
    Write("palettes.json", R"({
  "grounds": [ { "name": "Meadow" }, { "name": "Desert", "tag": "Sand" } ],
  "looks": [
    { "name": "Plain" },
    { "name": "Dusk", "grounds": [ { "ground": "Meadow", "tint": "#ff0000", "amount": 1 } ],
      "sky": "#102030", "fogStart": 5, "haze": 1 }
  ]
})");
    eng::LogCapture log;
    eng::Runtime rt;
    eng::PhysicsWorld physics;
    const WorldContent& c = WorldContent::Get();
    const eng::LogLevel W = eng::LogLevel::Warning;
    EXPECT_TRUE(HasLine(log, W, {"world/palettes.json", "\"fogStart\"", "\"Dusk\"", "keeping 0.6"}));
    EXPECT_TRUE(HasLine(log, W, {"world/palettes.json", "\"haze\"", "unknown"}));
    // Blue is the last pair of "#102030": 0x30 is 48, and 48 / 255 is about 0.188.
    EXPECT_NEAR(c.Look("Dusk").sky.z, 0x30 / 255.0f, 1e-3f);
    // Addresses are compared, so the fallback must be the very same look object and not an equal
    // copy.
    EXPECT_EQ(&c.Look("Nowhere"), &c.Look("Plain")) << "an unknown look is the first";
    // This warning comes from the lookup just above, so the check has to follow it.
    EXPECT_TRUE(HasLine(log, W, {"no look named \"Nowhere\""}));
    EXPECT_EQ(&c.GroundBundlesFor("Plain"), &c.groundBundles) << "an untinted look keeps the built-in blocks";

    const auto& dusk = c.GroundBundlesFor("Dusk");
    // The loop pairs the two lists by index, so a shorter original list would be read past its
    // end.
    ASSERT_EQ(dusk.size(), c.groundBundles.size());
    for (size_t i = 0; i < dusk.size(); ++i) {
        EXPECT_EQ(dusk[i]->name, c.groundBundles[i]->name);
        EXPECT_EQ(dusk[i]->ground->tag, c.groundBundles[i]->ground->tag);
        // A look has blocks of its own even for a ground it does not tint, so the built-in ones
        // are not recoloured in place. They must also be findable by name, as the next line
        // checks.
        EXPECT_NE(dusk[i]->ground.Get(), c.groundBundles[i]->ground.Get());
        EXPECT_NE(c.Find(dusk[i]->ground->name), nullptr);
    }
    // Returns the colours by value, so looping straight over the result is fine: the copy lives as
    // long as the loop.
    auto colours = [](const TemplateRef& t) { return t->GetComponent<eng::MeshRenderer>()->GetMesh()->colors; };
    // With amount 1 the tint replaces the colour outright, and "#ff0000" has no green. A top left
    // at "#7cc653" would show 198 / 255, about 0.78, and fail.
    for (const eng::Color& col : colours(dusk[0]->ground)) EXPECT_LT(col.y, 0.05f) << "the dusk meadow is all tint";
    EXPECT_EQ(colours(dusk[1]->ground), colours(c.groundBundles[1]->ground)) << "the untinted desert as it was";
}

// A drawn set that does not suit the drawn ground stands in the looks of one
// that does, with the colliders of the draw: the level plays as drawn.
TEST(Flora, ASetOutOfPlaceIsDressedAsOneThatSuitsTheGround) {
    eng::Runtime rt;
    eng::PhysicsWorld physics;
    const WorldContent& c = WorldContent::Get();
    // Hands back a shared pointer to the named set. If there is none the test is marked as failed
    // and the first set returned, so the lines after it still have something to work on.
    auto bundle = [&](const std::string& name) {
        for (const auto& b : c.treeBundles)
            if (b->name == name) return b;
        ADD_FAILURE() << "no tree bundle " << name;
        return c.treeBundles.front();
    };
    std::shared_ptr<const GroundBundleSO> snow;
    for (const auto& g : c.groundBundles)
        if (g->name == "Snowfield") snow = g;
    ASSERT_TRUE(snow);
    const auto desert = bundle("Desert"), snowy = bundle("Snowy");
    SessionManager* s = rt.Scene().CreateNode("Session")->AddComponentWith<SessionManager>(
        [&](SessionManager& m) { c.FillSession(m); });
    // With snow as the only ground and two tree sets to choose from, the draw can differ only in
    // whether the set suits the ground.
    s->groundBudles = {snow};
    s->treeBundles = {desert, snowy};
    WorldObjects world;  // the draw does not read it
    bool dressed = false, kept = false;
    // Tries seeds 1 to 39 and stops once both sets have been drawn, so the test does not hang on
    // what one particular seed gives.
    for (uint64_t seed = 1; seed < 40 && !(dressed && kept); ++seed) {
        eng::Random::Seed(seed);
        const uint64_t draws = eng::Random::DrawCount();
        s->UpdateWorldContents(world);
        // The count must be 8 whether or not the set was swapped. An extra draw in one case would
        // shift every later random number, and the same seed would then build a different level.
        EXPECT_EQ(eng::Random::DrawCount() - draws, 8u) << "the swap draws nothing of its own";
        ASSERT_EQ(s->treeBundle->trees.size(), 3u);
        // A drawn snowy set is kept as the same object, while a drawn desert set is replaced by a
        // new bundle, so comparing pointers tells which one came up.
        const bool wasDesert = s->treeBundle != snowy;
        (wasDesert ? dressed : kept) = true;
        for (size_t i = 0; i < 3; ++i) {
            const eng::Node& tree = *s->treeBundle->trees[i];
            EXPECT_EQ(tree.GetComponent<eng::MeshRenderer>()->GetMesh(),
                      snowy->trees[i]->GetComponent<eng::MeshRenderer>()->GetMesh()) << "no cactus on snow";
            // Looks are from the snowy set in both cases, but the collider size and the layer must
            // be those of the set that was drawn.
            const eng::Node& shape = wasDesert ? *desert->trees[i] : *snowy->trees[i];
            EXPECT_EQ(tree.GetComponent<eng::BoxCollider>()->Size(), shape.GetComponent<eng::BoxCollider>()->Size());
            EXPECT_EQ(tree.layer, shape.layer);
        }
    }
    // If only one set ever came up, the loop would have passed without trying the other path.
    EXPECT_TRUE(dressed && kept) << "both draws should come up";
}

// Numbers far outside what a designer would write (the biggest a JSON int
// can be, a speed of a billion) keep the built-in value, each with a
// warning naming the file, the key and the bound; unknown keys are named too.
TEST_F(DataRoot, HugeNumbersAreBoundedWithAWarningNamingFileKeyAndBound) {
    // 4294967296 is 2 to the 32nd: cut down to 32 bits it would become 0, which is within the
    // bounds. The warning expected below quotes the full number, so the range has to be checked
    // before the value is narrowed.
    Write("content.json", R"({
  "poolSizes": { "Ground": 2147483647, "Tree": 4294967296, "Water": 20000 },
  "pickups": [ { "name": "Gem", "weight": 2147483647, "timeAdd": 1e30 } ]
})");
    // 1e39 is beyond what a float can hold (about 3.4e38), and the mountain chance is the largest
    // signed 64-bit integer.
    Write("chunks.json", R"({"chunkTemplates": [
  { "name": "Wild", "noiseScale": 1e39, "spawnMountainChance": 9223372036854775807, "_pickupElevation": [0.5, 1e9] }
]})");
    // SetUp makes only the world folder and Write puts files only there, so the level file is made
    // by hand.
    std::filesystem::create_directories(dir.Path() / "levels");
    std::ofstream(dir.Path() / "levels" / "level1.json") << R"({
  "clock": { "timeLeft": 1e9 },
  "snake": { "speed": 1e9, "rotationSpeed": -5, "startPieces": 1000000, "tail": 2 },
  "camera": { "offset": [0, 1e30, 0] },
  "tutorial": ["one", 2],
  "extra": true
})";
    eng::Runtime rt;
    eng::LogCapture log;
    const content::ContentSettings s = content::LoadContentSettings();
    const content::ContentSettings d = content::DefaultContentSettings();
    const auto chunks = content::LoadChunkTemplates(rt.Scene());
    // Levels are numbered from zero in code and from one on disk, so 0 reads level1.json.
    const LevelData level = LoadLevelData(0);
    // A default-constructed LevelData holds the values that refused fields must fall back to.
    const LevelData builtIn;

    EXPECT_EQ(s.poolSize[Index(BlockType::Ground)], d.poolSize[Index(BlockType::Ground)]);
    EXPECT_EQ(s.poolSize[Index(BlockType::Tree)], d.poolSize[Index(BlockType::Tree)]);
    EXPECT_EQ(s.poolSize[Index(BlockType::Water)], 20000);  // the bound itself is fine
    EXPECT_EQ(s.pickups[0].weight, d.pickups[0].weight);
    EXPECT_EQ(s.pickups[0].timeAdd, d.pickups[0].timeAdd);
    const ChunkGenerator defaults;
    EXPECT_EQ(Tuning(chunks, "Wild").noiseScale, defaults.noiseScale);
    EXPECT_EQ(Tuning(chunks, "Wild").spawnMountainChance, defaults.spawnMountainChance);
    // A pair is taken or refused whole: 0.5 is a fair value, but the 1e9 beside it brings back
    // both defaults.
    EXPECT_EQ(Tuning(chunks, "Wild")._pickupElevation, defaults._pickupElevation);
    EXPECT_EQ(level.timeLeft, builtIn.timeLeft);
    EXPECT_EQ(level.speed, builtIn.speed);
    EXPECT_EQ(level.rotationSpeed, builtIn.rotationSpeed);
    EXPECT_EQ(level.startPieces, builtIn.startPieces);
    EXPECT_EQ(level.cameraOffset, builtIn.cameraOffset);
    // One entry that is not a text voids the whole list, so "one" is not kept either.
    EXPECT_TRUE(level.tutorial.empty());

    const eng::LogLevel W = eng::LogLevel::Warning;
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"Ground\"", "from 0 to 20000", "2147483647"}));
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"Tree\"", "from 0 to 20000", "4294967296"}));
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"weight\"", "from 0 to 1000"}));
    EXPECT_TRUE(HasLine(log, W, {"world/content.json", "\"timeAdd\"", "from 0 to 600"}));
    EXPECT_TRUE(HasLine(log, W, {"world/chunks.json", "\"noiseScale\"", "from -1000 to 1000"}));
    EXPECT_TRUE(HasLine(log, W, {"world/chunks.json", "\"spawnMountainChance\"", "from 1 to 1000000"}));
    EXPECT_TRUE(HasLine(log, W, {"world/chunks.json", "\"_pickupElevation\""}));
    const char* levelFile = "data/levels/level1.json";
    EXPECT_TRUE(HasLine(log, W, {levelFile, "\"timeLeft\"", "from 1 to 3600"}));
    // The refused value is quoted in plain digits, although the file writes it as 1e9.
    EXPECT_TRUE(HasLine(log, W, {levelFile, "\"speed\"", "from 0.1 to 50", "1000000000"}));
    EXPECT_TRUE(HasLine(log, W, {levelFile, "\"rotationSpeed\"", "from 1 to 3600"}));
    EXPECT_TRUE(HasLine(log, W, {levelFile, "\"startPieces\"", "from 0 to 200"}));
    EXPECT_TRUE(HasLine(log, W, {levelFile, "\"offset\"", "three numbers from -1000 to 1000"}));
    EXPECT_TRUE(HasLine(log, W, {levelFile, "\"tutorial\"", "at most 20 texts"}));
    // Unknown keys are reported with the section they stand in, or as being at the top level, as
    // for "extra" below.
    EXPECT_TRUE(HasLine(log, W, {levelFile, "unknown key \"tail\"", "in \"snake\""}));
    EXPECT_TRUE(HasLine(log, W, {levelFile, "unknown key \"extra\"", "at the top level"}));
    // A value out of bounds is only worth a warning; errors are kept for files that cannot be
    // used.
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 0);
}

TEST_F(DataRoot, WithEveryFileBrokenTheWorldStillHasItsContent) {
    // The text opens an object and then breaks off, so none of the three files parses.
    for (const char* f : {"chunks.json", "content.json", "palettes.json"}) Write(f, "{ broken");
    eng::LogCapture log;
    eng::Runtime rt;
    eng::PhysicsWorld physics;
    const WorldContent& c = WorldContent::Get();
    // Each loader must report its own file, so one error does not stand for all three.
    for (const char* f : {"world/chunks.json", "world/content.json", "world/palettes.json"})
        EXPECT_TRUE(HasLine(log, eng::LogLevel::Error, {f, "built-in"})) << f;
    EXPECT_EQ(c.groundBundles.size(), 4u);
    // The other shipped templates exist only in the data file; Classic alone is built in.
    EXPECT_EQ(c.ChunkTemplateNames(), std::vector<std::string>{"Classic"});
    const content::ContentSettings d = content::DefaultContentSettings();
    // The default sizes are copied into a vector because the content keeps its sizes in one and ==
    // needs the same type on both sides.
    EXPECT_EQ(c.poolSize, std::vector<int>(d.poolSize.begin(), d.poolSize.end()));
    EXPECT_EQ(c.pickups.size(), 3u);
}

}  // namespace
}  // namespace tarrowin::contenttest
