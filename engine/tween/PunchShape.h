#pragma once
// The swing of a punch over its normalised time: 0 at both ends, a first
// swing out to 1, then alternating swings that die away toward the end.

namespace eng {

// p in [0, 1]. vibrato: the number of swings (0 and 1 both give a single
// swell); elasticity in [0, 1] scales the swings back past the start.
float PunchShape(float p, int vibrato, float elasticity);

}  // namespace eng
