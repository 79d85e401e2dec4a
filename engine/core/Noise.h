#pragma once
// 2D Perlin gradient noise. Lattice gradients come from hashing the integer
// lattice coordinates, so the field never repeats within the int range (no
// 256-entry permutation table that tiles). Output is nominally 0..1 (clamped),
// centred on 0.5 and spread like a normalised gradient noise.
namespace eng {

float PerlinNoise(float x, float y);

}  // namespace eng
