#include "game/snake/SnakeLook.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/snake/SnakeMovement.h"

namespace tarrowin {

SnakeLookPtr SnakeLook::EquippedLook() {
    SnakeLooksCollection* collection = SnakeLooksCollection::Instance.Get();
    if (!collection) return SnakeLooksCollection::BuiltInClassic();
    if (SnakeLookPtr look = collection->GetSnakeLook(0)) return look;
    const std::string name = collection->GetCurrentSelection(0);
    eng::Log::Warning("No look is named '", name, "'; the snake wears '", collection->defaultLookName, "'.");
    if (SnakeLookPtr look = collection->GetSnakeLook(collection->defaultLookName, 0)) return look;
    return SnakeLooksCollection::BuiltInClassic();
}

void SnakeLook::ApplyMaterial(eng::Node* piece, const eng::MaterialRef& material) {
    if (!piece || !material) return;
    eng::MeshRenderer* renderer = piece->GetComponent<eng::MeshRenderer>();
    if (!renderer) renderer = piece->GetComponentInChildren<eng::MeshRenderer>(true);
    if (renderer) renderer->SetSharedMaterial(material);
}

void SnakeLook::Start() {
    snakeLook = EquippedLook();
    if (!_snakeMovement) _snakeMovement = GetNode()->GetComponent<SnakeMovement>();
    SnakeMovement* body = _snakeMovement.Get();
    if (!body || body->BodyParts.empty()) return;
    ApplyMaterial(body->BodyParts[0].Get(), snakeLook->HeadMaterial());
    for (size_t i = 1; i < body->BodyParts.size(); ++i)
        ApplyMaterial(body->BodyParts[i].Get(), snakeLook->GetLoopMaterial(static_cast<int>(i) - 1));
}

void SnakeLook::RemapReferences(const eng::CloneMap& map) { _snakeMovement = map.Map(_snakeMovement); }

void SnakeLook::SetNewPieceMaterial(eng::Node* newPiece) {
    if (!snakeLook || !newPiece) return;
    SnakeMovement* body = _snakeMovement.Get();
    if (!body) return;
    // The piece's index in the body; one past the end when it is not in yet.
    size_t index = body->BodyParts.size();
    for (size_t i = body->BodyParts.size(); i-- > 0;)
        if (body->BodyParts[i].Get() == newPiece) {
            index = i;
            break;
        }
    if (index == 0) return;  // the head wears the head material
    // An appended piece wears the loop entry of the body's length with it in,
    // two places on from the entry a starting piece at its index would wear.
    ApplyMaterial(newPiece, snakeLook->GetLoopMaterial(static_cast<int>(index) + 1));
}

}  // namespace tarrowin
