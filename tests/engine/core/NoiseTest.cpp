#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Noise.h"

namespace {

// The terrain samples the noise at 0.25 * (X + 0.1) for integer lattice
// points X, Y; these are exactly those points.
float LatticeSample(int X, int Y) {
    float px = 0.25f * (static_cast<float>(X) + 0.1f);
    float py = 0.25f * (static_cast<float>(Y) + 0.1f);
    return eng::PerlinNoise(px, py);
}

std::vector<float> SortedArea(int x0, int y0, int width, int height) {
    std::vector<float> v;
    v.reserve(static_cast<size_t>(width) * height);
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) v.push_back(LatticeSample(x0 + i, y0 + j));
    std::sort(v.begin(), v.end());
    return v;
}

double ShareAbove(const std::vector<float>& v, float threshold) {
    return static_cast<double>(std::count_if(v.begin(), v.end(), [&](float s) { return s > threshold; })) /
           static_cast<double>(v.size());
}

}  // namespace

TEST(PerlinNoise, IsDeterministicAndStaysInRangeForAnyInput) {
    const float odd[] = {0.0f,
                         -0.0f,
                         1e-30f,
                         -7.5f,
                         123456.789f,
                         -2.0e5f,
                         3.0e9f,
                         -1.0e30f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float x : odd)
        for (float y : odd) {
            float v = eng::PerlinNoise(x, y);
            EXPECT_GE(v, 0.0f) << x << ", " << y;
            EXPECT_LE(v, 1.0f) << x << ", " << y;
        }

    std::vector<float> first;
    for (int i = 0; i < 2000; ++i) first.push_back(eng::PerlinNoise(i * 0.37f - 300.0f, i * -0.91f + 40000.0f));
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(first[i], eng::PerlinNoise(i * 0.37f - 300.0f, i * -0.91f + 40000.0f)) << i;
}

// The elevation bands of the chunk templates (water <= 0.5, raised ground
// > 0.65, pickups in 0.7..1) assume this spread wherever the world is.
TEST(PerlinNoise, LatticeSamplesSpreadAcrossTheTerrainBands) {
    struct Area {
        int x, y;
    };
    const Area areas[] = {{150000, 150000}, {0, 0}, {-320, -320}, {-150000, 149000}, {-2000000, -2000000}};
    for (const Area& a : areas) {
        std::vector<float> v = SortedArea(a.x, a.y, 320, 320);
        SCOPED_TRACE(testing::Message() << "area at " << a.x << ", " << a.y);
        EXPECT_LT(v[v.size() * 5 / 100], 0.3f);
        EXPECT_GT(v[v.size() * 95 / 100], 0.7f);
        EXPECT_NEAR(ShareAbove(v, 0.5f), 0.5, 0.03);
        EXPECT_GT(ShareAbove(v, 0.65f), 0.12);
        EXPECT_LT(ShareAbove(v, 0.65f), 0.3);
        EXPECT_GT(ShareAbove(v, 0.7f), 0.06);
        EXPECT_GT(ShareAbove(v, 0.85f), 0.001);
        double clamped = static_cast<double>(std::count(v.begin(), v.end(), 0.0f) + std::count(v.begin(), v.end(), 1.0f)) /
                         static_cast<double>(v.size());
        EXPECT_LT(clamped, 0.01);
    }
}

// A floor that truncates toward zero, or a fraction taken after a lossy step,
// shows up as a jump across a lattice line or a non-zero value on one.
TEST(PerlinNoise, IsContinuousAcrossLatticeLinesAndNeutralOnThem) {
    const float lines[] = {0.0f, 1.0f, -1.0f, -2.0f, 17.0f, -255.0f, 256.0f, -65536.0f, 37508.0f, -150000.0f};
    for (float cx : lines)
        for (float cy : lines) {
            SCOPED_TRACE(testing::Message() << "lattice point " << cx << ", " << cy);
            EXPECT_FLOAT_EQ(eng::PerlinNoise(cx, cy), 0.5f);
            // The smallest step that is still exact at the largest magnitude here.
            const float step = 1.0f / 64.0f;
            for (float along = -0.5f; along <= 0.5f; along += 0.125f) {
                float across0 = eng::PerlinNoise(cx - step, cy + along);
                float across1 = eng::PerlinNoise(cx + step, cy + along);
                EXPECT_LT(std::fabs(across1 - across0), 0.06f) << "across x at " << along;
                float up0 = eng::PerlinNoise(cx + along, cy - step);
                float up1 = eng::PerlinNoise(cx + along, cy + step);
                EXPECT_LT(std::fabs(up1 - up0), 0.06f) << "across y at " << along;
            }
        }

    // Small steps anywhere give small changes.
    float worst = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        float x = -50.0f + i * 0.00531f;
        float y = 20.0f - i * 0.00377f;
        worst = std::max(worst, std::fabs(eng::PerlinNoise(x + 0.001f, y) - eng::PerlinNoise(x, y)));
        worst = std::max(worst, std::fabs(eng::PerlinNoise(x, y + 0.001f) - eng::PerlinNoise(x, y)));
    }
    EXPECT_LT(worst, 0.004f);
    EXPECT_GT(worst, 0.0f);
}

// A 256-entry permutation table tiles the world every 256 units; hashed
// lattice coordinates must not repeat at any power-of-two shift.
TEST(PerlinNoise, DoesNotRepeatAtPowerOfTwoShifts) {
    for (int k = 0; k <= 20; ++k) {
        const float shift = static_cast<float>(1 << k);
        double diffX = 0, diffY = 0;
        int samples = 0;
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j) {
                // Eighths stay exact after adding shifts up to 2^20.
                float x = -20.0f + i * 1.375f;
                float y = -20.0f + j * 1.625f;
                float base = eng::PerlinNoise(x, y);
                diffX += std::fabs(eng::PerlinNoise(x + shift, y) - base);
                diffY += std::fabs(eng::PerlinNoise(x, y + shift) - base);
                ++samples;
            }
        // Unrelated values differ by about 0.17 on average; a repeat gives 0.
        EXPECT_GT(diffX / samples, 0.08) << "shift 2^" << k << " along x";
        EXPECT_GT(diffY / samples, 0.08) << "shift 2^" << k << " along y";
    }
}

// The terrain's two octaves spread like one, so the bands tuned to a 0..1
// field still meet it, and samples a few lattice units apart (how the object
// channels step from cell to cell) are alike, where one octave leaves them
// unrelated; that likeness gives big footprints room.
TEST(TerrainNoise, SpreadsLikeOneOctaveAndIsAlikeAFewUnitsApart) {
    struct Stats {
        double mean = 0, spread = 0, likeness = 0;
    };
    auto measure = [](float (*noise)(float, float)) {
        double sum = 0, sumSq = 0, cov = 0;
        const int n = 200;
        std::vector<double> a, b;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float x = 1000.3f + 2.5f * i, y = -700.6f + 2.5f * j;
                a.push_back(noise(x, y));
                b.push_back(noise(x + 2.5f, y));
            }
        for (double v : a) {
            sum += v;
            sumSq += v * v;
        }
        Stats s;
        s.mean = sum / a.size();
        s.spread = std::sqrt(sumSq / a.size() - s.mean * s.mean);
        for (size_t k = 0; k < a.size(); ++k) cov += (a[k] - s.mean) * (b[k] - s.mean);
        s.likeness = cov / a.size() / (s.spread * s.spread);
        return s;
    };
    const Stats one = measure(eng::PerlinNoise), terrain = measure(eng::TerrainNoise);
    EXPECT_NEAR(terrain.mean, 0.5, 0.03);
    EXPECT_NEAR(terrain.spread, one.spread, one.spread * 0.2);
    EXPECT_LT(std::fabs(one.likeness), 0.1);
    EXPECT_GT(terrain.likeness, 0.5);
    EXPECT_FLOAT_EQ(eng::TerrainNoise(std::nanf(""), 3), 0.5f);
    EXPECT_GE(eng::TerrainNoise(3e9f, -3e9f), 0.0f);
}
