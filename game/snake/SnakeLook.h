#pragma once
// Dresses the snake in the look equipped in the store: the head gets the
// look's head material and the pieces walk through its loop of body
// materials, the first piece behind the head wearing the first entry.
// Pieces appended later (pickups) continue the same walk, so the pattern
// runs on unbroken. Sits on the snake's node, beside SnakeMovement.
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "game/frontend/SnakeLookAsset.h"

namespace tarrowin {

class SnakeMovement;

class SnakeLook final : public eng::ComponentOf<SnakeLook> {
public:
    eng::Ref<SnakeMovement> _snakeMovement;
    SnakeLookPtr snakeLook;

    // Takes the equipped look (the default look, then the built-in Classic,
    // when the stored name has no entry) and applies it to the head and the
    // starting pieces.
    void Start() override;
    void RemapReferences(const eng::CloneMap& map) override;

    // For a piece just appended to BodyParts (or about to be, at its end).
    void SetNewPieceMaterial(eng::Node* newPiece);

    // The equipped look, falling back as Start does.
    static SnakeLookPtr EquippedLook();
    // Gives the piece's renderer (on the node, else the first below it) the material.
    static void ApplyMaterial(eng::Node* piece, const eng::MaterialRef& material);
};

}  // namespace tarrowin
