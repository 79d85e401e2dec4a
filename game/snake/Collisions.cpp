// The player controller's collision test: short forward rays from the head
// and the even body pieces meet pickups and enemies, a tiny one from the head
// meets the snake's own body. No physics contacts are involved.
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/HapticPulse.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/SnakeLooksCollection.h"
#include "game/journal/JournalFeed.h"
#include "game/snake/GameManager.h"
#include "game/snake/Pickup.h"
#include "game/snake/PlayerController.h"
#include "game/snake/PopupText.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/Timer.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/MapGenerator.h"
#include "game/world/WorldObjects.h"

namespace tarrowin {
namespace {

constexpr float kPickupProbeLength = 0.5f;
constexpr float kSelfProbeLength = 0.1f;
// This bounds the index, not the number of rays: with 11 the loop casts at most six, and a body of
// four parts gets two, from parts 0 and 2.
constexpr size_t kProbedParts = 11;  // parts 0, 2, ..., 10
constexpr float kPopPunch = 0.25f;
constexpr float kPopDuration = 0.5f;
// A near miss: an enemy or the snake's own body seen this close ahead of the
// head, then left behind without a hit.
constexpr float kNearMissLength = 1.2f;

// The running flag has to be read before the manager is told, because its LoseGame clears it. A
// later hit in the same pass finds it false and gives no second pulse.
void LoseGame(GameManager::LostGameReason reason) {
    GameManager* game = GameManager::Instance.Get();
    if (game && game->gameRunning) haptic::Pulse(haptic::kHitMs);  // once, on the hit that ends the run
    if (game) game->LoseGame(reason);
}

// Picks the purse the same way as Balance, so a balance read right after a payment comes from the
// place that was just paid.
void PayOneUnit() {
    if (SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get()) looks->AddCurrency(1);
    else StoredRecords::SetCurrency(StoredRecords::Currency() + 1);
}

int Balance() {
    if (const SnakeLooksCollection* looks = SnakeLooksCollection::Instance.Get()) return looks->Currency();
    return StoredRecords::Currency();
}

}  // namespace

// Casts the pickup and enemy rays first, then one self ray from the head. Either kind of hit that
// ends the run goes through the LoseGame helper above, so several hits in one pass still end it
// once.
void PlayerController::CheckCollision() {
    if (ignoreCollision) return;
    SnakeMovement* body = _snakeMovement.Get();
    if (!body) return;
    const float now = eng::Time::GameTime();
    eng::RaycastHit hit;
    // The bound is read again each time: a pickup taken here lengthens the body.
    for (size_t i = 0; i < std::min(body->BodyParts.size(), kProbedParts); i += 2) {
        eng::Node* part = body->BodyParts[i].Get();
        if (!part) continue;
        // Pickups and enemies share this layer, so the tag of the hit decides between a reward and
        // the end of the run.
        if (!eng::Physics::Raycast(part->Position(), part->Forward(), kPickupProbeLength, _pickupLayer, &hit)) continue;
        // The comparison is strict: at exactly ignoreCollisionUntil the hit is still ignored. This
        // grace time covers the loop alone, and the self test below does not ask for it.
        if (!(now > ignoreCollisionUntil)) continue;
        if (hit.tag == "Pickup") {
            TakePickup(hit.node, hit.collider);
        } else if (hit.tag == "Enemy") {
            eng::Log::Info("ENEMY COLLISION");
            LoseGame(GameManager::LostGameReason::ENEMY_COLLISION);
        }
    }

    eng::Node* head = body->BodyParts.empty() ? nullptr : body->BodyParts[0].Get();
    if (!head) return;
    // The snake's own pieces answer on the player layer and carry the same "Enemy" tag, so here
    // the layer, not the tag, makes it a self collision.
    if (eng::Physics::Raycast(head->Position(), head->Forward(), kSelfProbeLength, _playerLayer, &hit) &&
        hit.tag == "Enemy") {
        eng::Log::Info("PLAYER COLLISION");
        LoseGame(GameManager::LostGameReason::SELF_COLLISION);
    }
}

// Takes a pickup out of the world and pays its reward. The position is copied first, since the
// chunk lookup and the record of taken pickups both need it and the node is destroyed near the
// end.
void PlayerController::TakePickup(eng::Node* pickup, eng::Component* collider) {
    SnakeMovement* body = _snakeMovement.Get();
    const eng::Vec3 at = pickup->Position();

    eng::Node* self = GetNode();
    // A pickup can be taken while the last punch is still running. Killing that tween and going
    // back to scale 1 keeps the new punch from building on a half-way size.
    eng::tween::Kill(self);
    self->SetLocalScale(eng::Vec3(1.0f));
    eng::tween::PunchScale(self, eng::Vec3(StoredRecords::Punch(kPopPunch)), kPopDuration, 1, 0.0f);

    MapGenerator* map = MapGenerator::Instance.Get();
    eng::Node* chunk = map ? map->GetChunkAt(at) : nullptr;
    if (chunk)
        if (ChunkGenerator* gen = chunk->GetComponent<ChunkGenerator>()) {
            // The chunk lists its blocks by pointer, so the entry has to go before the node does,
            // or the list would keep a pointer to a destroyed block.
            auto& blocks = gen->chunkBlocks;
            blocks.erase(std::remove(blocks.begin(), blocks.end(), pickup), blocks.end());
        }

    // A node without a Pickup component pays nothing, yet it is still recorded as taken and
    // destroyed below.
    if (const Pickup* reward = pickup->GetComponent<Pickup>()) {
        // The clock gets the full value while the popup drops the fraction: 5 shows as "+5s", and
        // 2.5 would show as "+2s".
        const float timeAdd = reward->GetTimeAdd();
        if (eng::Node* popup = SpawnPopup(chunk))
            if (PopupText* text = popup->GetComponent<PopupText>())
                text->Init(eng::Str("+", static_cast<int>(timeAdd), "s"));
        if (body) {
            body->AddTailPiece();
            body->numOfPositionsToMaintain += 1;
        }
        Timer* timer = Timer::Instance.Get();
        // Read before AddTime, so the journal learns how close the call was: with 3 seconds left
        // and a pickup worth 5, it is told 3, not 8.
        const float secondsLeft = timer ? timer->timeLeft : 0.0f;
        if (timer) timer->AddTime(timeAdd);
        if (AudioController* audio = AudioController::Instance.Get()) audio->PlayPickupSoundEffect();
        haptic::Pulse(haptic::kPickupMs);
        PayOneUnit();
        // Comes after the tail piece and the payment, so the length and the balance already
        // include this pickup.
        JournalFeed::PickupTaken(secondsLeft, body ? int(body->BodyParts.size()) : 0, Balance());
    }

    if (map) map->AddTakenPickup(at);
    if (WorldObjects* world = WorldObjects::Instance.Get()) world->DestroyObject(pickup);
    if (collider) collider->enabled = false;
}

void PlayerController::ReportToJournal() {
    if (ignoreCollision) return;
    SnakeMovement* body = _snakeMovement.Get();
    eng::Node* head = body && !body->BodyParts.empty() ? body->BodyParts[0].Get() : nullptr;
    const GameManager* game = GameManager::Instance.Get();
    if (!head || !game || !game->gameRunning) return;

    // Global positions: an origin shift moves the head back by whole chunks.
    const MapGenerator* map = MapGenerator::Instance.Get();
    const eng::Vec3 at = head->Position() + (map ? map->GetRealOffset() : eng::Vec3(0));
    // The distance is measured on the ground plane, without height: a step of 3 in x and 4 in z
    // counts as 5. The first call has no earlier point and just stores one.
    if (haveLastHead_) JournalFeed::Travelled(glm::length(eng::Vec2(at.x - lastHead_.x, at.z - lastHead_.z)));
    lastHead_ = at;
    haveLastHead_ = true;

    eng::RaycastHit hit;
    eng::Node* threat = nullptr;
    if (eng::Physics::Raycast(head->Position(), head->Forward(), kNearMissLength, _pickupLayer, &hit) &&
        hit.tag == "Enemy")
        threat = hit.node;
    else if (eng::Physics::Raycast(head->Position(), head->Forward(), kNearMissLength, _playerLayer, &hit) &&
             hit.tag == "Enemy")
        threat = hit.node;
    // The threat is held while a ray still sees one, and a new threat replaces it without a
    // report. The near miss is told once, when both rays come back empty. A hit that ends the run
    // stops this method at its gameRunning test, so it is not counted as a near miss.
    if (threat) nearThreat_ = threat;
    else if (nearThreat_) {
        nearThreat_.Reset();
        JournalFeed::NearMiss();
    }
}

// Returns null when there is no template or scene, so callers must check before using the popup.
// It appears one unit above the player, under the given chunk, which may be null.
eng::Node* PlayerController::SpawnPopup(eng::Node* chunk) {
    const eng::Node* tpl = popupText.Get();
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (!tpl || !scene) {
        eng::Log::Warning("The player controller has no popupText template; no popup is shown.");
        return nullptr;
    }
    return scene->Instantiate(*tpl, GetNode()->Position() + eng::Vec3(0, 1, 0), tpl->Rotation(), chunk);
}

}  // namespace tarrowin
