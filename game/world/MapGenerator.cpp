#include "game/world/MapGenerator.h"

#include "game/foundation/SingleInstance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneGraph.h"
#include "game/snake/PlayerController.h"
#include "game/snake/SnakeMovement.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/CloudManager.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"

namespace tarrowin {

eng::Ref<MapGenerator> MapGenerator::Instance;

eng::Vec3 MapGenerator::GetRealOffset() const {
    return {static_cast<float>(currentLocation.x * 15), 0.0f, static_cast<float>(currentLocation.y * 15)};
}

std::string MapGenerator::ChunkKey(int x, int y) {
    // Short enough for the small-string buffer for any chunk a run reaches,
    // so building a key does not allocate.
    char buf[32];
    char* p = buf;
    auto put = [&p](int v) {
        char digits[12];
        int n = 0;
        uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        do {
            digits[n++] = static_cast<char>('0' + mag % 10);
            mag /= 10;
        } while (mag);
        if (v < 0) *p++ = '-';
        while (n) *p++ = digits[--n];
    };
    put(x);
    *p++ = '+';
    put(y);
    return std::string(buf, p);
}

void MapGenerator::AddTakenPickup(eng::Vec3 location) {
    pickupsTaken.insert(ChunkKey(static_cast<int>(location.x) + currentLocation.x * 15,
                                 static_cast<int>(location.z) + currentLocation.y * 15));
}

bool MapGenerator::PickupTakenHere(eng::Vec3 location) const {
    if (pickupsTaken.empty()) return false;
    return pickupsTaken.count(ChunkKey(static_cast<int>(location.x), static_cast<int>(location.z))) > 0;
}

bool MapGenerator::OnStartPath(int globalX, int globalY) const {
    if (!(startPathClearance > 0)) return false;
    const eng::Vec2 p(static_cast<float>(globalX), static_cast<float>(globalY));
    const eng::Vec2 d = startPathTo - startPathFrom;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - startPathFrom, d) / len2, 0.0f, 1.0f) : 0.0f;
    const eng::Vec2 nearest = startPathFrom + d * t;
    return glm::length(p - nearest) <= startPathClearance;
}

void MapGenerator::Awake() {
    if (!ClaimInstance(Instance, this, false)) return;
    chunksInMemory.reserve(32);
    leaving_.reserve(32);
    spareEntries_.list.reserve(32);
    if (SessionManager* session = SessionManager::Instance.Get()) session->UpdateChunkPreset(*this);
    PopulateAdjacentChunks(true);
}

void MapGenerator::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

bool MapGenerator::ChunkIsInMemory(int x, int y) const { return chunksInMemory.count(ChunkKey(x, y)) > 0; }

void MapGenerator::PopulateAdjacentChunks(bool immediateGeneration) {
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    const int cx = currentLocation.x, cy = currentLocation.y;
    const bool loading = WorldObjects::Instance && WorldObjects::Instance->LoadingInstance;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            eng::Vec3 at(15.0f * i, 0, 15.0f * j);
            std::string key = ChunkKey(cx + i, cy + j);
            auto it = chunksInMemory.find(key);
            if (it != chunksInMemory.end()) {
                // A standing chunk moves back with the origin: its subtree and
                // its colliders follow in one pass instead of node by node.
                if (eng::Node* chunk = it->second.Get())
                    if (const eng::Vec3 by = at - chunk->Position(); by != eng::Vec3(0.0f)) chunk->ShiftWithOrigin(by);
                continue;
            }
            if (!_chunkTemplate || !scene) {
                eng::Log::Error("The map has no chunk template; chunk ", key, " is not built.");
                continue;
            }
            // Chunks come and go at every step of the snake: their storage is
            // recycled, so building one takes nothing from the heap.
            _chunkTemplate->SetStorageRecycled(true);
            eng::Node* chunk = scene->Instantiate(*_chunkTemplate, at, eng::QuatIdentity());
            ChunkGenerator* gen = chunk->GetComponent<ChunkGenerator>();
            if (!gen) {
                eng::Log::Error("The chunk template '", _chunkTemplate->name, "' has no ChunkGenerator.");
                scene->Remove(chunk);
                continue;
            }
            gen->Init(cx + i, cy + j, i, j);
            if (loading || immediateGeneration) gen->GenerateChunkImmediate();
            else gen->GenerateChunk();
            if (!spareEntries_.list.empty()) {
                auto entry = std::move(spareEntries_.list.back());
                spareEntries_.list.pop_back();
                entry.key() = key;  // fits the string it replaces: no allocation
                entry.mapped() = chunk;
                chunksInMemory.insert(std::move(entry));
            } else {
                chunksInMemory.emplace(std::move(key), chunk);
            }
        }
    }
}

void MapGenerator::EraseNotAdjacentChunks() {
    const int cx = currentLocation.x, cy = currentLocation.y;
    const bool loading = WorldObjects::Instance && WorldObjects::Instance->LoadingInstance;
    // Every chunk outside the standing square goes, however far the head
    // jumped in one tick: a long frame can skip several chunks at once. They
    // go in the order of their keys, not of the map's hashing (which differs
    // between the desktop and the web libraries): the order decides which
    // pooled objects are back before the next chunk asks for them, and so
    // what the pools draw from the random source.
    leaving_.clear();
    for (const auto& [key, node] : chunksInMemory) {
        eng::Node* chunk = node.Get();
        ChunkGenerator* gen = chunk ? chunk->GetComponent<ChunkGenerator>() : nullptr;
        if (!gen || std::abs(gen->_chunkX - cx) > 1 || std::abs(gen->_chunkY - cy) > 1) leaving_.push_back(key);
    }
    std::sort(leaving_.begin(), leaving_.end());
    for (const std::string& key : leaving_) {
        auto entry = chunksInMemory.extract(key);
        eng::Node* chunk = entry.mapped().Get();
        entry.mapped().Reset();
        if (spareEntries_.list.size() < spareEntries_.list.capacity()) spareEntries_.list.push_back(std::move(entry));
        if (!chunk) continue;
        ChunkGenerator* gen = chunk->GetComponent<ChunkGenerator>();
        // On its way out: rays pass it by, and its colliders are not re-filed
        // where it moves to; each is refreshed once, as it goes back to its pool.
        if (eng::PhysicsWorld* physics = eng::PhysicsWorld::Current()) physics->Retire(*chunk);
        chunk->ShiftWithOrigin(eng::Vec3(100, 0, 100));  // one pass over the subtree, not node by node
        if (gen) {
            if (loading) gen->DestroyChunkImmediate();
            else gen->DestroyChunk();
        }
    }
}

eng::Node* MapGenerator::GetChunkAt(eng::Vec3 location) const {
    int a = static_cast<int>(std::floor(location.x / 15.0f));
    int b = static_cast<int>(std::floor(location.z / 15.0f));
    auto it = chunksInMemory.find(ChunkKey(a + currentLocation.x, b + currentLocation.y));
    return it == chunksInMemory.end() ? nullptr : it->second.Get();
}

void MapGenerator::DumpChunkKeys() const {
    std::string line;
    for (const auto& [key, node] : chunksInMemory) {
        if (!line.empty()) line += " | ";
        line += key;
    }
    eng::Log::Info(line);
}

void MapGenerator::Update() { CheckOriginShift(); }

bool MapGenerator::CheckOriginShift() {
    eng::Node* player = _player.Get();
    if (!player) return false;
    const eng::Vec3 p = player->Position();
    const int fx = static_cast<int>(std::floor(p.x / 15.0f));
    const int fz = static_cast<int>(std::floor(p.z / 15.0f));
    PlayerController* controller = player->GetComponent<PlayerController>();
    if (controller && !controller->moveElevationMark) controller->moveElevationMark = true;
    if (!(p.x > 15 || p.z > 15 || p.x < 0 || p.z < 0)) return false;

    // Whole chunks back, as many as the head crossed: the same count the
    // chunk coordinate moves on by, also for a jump of several chunks.
    eng::Vec3 newPosition(p.x - 15.0f * static_cast<float>(fx), 0, p.z - 15.0f * static_cast<float>(fz));
    if (SnakeMovement* snake = player->GetComponentInParent<SnakeMovement>()) {
        snake->ResetOrigin(newPosition);
    } else {
        // A bare head (tools and tests): move it and the clouds alone.
        eng::Vec3 shift(newPosition.x - p.x, 0, newPosition.z - p.z);
        player->SetPosition(p + shift);
        if (CloudManager* clouds = CloudManager::Instance.Get()) clouds->ShiftPosition(shift);
    }
    // The marker stays put in the frame of a shift.
    if (controller) controller->moveElevationMark = false;
    // The standing chunks move back by whole chunks; the physics world's
    // grid moves with them instead of re-filing every collider.
    if (eng::PhysicsWorld* physics = eng::PhysicsWorld::Current())
        physics->ShiftOrigin(eng::Vec3(-15.0f * static_cast<float>(fx), 0, -15.0f * static_cast<float>(fz)));
    currentLocation += eng::Vec2i(fx, fz);
    ++originShifts;
    PopulateAdjacentChunks(false);
    EraseNotAdjacentChunks();
    return true;
}

}  // namespace tarrowin
