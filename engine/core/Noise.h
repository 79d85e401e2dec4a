#pragma once
// 2D Perlin gradient noise. Lattice gradients come from hashing the integer
// lattice coordinates, so the field never repeats within the int range (no
// 256-entry permutation table that tiles). Output is nominally 0..1 (clamped),
// centred on 0.5 and spread like a normalised gradient noise.
namespace eng {

// One octave: 0.5 on every lattice point.
float PerlinNoise(float x, float y);

// Two octaves for terrain: the fine one at the given frequency and broad
// swells at an eighth of it, weighted more, spread like one octave. The swells
// leave wide even stretches of land, and give channels sampled every few
// lattice units patches of a few alike cells.
float TerrainNoise(float x, float y);

}  // namespace eng
