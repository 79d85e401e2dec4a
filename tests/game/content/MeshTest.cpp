// Every mesh the content draws: well formed, flat-shaded with normals that
// match the winding, and light enough for how many of it a level shows.
#include "ContentFixture.h"

namespace tarrowin::contenttest {
namespace {

// Checks one mesh triangle by triangle, then vertex by vertex. The size checks come first because
// normals and colours are read by vertex index below. A failed ASSERT leaves only this function;
// the caller carries on with its own checks.
void ExpectFlatAndSound(const eng::Mesh& m) {
    ASSERT_TRUE(m.IsValid());
    ASSERT_GT(m.TriangleCount(), 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.colors.size(), m.positions.size());
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        const eng::Vec3 cross = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // Has to come before the normalize, which would divide by zero on a collapsed face. The
        // length is twice the triangle's area.
        ASSERT_GT(glm::length(cross), 1e-7f) << "a face with no area";
        const eng::Vec3 face = glm::normalize(cross);
        for (uint32_t v : {a, b, c}) {
            // One distance covers direction, length and winding: a matching unit normal gives 0, a
            // reversed one 2. Faces in different planes therefore cannot share a vertex.
            EXPECT_NEAR(glm::distance(m.normals[v], face), 0, 1e-4f) << "not flat, or against the winding";
            for (int k = 0; k < 4; ++k) {
                EXPECT_GE(m.colors[v][k], 0.0f);
                EXPECT_LE(m.colors[v][k], 1.0f);
            }
            EXPECT_GT(m.colors[v].w, 0.0f);
        }
    }
    for (const eng::Vec3& p : m.positions) {
        // Other tests use the bounds in place of the vertices, so they have to enclose each one,
        // even those no triangle uses.
        EXPECT_TRUE(m.bounds.Contains(p));
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

// Triangles a template may draw, by how many of it stand in a level.
struct Budget {
    std::string what;
    std::vector<TemplateRef> templates;
    // The limit for each template on its own, not for the group together.
    size_t maxTriangles;
};

// Sorts the content into groups with a limit each. A new template needs a place here, or the count
// in the test below falls short.
std::vector<Budget> Budgets(const WorldContent& c) {
    std::vector<Budget> out;
    // Only floors starts filled, as a copy of the water blocks; the other lists start empty.
    std::vector<TemplateRef> floors = c.waterBlocks, trees, props, medium, big;
    floors.push_back(c.quicksand);
    for (const auto& g : c.groundBundles) floors.insert(floors.end(), {g->ground, g->elevated, g->slope, g->slopeCorner, g->slopeInverse});
    for (const auto& t : c.treeBundles) trees.insert(trees.end(), t->trees.begin(), t->trees.end());
    for (const auto& p : c.extra1x1PropsBundles) props.insert(props.end(), p->extra1x1props.begin(), p->extra1x1props.end());
    for (const auto& m : c.smallerSizePropsBundles) medium.insert(medium.end(), {m->Prop2x2, m->Prop2x3});
    for (const auto& b : c.midSizePropsBundles) big.insert(big.end(), {b->Prop5x5, b->Prop4x4, b->Prop3x3});
    // The more copies a level shows, the lower the limit: 2025 floors, nine chunks of 225 cells,
    // at 48 triangles come to at most 97,200.
    out.push_back({"floors (2025 a level)", floors, 48});
    out.push_back({"grass", {c.grass}, 120});
    out.push_back({"trees", trees, 320});
    out.push_back({"one-cell props", props, 400});
    out.push_back({"pickups", c.pickups, 400});
    out.push_back({"enemies", {c.enemy, c.enemy2, c.enemy3}, 600});
    out.push_back({"medium props", medium, 700});
    out.push_back({"big props", big, 1500});
    out.push_back({"mountains", c.mountains, 400});
    return out;
}

TEST_F(ContentTest, MeshesAreSoundFlatAndWithinBudget) {
    size_t covered = 0;
    for (const Budget& b : Budgets(content)) {
        SCOPED_TRACE(b.what);
        for (const TemplateRef& t : b.templates) {
            SCOPED_TRACE(t->name);
            ++covered;
            size_t triangles = 0;
            // Triangles are summed over all the template's renderers, so splitting a model into
            // parts does not get it a larger budget.
            ForEachRenderer(*t, [&](const eng::Node&, eng::MeshRenderer& r) {
                ASSERT_TRUE(r.GetMesh());
                ExpectFlatAndSound(*r.GetMesh());
                triangles += r.GetMesh()->TriangleCount();
            });
            EXPECT_GT(triangles, 0u);
            EXPECT_LE(triangles, b.maxTriangles);
            // The collision mesh is held to the same limit separately; its triangles are not added
            // to the drawn ones.
            if (auto* mc = t->GetComponent<eng::MeshCollider>()) {
                ASSERT_TRUE(mc->Mesh());
                EXPECT_GT(mc->Mesh()->TriangleCount(), 0u);
                EXPECT_LE(mc->Mesh()->TriangleCount(), b.maxTriangles);
            }
        }
    }
    EXPECT_EQ(covered, content.allTemplates.size() - 1) << "every template but the cloud has a budget";
    // Clouds are checked mesh by mesh, as their template is the one left out of the budgets.
    for (const eng::MeshRef& m : content.cloudMeshes) {
        SCOPED_TRACE(m->name);
        ExpectFlatAndSound(*m);
        EXPECT_LE(m->TriangleCount(), 400u);
    }
}

// The floor pieces are solid columns: every face looks away from inside.
TEST_F(ContentTest, FloorFacesLookOutward) {
    for (const auto& g : content.groundBundles)
        for (const TemplateRef& t : {g->ground, g->elevated, g->slope, g->slopeCorner, g->slopeInverse}) {
            SCOPED_TRACE(t->name);
            // Works in the mesh's own space, so nothing has to be placed in the scene.
            const eng::Mesh& m = *t->GetComponent<eng::MeshRenderer>()->GetMesh();
            // A point inside the column, low down where every piece is solid.
            const eng::Vec3 inside(0, m.bounds.min.y + 0.3f, 0);
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                const eng::Vec3 centre =
                    (m.positions[m.indices[i]] + m.positions[m.indices[i + 1]] + m.positions[m.indices[i + 2]]) / 3.0f;
                // The first corner's normal stands for the whole face, which relies on the flat
                // shading checked above. For a top face both the normal and the offset from the
                // inner point lead upward, so the product is positive; a face turned inward gives
                // a negative one.
                EXPECT_GT(glm::dot(m.normals[m.indices[i]], centre - inside), 0) << "face " << i / 3;
            }
        }
}

}  // namespace
}  // namespace tarrowin::contenttest
