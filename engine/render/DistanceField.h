#pragma once
// Signed distance fields for the font atlas: the exact Euclidean distance
// transform (two separable passes over a lower envelope of parabolas) of a
// supersampled coverage picture, read at the centres of the coarse pixels.
// Faster than measuring to every outline segment, and right for glyphs made
// of overlapping parts, whose inner edges are not outline.
#include <cstdint>
#include <vector>

namespace eng::sdf {

// Buffers reused from one picture to the next.
struct Scratch {
    std::vector<float> nearIn, nearOut;  // squared column distances per coarse row
    std::vector<int> lastIn, lastOut;
    std::vector<int> hull;
    std::vector<float> bounds;
    std::vector<float> rowIn, rowOut;
};

// `coverage` holds `width` x `height` bytes (rows in either order; the
// output keeps it), both multiples of the odd `factor`. A byte of 128 or
// more is inside. Writes (width / factor) x (height / factor) distances in
// coarse pixels, positive inside, into `out`.
void FromCoverage(const uint8_t* coverage, int width, int height, int factor, float* out, Scratch& scratch);

}  // namespace eng::sdf
