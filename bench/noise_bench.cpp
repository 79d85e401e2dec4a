// Our hashed-lattice noise against stb_perlin's table noise (at z = 0) as the
// reference cost; a chunk takes about 3000 samples.
#include <benchmark/benchmark.h>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

#include <vector>

#include "engine/core/Noise.h"

namespace {

// The sample points of a 64 x 64 terrain patch far from the origin, one
// lattice row after another, like the chunk builder takes them.
struct Point {
    float x, y;
};
const std::vector<Point>& SamplePoints() {
    static const std::vector<Point> points = [] {
        std::vector<Point> v;
        for (int Y = 149000; Y < 149064; ++Y)
            for (int X = 150000; X < 150064; ++X)
                v.push_back({0.25f * (static_cast<float>(X) + 0.1f), 0.25f * (static_cast<float>(Y) + 0.1f)});
        return v;
    }();
    return points;
}
constexpr size_t kPointMask = 64 * 64 - 1;

void BM_PerlinSample(benchmark::State& state) {
    const std::vector<Point>& points = SamplePoints();
    size_t i = 0;
    for (auto _ : state) {
        const Point& p = points[i++ & kPointMask];
        benchmark::DoNotOptimize(eng::PerlinNoise(p.x, p.y));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PerlinSample);

void BM_StbPerlinSample(benchmark::State& state) {
    const std::vector<Point>& points = SamplePoints();
    size_t i = 0;
    for (auto _ : state) {
        const Point& p = points[i++ & kPointMask];
        benchmark::DoNotOptimize(stb_perlin_noise3(p.x, p.y, 0.0f, 0, 0, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StbPerlinSample);

}  // namespace
