// Pictures of the content for a developer to look at: set TW_CONTENT_PREVIEW
// to a folder and this writes a contact sheet of every template standing as
// the chunk builder places it, and a few generated levels. Skipped otherwise.
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ContentFixture.h"
#include "PreviewRender.h"
#include "engine/core/Random.h"
#include "game/world/ChunkGenerator.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tarrowin::contenttest {
namespace {

using preview::Collect;
using preview::DrawItem;
using preview::Image;

const eng::Color kSky(0.78f, 0.88f, 0.95f, 1);

// The last argument is the row stride in bytes; rows are packed without padding, so it is the
// width times 3.
void Write(const std::filesystem::path& file, const Image& img) {
    stbi_write_png(file.string().c_str(), img.Width(), img.Height(), 3, img.Pixels().data(), img.Width() * 3);
}

// An empty template slot is skipped, so the rest of its tile is still drawn.
void Add(std::vector<DrawItem>& items, const eng::Node* tpl, eng::Vec3 at, float yaw = 0) {
    if (tpl) Collect(*tpl, eng::math::TRS(at, eng::math::TurnY(yaw), eng::Vec3(1)), items);
}

// Floor blocks under a footprint ending at the anchor (w x d cells), plus a
// ring of one cell; raised blocks when `raised`.
void Floor(std::vector<DrawItem>& items, const GroundBundleSO& g, int w, int d, bool raised) {
    // The footprint covers cells -w+1 to 0 and the ring adds one on each side: w = 7 gives x from
    // -7 to 1, nine blocks.
    for (int x = -w; x <= 1; ++x)
        for (int z = -d; z <= 1; ++z)
            Add(items, raised ? g.elevated.Get() : g.ground.Get(), {float(x), raised ? 2.0f : 0.0f, float(z)});
}

class PreviewTest : public ContentTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        const char* env = std::getenv("TW_CONTENT_PREVIEW");
        // A skip in SetUp also keeps the test body from running, and it returns before any folder
        // is made. An empty variable counts as unset.
        if (!env || !*env) GTEST_SKIP() << "set TW_CONTENT_PREVIEW to a folder to write the pictures";
        dir = env;
        std::filesystem::create_directories(dir);
    }
};

// Gathers one draw list per tile first and renders them all at the end. The output files are
// numbered by position in `tiles`, so adding or moving a block here renumbers the pictures after
// it.
TEST_F(PreviewTest, ContactSheet) {
    {  // triangles drawn by each template, heaviest first
        std::vector<std::pair<size_t, std::string>> counts;
        for (const TemplateRef& t : content.allTemplates) {
            size_t n = 0;
            // Every renderer of a template must have a mesh here; there is no null check.
            ForEachRenderer(*t, [&](const eng::Node&, eng::MeshRenderer& r) { n += r.GetMesh()->TriangleCount(); });
            counts.push_back({n, t->name});
        }
        for (const eng::MeshRef& m : content.cloudMeshes) counts.push_back({m->TriangleCount(), m->name});
        // Sorting through reverse iterators puts the largest pair first. Equal counts are ordered
        // by name, also descending: (10, a), (10, b), (30, c) comes out as c, b, a.
        std::sort(counts.rbegin(), counts.rend());
        std::ofstream out(dir / "triangles.txt");
        for (const auto& [n, name] : counts) out << n << "\t" << name << "\n";
    }
    // The first ground bundle, whatever its name, is the plain floor under the props; the list
    // must not be empty.
    const GroundBundleSO& meadow = *content.groundBundles.front();
    std::vector<std::vector<DrawItem>> tiles;
    // The returned reference points into `tiles` and may dangle once the next tile is added, so
    // each block finishes its list before asking for another.
    auto tile = [&]() -> std::vector<DrawItem>& { return tiles.emplace_back(); };

    for (const auto& g : content.groundBundles) {
        // A plateau in the (-x, -z) corner with ramps around it, an L-shaped
        // rise on the right for the inner corner, water and quicksand.
        auto& items = tile();
        // Read as H[z][x]: H[1][4] is 5, which puts the inner corner at x = 4, z = 1. The numbers
        // are the cases of the switch below.
        const int H[6][6] = {{1, 1, 3, 0, 1, 1}, {1, 1, 3, 0, 5, 1}, {2, 2, 4, 0, 0, 2},
                             {0, 0, 0, 0, 0, 0}, {0, 6, 0, 7, 0, 0}, {0, 0, 0, 0, 0, 0}};
        for (int z = 0; z < 6; ++z)
            for (int x = 0; x < 6; ++x) {
                const float fx = float(x), fz = float(z);
                switch (H[z][x]) {
                    case 0: Add(items, g->ground.Get(), {fx, 0, fz}); break;
                    case 1: Add(items, g->elevated.Get(), {fx, 2, fz}); break;
                    case 2: Add(items, g->slope.Get(), {fx, 2, fz}, 0); break;    // raised to -z
                    case 3: Add(items, g->slope.Get(), {fx, 2, fz}, 90); break;   // raised to -x
                    case 4: Add(items, g->slopeCorner.Get(), {fx, 2, fz}, 0); break;
                    case 5: Add(items, g->slopeInverse.Get(), {fx, 2, fz}, 270); break;
                    case 6: Add(items, content.waterBlocks.front().Get(), {fx, -0.4f, fz}); break;
                    case 7: Add(items, content.quicksand.Get(), {fx, -0.1f, fz}); break;
                }
            }
        Add(items, content.grass.Get(), {3, 1, 3});
        Add(items, content.grass.Get(), {0, 2, 0});
    }
    for (const TemplateRef& w : content.waterBlocks) {
        auto& items = tile();
        // Cells (1, 1) and (2, 1) get water and the other seven ground. The same condition picks
        // the template and the height, so change both together.
        for (int x = 0; x < 3; ++x)
            for (int z = 0; z < 3; ++z)
                Add(items, (x == 1 && z == 1) || (x == 2 && z == 1) ? w.Get() : meadow.ground.Get(),
                    {float(x), (x == 1 && z == 1) || (x == 2 && z == 1) ? -0.4f : 0.0f, float(z)});
        Add(items, content.enemy.Get(), {1, 0.2f, 1});
    }
    for (const auto& t : content.treeBundles) {
        auto& items = tile();
        Floor(items, meadow, 3, 0, false);
        // Trees stand one cell apart toward -x. The floor reaches x = -3, so it carries four of
        // them.
        for (size_t i = 0; i < t->trees.size(); ++i) Add(items, t->trees[i].Get(), {-float(i), 0.47f, 0}, 30);
    }
    for (const auto& p : content.extra1x1PropsBundles) {
        auto& items = tile();
        const int n = int(p->extra1x1props.size());
        // Each prop appears twice in its column, on a low block at z = 0 and on a raised one at z
        // = 1.
        for (int i = 0; i < n; ++i) {
            Add(items, meadow.ground.Get(), {float(i), 0, 0});
            Add(items, meadow.elevated.Get(), {float(i), 2, 1});
            Add(items, p->extra1x1props[i].Get(), {float(i), 0, 0});
            Add(items, p->extra1x1props[i].Get(), {float(i), 2, 1});
        }
    }
    for (const auto& m : content.smallerSizePropsBundles) {
        auto& items = tile();
        Floor(items, meadow, 4, 3, false);
        // The anchors are three cells apart because footprints extend from the anchor toward -x:
        // the 2x2 prop takes x = -3 and -2, the 2x3 one x = 0 and 1.
        Add(items, m->Prop2x2.Get(), {-2, 0, 0});
        Add(items, m->Prop2x3.Get(), {1, 0, 0});
    }
    for (const auto& b : content.midSizePropsBundles) {
        for (const TemplateRef& t : {b->Prop5x5, b->Prop4x4, b->Prop3x3}) {
            auto& items = tile();
            Floor(items, meadow, 7, 7, false);
            Add(items, t.Get(), {0, 0, 0});
        }
    }
    for (const TemplateRef& m : content.mountains) {
        auto& items = tile();
        // Mountains extend from the anchor toward +x and +z, the opposite way to the other props,
        // so Floor does not fit and a 10 by 10 field from -1 to 8 is laid by hand.
        for (int x = -1; x <= 8; ++x)
            for (int z = -1; z <= 8; ++z) Add(items, meadow.ground.Get(), {float(x), 0, float(z)});
        Add(items, m.Get(), {0, 0, 0});
    }
    {
        auto& items = tile();
        Floor(items, meadow, 3, 1, false);
        for (size_t i = 0; i < content.pickups.size(); ++i) Add(items, content.pickups[i].Get(), {-float(i), 1, 0});
        Add(items, content.enemy2.Get(), {0, 0.6f, -1});
        Add(items, content.enemy3.Get(), {-2, 0.6f, -1});
    }
    // Clouds here are bare meshes with no node to collect, so the item is built by hand: identity
    // placement, white and opaque.
    for (const eng::MeshRef& m : content.cloudMeshes) tiles.push_back({{m, eng::Mat4(1.0f), {1, 1, 1, 1}, false}});

    const int size = 320, columns = 6;
    // Rounds up so that a part-filled last row still gets space: 13 tiles give (13 + 5) / 6 = 3
    // rows.
    const int rows = (int(tiles.size()) + columns - 1) / columns;
    Image sheet(size * columns, size * rows, kSky);
    for (size_t i = 0; i < tiles.size(); ++i) {
        Image t(size, size, kSky);
        t.Render(tiles[i]);
        // Tile 7 goes to column 1, row 1, which is pixel (320, 320).
        sheet.Blit(t, int(i % columns) * size, int(i / columns) * size);
        // Rendered again at the larger size, not enlarged from the sheet's tile, so the fit and
        // the edges are worked out for 720 pixels.
        Image big(720, 720, kSky);
        big.Render(tiles[i]);
        Write(dir / ("tile_" + std::to_string(i) + ".png"), big);
        Image back(720, 720, kSky);
        back.Render(tiles[i], 30, 180);
        Write(dir / ("tile_" + std::to_string(i) + "_back.png"), back);
    }
    Write(dir / "content_sheet.png", sheet);
}

// Builds each chunk template with each ground bundle through the real session, catalogue and map
// components, then draws whatever renderers the scene holds. The pictures are taken right after
// the map component is added, with no frame run in between.
TEST_F(PreviewTest, Levels) {
    const std::vector<std::string> names = content.ChunkTemplateNames();
    const int bundles = int(content.groundBundles.size());
    for (const std::string& name : names) {
        for (int bundle = 0; bundle < bundles; ++bundle) {
            eng::Runtime runtime;
            eng::PhysicsWorld world;
            // Must come after the Runtime above: content belongs to the current scene graph, so
            // each pass gets templates of its own.
            const WorldContent& c = WorldContent::Get();
            // The seed depends only on the bundle, so a rerun starts from the same random sequence
            // and pictures can be compared between runs.
            eng::Random::Seed(7 + bundle);
            eng::Node* head = runtime.Scene().CreateNode("head");
            head->SetPosition({7, 1, 7});
            runtime.Scene().CreateNode("session")->AddComponentWith<SessionManager>([&](SessionManager& s) {
                c.FillSession(s, {name});
                // Lists of one entry leave the session no choice, so the picture matches the
                // bundle in its file name. Shorter lists wrap round: with three tree bundles,
                // ground bundle 3 gets tree bundle 0. The lists must not be empty.
                s.groundBudles = {c.groundBundles[size_t(bundle)]};
                s.treeBundles = {c.treeBundles[size_t(bundle) % c.treeBundles.size()]};
                s.extra1x1PropsBundles = {c.extra1x1PropsBundles[size_t(bundle) % c.extra1x1PropsBundles.size()]};
            });
            runtime.Scene().CreateNode("world")->AddComponentWith<WorldObjects>([&](WorldObjects& w) {
                c.FillCatalogue(w);
                w.poolSize.assign(kBlockTypeCount, 1);
            });
            runtime.Scene().CreateNode("map")->AddComponentWith<MapGenerator>([&](MapGenerator& m) { m._player = head; });
            std::vector<eng::MeshRenderer*> renderers;
            runtime.Scene().FindObjectsOfType(renderers);
            std::vector<DrawItem> items, close;
            for (eng::MeshRenderer* r : renderers) {
                const eng::Vec3 p = r->GetNode()->Position();
                // Parked objects are recognised by position alone, so a level block placed below
                // -20 on x or z would be missing from the picture too.
                if (p.x < -20 || p.z < -20 || !r->enabled) continue;  // parked in the pools
                // These renderers come as a flat list from the live scene, so the full world
                // matrix is taken from the node instead of going through Collect.
                items.push_back({r->GetMesh(), r->GetNode()->LocalToWorld(), r->SharedMaterial()->color,
                                 r->SharedMaterial()->IsTransparent()});
                // Keeps nodes over cells 0 to 14 on both axes, with a little slack for off-centre
                // parts; the head at (7, 7) is the middle of that square.
                if (p.x > -0.6f && p.z > -0.6f && p.x < 14.6f && p.z < 14.6f) close.push_back(items.back());
            }
            const std::string stem = "level_" + name + "_" + c.groundBundles[size_t(bundle)]->name;
            Image img(1600, 1000, kSky);
            img.Render(items, 40);
            Write(dir / (stem + ".png"), img);
            Image near(1400, 1000, kSky);
            near.Render(close, 38, 20);
            Write(dir / (stem + "_chunk.png"), near);
            // The static instances outlast this pass's runtime, so they are cleared before the
            // next pass creates its own components.
            SessionManager::Instance.Reset();
            WorldObjects::Instance.Reset();
            MapGenerator::Instance.Reset();
        }
    }
}

}  // namespace
}  // namespace tarrowin::contenttest
