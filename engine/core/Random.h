#pragma once
// The global random source shared by the whole game. Not seeded by the game
// itself (every run differs) unless a seed is given, as tests, bots and the
// --seed flag do, so that a run can be replayed exactly.
#include <cstdint>

namespace eng::Random {

void Seed(uint64_t seed);
// Seeds from the operating system's entropy; called once at start-up.
void SeedFromEntropy();
// An int drawn uniformly from a, a + 1, ..., b - 1 (b excluded); a when b <= a.
int Range(int a, int b);
// A float drawn uniformly from [a, b], both ends included.
float Range(float a, float b);
// Makes `count` draws of Range(a, b) and drops them: the same sequence
// afterwards as the calls would leave, for a rule that draws and ignores.
void Discard(int count, int a, int b);
// A float drawn uniformly from [0, 1], both ends included.
float Value();
// Raw 32 random bits.
uint32_t Next();
// Number of draws since the last seed (for replay checks).
uint64_t DrawCount();
// The generator's whole state, without drawing (for the determinism hash).
uint64_t State();

// While one lives, draws come from a sequence of its own seed and the
// game's sequence is left where it was: for work done once and cached (a
// menu picture), whose draws would otherwise make a second run of one seed
// in the same process differ from the first.
class Aside {
public:
    explicit Aside(uint64_t seed);
    ~Aside();
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

private:
    uint64_t state_, inc_, draws_;
};

}  // namespace eng::Random
