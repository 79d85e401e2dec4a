// What a camera's queue holds as renderers move between groups, groups go
// and nodes are parked: a renderer is culled with its group only while it
// belongs to it, and nothing points at a group once it is gone.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/RenderGroup.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

TEST(DrawQueue, RenderersFollowTheirGroupParkingAndRemoval) {
    SceneGraph scene;
    Node* cam = scene.CreateNode("camera");
    cam->AddComponent<Camera>();  // at the origin, looking along +z
    const MeshRef cube = mesh::Cube();
    const MaterialRef grey = std::make_shared<Material>("Grey");
    // A group ahead and one behind, each promising a box around (0,0,0)..(4,4,4).
    auto group = [&](const char* name, Vec3 at) {
        Node* n = scene.CreateNode(name);
        n->SetPosition(at);
        n->AddComponent<RenderGroup>(Bounds{{0, 0, 0}, {4, 4, 4}});
        return n;
    };
    Node* ahead = group("ahead", {-2, -2, 10});
    Node* behind = group("behind", {-2, -2, -20});
    auto piece = [&](Node* parent) {
        Node* n = scene.CreateNode("piece", parent);
        n->SetLocalPosition({2, 2, 2});
        n->AddComponent<MeshRenderer>(cube, grey);
        return n;
    };
    piece(ahead);
    Node* b = piece(behind);
    RecordingRenderer r;
    auto drawn = [&] {
        r.Render({640, 480});
        return r.LastStats().instances;
    };
    EXPECT_EQ(drawn(), 1) << "the one ahead";

    // Moved into the group ahead it draws with it; moved out to the top, it
    // is its own judge.
    b->SetParent(ahead, false);
    EXPECT_EQ(drawn(), 2);
    b->SetParent(nullptr, false);
    b->SetLocalPosition({0, 0, 5});
    EXPECT_EQ(drawn(), 2);
    b->SetLocalPosition({0, 0, -5});
    EXPECT_EQ(drawn(), 1);
    b->SetLocalPosition({0, 0, 5});

    // A promise broken: a renderer outside its group's box hides with it.
    b->SetParent(behind, true);
    EXPECT_EQ(drawn(), 1);
    // The group goes, its renderer stays and draws: no dangling group.
    scene.Remove(behind->GetComponent<RenderGroup>());
    scene.EndOfFrame();
    EXPECT_EQ(drawn(), 2);

    // Parked, it leaves the lists; back, it returns.
    ahead->SetParked(true);
    EXPECT_EQ(drawn(), 1);
    EXPECT_EQ(r.LastStats().listed, 1);
    ahead->SetParked(false);
    EXPECT_EQ(drawn(), 2);

    // The whole group removed with its renderer.
    scene.Remove(ahead);
    scene.EndOfFrame();
    EXPECT_EQ(drawn(), 1);
}
