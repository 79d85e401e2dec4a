/*
 * Builds the snake's head and piece meshes and dresses nodes with them. Each mesh, and the one
 * material both share, is made on first use and kept in a function-local static, so later calls
 * reuse it. Because the material is shared, a change made to it directly reaches the head and the
 * pieces alike.
 */
#include "game/scenes/SnakeModels.h"

#include "engine/physics/Colliders.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneGraph.h"
#include "game/world/Layers.h"
#include "game/world/content/MeshBuilder.h"

namespace tarrowin {
namespace {
using content::Hex;
using content::MeshBuilder;

eng::MaterialRef SnakeMaterial() {
    // Shown through whatever still stands between the camera and it.
    static eng::MaterialRef m = [] {
        auto made = std::make_shared<eng::Material>("Snake", eng::Color(1, 1, 1, 1));
        made->SetFloat("_SeeThrough", 1.0f);
        return made;
    }();
    return m;
}

eng::MeshRef PieceMesh() {
    static eng::MeshRef mesh = [] {
        MeshBuilder b(7);
        b.variation = 0.04f;
        b.Blob({0, 0, 0}, {0.2f, 0.17f, 0.2f}, Hex(0xffffff), 1, 0.05f);
        return b.BuildMesh("Snake Piece");
    }();
    return mesh;
}

eng::MeshRef HeadMesh() {
    static eng::MeshRef mesh = [] {
        MeshBuilder b(11);
        b.variation = 0.04f;
        b.Blob({0, 0, 0.02f}, {0.24f, 0.19f, 0.28f}, Hex(0xffffff), 1, 0.04f);
        // eyes: white balls with dark pupils, looking forward (+z)
        for (float side : {-1.0f, 1.0f}) {
            b.Blob({side * 0.12f, 0.12f, 0.13f}, {0.07f, 0.07f, 0.07f}, Hex(0xfafafa), 0, 0.0f);
            // The pupil's centre lies 0.06 further forward than the white's (z 0.19 against 0.13)
            // and slightly higher and further out, so it shows in front of the white instead of
            // being buried in it.
            b.Blob({side * 0.13f, 0.14f, 0.19f}, {0.035f, 0.035f, 0.03f}, Hex(0x1b1b22), 0, 0.0f);
        }
        return b.BuildMesh("Snake Head");
    }();
    return mesh;
}
}  // namespace

eng::Node* MakeSnakePieceTemplate(eng::SceneGraph& graph) {
    eng::Node* piece = graph.CreateTemplate("Snake Piece");
    piece->tag = "Enemy";
    piece->layer = layers::kPlayer;
    piece->AddComponent<eng::MeshRenderer>(PieceMesh(), SnakeMaterial());
    // Only the sphere is switched off, not the renderer: a piece can be seen before it takes part
    // in collisions, and whoever puts it in play has to enable the sphere.
    piece->AddComponent<eng::SphereCollider>(0.18f)->enabled = false;
    return piece;
}

void DressSnakeHead(eng::Node* head) {
    head->AddComponent<eng::MeshRenderer>(HeadMesh(), SnakeMaterial());
}

}  // namespace tarrowin
