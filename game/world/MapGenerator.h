#pragma once
// The level's map streamer: keeps the 3 x 3 chunks around the snake standing,
// tears down the ones that fall out, and keeps coordinates small with a
// floating origin. The chunk named by currentLocation always has its corner
// at the scene origin; a global position is a scene position plus
// GetRealOffset() and does not change when the origin shifts.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace tarrowin {

class MapGenerator : public eng::ComponentOf<MapGenerator> {
public:
    static inline int chunkSize = 15;
    static eng::Ref<MapGenerator> Instance;

    eng::Vec2i currentLocation{0, 0};
    std::unordered_set<std::string> pickupsTaken;

    eng::Ref<eng::Node> _chunkTemplate;
    eng::Ref<eng::Node> _player;
    std::unordered_map<std::string, eng::Ref<eng::Node>> chunksInMemory;

    // --- grid members
    eng::Vec3 GetRealOffset() const;
    static std::string ChunkKey(int x, int y);
    void AddTakenPickup(eng::Vec3 location);
    bool PickupTakenHere(eng::Vec3 location) const;

    // --- streaming
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void PopulateAdjacentChunks(bool immediateGeneration);
    void EraseNotAdjacentChunks();
    eng::Node* GetChunkAt(eng::Vec3 location) const;
    bool ChunkIsInMemory(int x, int y) const;
    void SetChunkTemplate(eng::Node* chunkTemplate) { _chunkTemplate = chunkTemplate; }
    void DumpChunkKeys() const;

    // Shifts the origin when the head has left the central chunk; returns
    // whether it did. Called every frame tick.
    bool CheckOriginShift();

    int originShifts = 0;  // for reports and tests

    // --- the run-up: the straight line the snake takes in its first seconds
    // of play, in global cell coordinates (x, z); chunks keep enemies off it
    // and beside it, so a start is never lost before anyone could react.
    eng::Vec2 startPathFrom{0, 0};
    eng::Vec2 startPathTo{0, 0};
    float startPathClearance = 0;  // cells either side; 0: no run-up kept clear
    bool OnStartPath(int globalX, int globalY) const;

private:
    std::vector<std::string> leaving_;  // EraseNotAdjacentChunks' keys, kept for its next call
    // Entries of chunksInMemory taken out, kept for the next chunk's entry;
    // a copy of the streamer (a template's) starts with none.
    struct SpareEntries {
        std::vector<std::unordered_map<std::string, eng::Ref<eng::Node>>::node_type> list;
        SpareEntries() = default;
        SpareEntries(const SpareEntries&) {}
        SpareEntries& operator=(const SpareEntries&) { return *this; }
    } spareEntries_;
};

}  // namespace tarrowin
