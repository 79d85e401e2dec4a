#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderGroup.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

TEST(Material, ParametersAreReadBackByNameAndUnknownNamesReadTheDefault) {
    Material m("LevelPreview");
    auto forest = Texture::Named("Previews/Forest");
    m.SetFloat("_TransitionSlider", 0.25f);
    m.SetColor("_Tint", {1, 0.5f, 0, 1});
    m.SetTexture("_TransitionTexture", forest);
    m.SetFloat("_TransitionSlider", 0.75f);  // overwrites, does not add

    EXPECT_FLOAT_EQ(m.GetFloat("_TransitionSlider"), 0.75f);
    EXPECT_EQ(m.Floats().size(), 1u);
    EXPECT_EQ(m.GetColor("_Tint"), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(m.GetTexture("_TransitionTexture"), forest);

    EXPECT_FLOAT_EQ(m.GetFloat("_GrayScaleSlider"), 0.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_GrayScaleSlider", 2.0f), 2.0f);
    EXPECT_EQ(m.GetColor("_Missing"), Color(0, 0, 0, 0));
    EXPECT_EQ(m.GetTexture("_CurrentTexture"), nullptr);
    EXPECT_FALSE(m.HasParameter("_CurrentTexture"));
    EXPECT_TRUE(m.HasParameter("_Tint"));
    // Kinds are kept apart: a float of a name is not its colour.
    EXPECT_EQ(m.GetColor("_TransitionSlider"), Color(0, 0, 0, 0));

    // Interned ids name the same parameters.
    const ShaderParamId id = ShaderParamId::Of("_TransitionSlider");
    EXPECT_EQ(id, ShaderParamId::Of("_TransitionSlider"));
    EXPECT_EQ(id.Name(), "_TransitionSlider");
    EXPECT_NE(id, ShaderParamId::Of("_GrayScaleSlider"));
    EXPECT_FLOAT_EQ(m.GetFloat(id), 0.75f);
    m.SetFloat(ShaderParamId{}, 9.0f);  // an invalid id writes nothing
    EXPECT_EQ(m.Floats().size(), 1u);

    m.SetTransparent(true);
    EXPECT_TRUE(m.IsTransparent());
    EXPECT_EQ(m.renderQueue, kQueueTransparent);
}

namespace {
struct BatchFixture : ::testing::Test {
    SceneGraph scene;
    MeshRef cube = mesh::Cube();
    MeshRef quad = mesh::Quad({1, 1});
    MaterialRef green = std::make_shared<Material>("Green", Color(0, 1, 0, 1));
    MaterialRef grey = std::make_shared<Material>("Grey", Color(0.5f, 0.5f, 0.5f, 1));

    const MeshBatch* BatchOf(const MeshRenderer* r) {
        if (r->BatchIndex() < 0) return nullptr;
        return &RenderRegistry::Get().Batches()[size_t(r->BatchIndex())];
    }
    MeshRenderer* Piece(const char* name, MeshRef m, MaterialRef mat) {
        return scene.CreateNode(name)->AddComponent<MeshRenderer>(std::move(m), std::move(mat));
    }
};
}  // namespace

TEST_F(BatchFixture, RenderersSharingMeshAndMaterialShareABatch) {
    MeshRenderer* a = Piece("a", cube, green);
    MeshRenderer* b = Piece("b", cube, green);
    MeshRenderer* c = Piece("c", cube, grey);
    MeshRenderer* d = Piece("d", quad, green);
    ASSERT_NE(BatchOf(a), nullptr);
    EXPECT_EQ(a->BatchIndex(), b->BatchIndex());
    EXPECT_EQ(BatchOf(a)->renderers.size(), 2u);
    EXPECT_EQ(BatchOf(a)->mesh, cube.get());
    EXPECT_NE(c->BatchIndex(), a->BatchIndex());
    EXPECT_NE(d->BatchIndex(), a->BatchIndex());

    // A cloud turned grey moves to the grey batch.
    b->SetSharedMaterial(grey);
    EXPECT_EQ(b->BatchIndex(), c->BatchIndex());
    EXPECT_EQ(BatchOf(a)->renderers.size(), 1u);

    // A piece given its own colour leaves the shared material alone.
    Material* own = a->MaterialInstance();
    own->color = {1, 0, 0, 1};
    EXPECT_EQ(green->color, Color(0, 1, 0, 1));
    EXPECT_EQ(own->name, "Green (Instance)");
    EXPECT_EQ(a->MaterialInstance(), own) << "one instance per renderer";
    EXPECT_EQ(BatchOf(a)->material, own);

    // Switched off or on an inactive node: still listed, not visible.
    c->enabled = false;
    d->GetNode()->SetActive(false);
    EXPECT_FALSE(c->IsVisible());
    EXPECT_FALSE(d->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    a->SetMesh(nullptr);
    EXPECT_EQ(a->BatchIndex(), -1);
    EXPECT_FALSE(a->IsVisible());
}

TEST_F(BatchFixture, ARemovedRendererReadsAbsentAndLeavesItsBatch) {
    MeshRenderer* a = Piece("a", cube, green);
    MeshRenderer* b = Piece("b", cube, green);
    const size_t live = RenderRegistry::Get().LiveBatchCount();
    Ref<MeshRenderer> ref = b;
    const int32_t batch = a->BatchIndex();

    scene.Remove(b->GetNode());
    EXPECT_TRUE(ref) << "removal waits for the end of the frame";
    scene.EndOfFrame();
    EXPECT_FALSE(ref);
    const auto& members = RenderRegistry::Get().Batches()[size_t(batch)].renderers;
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0], a);

    scene.Remove(a->GetNode());
    scene.EndOfFrame();
    EXPECT_EQ(RenderRegistry::Get().LiveBatchCount(), live - 1) << "an empty batch is freed";

    // Pairs that come afterwards, new or back again, each find their own
    // batch (the freed one's key serves the next pair).
    MeshRenderer* back = Piece("back", cube, green);
    MeshRenderer* fresh = Piece("fresh", quad, grey);
    MeshRenderer* fresh2 = Piece("fresh2", quad, grey);
    ASSERT_NE(BatchOf(back), nullptr);
    ASSERT_NE(BatchOf(fresh), nullptr);
    EXPECT_EQ(BatchOf(back)->mesh, cube.get());
    EXPECT_EQ(BatchOf(back)->material, green.get());
    EXPECT_EQ(BatchOf(fresh)->mesh, quad.get());
    EXPECT_EQ(BatchOf(fresh)->material, grey.get());
    EXPECT_EQ(fresh->BatchIndex(), fresh2->BatchIndex());
    EXPECT_NE(fresh->BatchIndex(), back->BatchIndex());
    EXPECT_EQ(RenderRegistry::Get().LiveBatchCount(), live + 1);
}

TEST_F(BatchFixture, TemplatesAreNotDrawnAndTheirCopiesShareMaterials) {
    Node* tpl = scene.CreateTemplate("piece");
    auto* r = tpl->AddComponent<MeshRenderer>(cube, green);
    EXPECT_EQ(r->BatchIndex(), -1);
    r->SetSharedMaterial(grey);
    EXPECT_EQ(r->BatchIndex(), -1);

    Node* one = scene.Instantiate(*tpl);
    Node* two = scene.Instantiate(*tpl);
    auto* r1 = one->GetComponent<MeshRenderer>();
    auto* r2 = two->GetComponent<MeshRenderer>();
    EXPECT_EQ(r1->SharedMaterial(), grey);
    EXPECT_GE(r1->BatchIndex(), 0);
    EXPECT_EQ(r1->BatchIndex(), r2->BatchIndex());
    r1->MaterialInstance()->color = {1, 0, 0, 1};
    EXPECT_EQ(r2->SharedMaterial(), grey);
    EXPECT_FALSE(r2->HasMaterialInstance());
}

// Changes between two reads of the batches (a pool node taken into a chunk,
// parked again, its chunk removed) are filed when the batches are read: what
// is read then is where each renderer stands at that moment.
TEST_F(BatchFixture, BatchesReadAfterChangesShowWhereEachRendererStandsThen) {
    Node* chunkA = scene.CreateNode("chunk A");
    Node* chunkB = scene.CreateNode("chunk B");
    Node* shelf = scene.CreateNode("shelf");
    auto* groupA = chunkA->AddComponent<RenderGroup>(Bounds{{0, 0, 0}, {1, 1, 1}});
    auto* groupB = chunkB->AddComponent<RenderGroup>(Bounds{{0, 0, 0}, {1, 1, 1}});
    shelf->SetParked(true);
    MeshRenderer* a = Piece("a", cube, green);
    MeshRenderer* b = Piece("b", cube, green);
    a->GetNode()->SetParent(chunkA);
    b->GetNode()->SetParent(chunkA);
    auto groupOf = [&](const MeshRenderer* r) -> const RenderGroup* {
        const MeshBatch* batch = BatchOf(r);
        for (size_t i = 0; batch && i < batch->renderers.size(); ++i)
            if (batch->renderers[i] == r) return batch->groups[i];
        return nullptr;
    };
    ASSERT_EQ(groupOf(a), groupA);

    // To the other chunk, parked and out again, back to the first, all unread.
    a->GetNode()->SetParent(chunkB);
    b->GetNode()->SetParent(shelf);
    b->GetNode()->SetParent(chunkB);
    b->GetNode()->SetParent(shelf);
    EXPECT_EQ(groupOf(a), groupB);
    EXPECT_EQ(b->BatchIndex(), -1) << "parked renderers are not listed";
    EXPECT_EQ(BatchOf(a)->renderers.size(), 1u);

    // A renderer changed and removed before the next read leaves nothing behind.
    b->GetNode()->SetParent(chunkA);
    Ref<MeshRenderer> gone = b;
    scene.Remove(b->GetNode());
    scene.Remove(chunkB);  // a's group goes with a
    scene.EndOfFrame();
    EXPECT_FALSE(gone);
    size_t listed = 0;
    for (const MeshBatch& batch : RenderRegistry::Get().Batches()) listed += batch.renderers.size();
    EXPECT_EQ(listed, 0u);
    MeshRenderer* c = Piece("c", cube, green);
    c->GetNode()->SetParent(chunkA);
    EXPECT_EQ(groupOf(c), groupA);
}

// A backend that draws every frame files each change at once, and a renderer
// that moves is listed afresh at the end of its batch, as it always was: the
// order of copies, and so the pictures, do not depend on when batches are read.
TEST_F(BatchFixture, FilingAtOnceListsAMovedRendererAtTheEndOfItsBatch) {
    RenderRegistry::Get().FileAtOnce(true);
    struct Back {
        ~Back() { RenderRegistry::Get().FileAtOnce(false); }
    } back;
    Node* chunk = scene.CreateNode("chunk");
    chunk->AddComponent<RenderGroup>(Bounds{{0, 0, 0}, {1, 1, 1}});
    MeshRenderer* a = Piece("a", cube, green);
    MeshRenderer* b = Piece("b", cube, green);
    MeshRenderer* c = Piece("c", cube, green);
    a->GetNode()->SetParent(chunk);
    const MeshBatch& batch = RenderRegistry::Get().Batches()[size_t(a->BatchIndex())];
    ASSERT_EQ(batch.renderers.size(), 3u);
    EXPECT_EQ(batch.renderers[0], c) << "the last took a's place when a left";
    EXPECT_EQ(batch.renderers[1], b);
    EXPECT_EQ(batch.renderers[2], a);
}
