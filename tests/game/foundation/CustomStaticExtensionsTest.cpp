/*
 * Pins down the exact results of small static helpers: range checks, splitting a vector, keeping
 * the lower or higher value, weighted picks and time texts. Most tests run a table of cases
 * through one helper, with the edge cases (NaN, reversed range, empty list, negative time) among
 * the rows. The weighted pick also fixes how many random draws a call uses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "game/foundation/CustomStaticExtensions.h"

using tarrowin::CustomStaticExtensions;
using eng::Vec2;
using eng::Vec4;

TEST(CustomStaticExtensions, InRangeIncludesBothEnds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float v; Vec2 r; bool in; };
    const Case cases[] = {
        {0.7f, {0.7f, 1}, true}, {1, {0.7f, 1}, true}, {0.69f, {0.7f, 1}, false},
        {0.8f, {1, 0.7f}, false},  // x > y holds nothing
        {nan, {0, 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CustomStaticExtensions::InRange(c.v, c.r), c.in) << c.v;
}

TEST(CustomStaticExtensions, PartPicksTheFirstHalfWhenSecondPartIsTrue) {
    Vec4 v(0, 0.3f, 0.7f, 1);
    EXPECT_EQ(CustomStaticExtensions::Part(v, false), Vec2(0.7f, 1));
    EXPECT_EQ(CustomStaticExtensions::Part(v, true), Vec2(0, 0.3f));
}

// The second value is taken only when a comparison says it is lower or higher. Comparisons with
// NaN are false, so a NaN second value is ignored and a NaN first value stays. The last check uses
// isnan because NaN never equals itself.
TEST(CustomStaticExtensions, AssignIfLowerAndHigher) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(CustomStaticExtensions::AssignIfLower(2, 3), 2);
    EXPECT_EQ(CustomStaticExtensions::AssignIfLower(3, 2), 2);
    EXPECT_EQ(CustomStaticExtensions::AssignIfHigher(2, 3), 3);
    EXPECT_EQ(CustomStaticExtensions::AssignIfHigher(3, 2), 3);
    EXPECT_EQ(CustomStaticExtensions::AssignIfLower(1, nan), 1);
    EXPECT_EQ(CustomStaticExtensions::AssignIfHigher(1, nan), 1);
    EXPECT_TRUE(std::isnan(CustomStaticExtensions::AssignIfLower(nan, 1)));
}

TEST(CustomStaticExtensions, WeightedRandomShares) {
    eng::Random::Seed(11);
    struct Case { std::vector<int32_t> w; std::vector<double> share; };
    // The shares fit one draw from 0 up to and including the sum, which gives the first entry one
    // extra chance. For {1, 1} the draws are 0, 1 and 2: the first entry takes 0 and 1, the second
    // only 2.
    const Case cases[] = {
        {{1, 1}, {2.0 / 3, 1.0 / 3}},
        {{0, 5}, {1.0 / 6, 5.0 / 6}},  // a first weight of 0 still wins the draw 0
        {{7}, {1.0}},
        {{2, 0, 1}, {3.0 / 4, 0, 1.0 / 4}},
    };
    // With 60000 picks the spread of a share is about 0.002, so the tolerance of 0.01 is wide
    // enough for chance and still tells these shares apart.
    const int n = 60000;
    for (const Case& c : cases) {
        std::vector<int> counts(c.w.size(), 0);
        for (int i = 0; i < n; ++i) counts[CustomStaticExtensions::WeightedRandom(c.w)]++;
        for (size_t i = 0; i < counts.size(); ++i)
            EXPECT_NEAR(counts[i] / double(n), c.share[i], 0.01) << "weights[" << i << "]";
    }
    // An empty list also returns 0, which is no valid index there, so callers must check for it
    // themselves.
    EXPECT_EQ(CustomStaticExtensions::WeightedRandom({}), 0);
    uint64_t before = eng::Random::DrawCount();
    CustomStaticExtensions::WeightedRandom({7});
    EXPECT_EQ(eng::Random::DrawCount(), before + 1) << "one draw per call, even for one entry";
}

TEST(CustomStaticExtensions, TimeTexts) {
    struct Case { float v; const char* shortText; const char* fullText; const char* longText; };
    // Times are cut off, not rounded: 59.99 shows as 00:59. Minutes run past 59 without hours, so
    // 6000 seconds are 100:00, and negative times count as 0. The long text is whole milliseconds
    // and is cut separately, so 1.3f gives 29 hundredths but 1300 milliseconds.
    const Case cases[] = {
        {0, "00:00", "00:00:00", "0"},
        {59.99f, "00:59", "00:59:99", "59990"},
        {61.5f, "01:01", "01:01:50", "61500"},
        {-3, "00:00", "00:00:00", "0"},
        {6000, "100:00", "100:00:00", "6000000"},
        {61.25f, "01:01", "01:01:25", "61250"},
        {0.5f, "00:00", "00:00:50", "500"},
        {1.3f, "00:01", "00:01:29", "1300"},  // 1.3f is just below 1.3
        {12.3456f, "00:12", "00:12:34", "12345"},
        {0.0009f, "00:00", "00:00:00", "0"},
        {90, "01:30", "01:30:00", "90000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CustomStaticExtensions::FormatTime(c.v), c.shortText) << c.v;
        EXPECT_EQ(CustomStaticExtensions::FormatTimeFull(c.v), c.fullText) << c.v;
        EXPECT_EQ(CustomStaticExtensions::FormatTimeLong(c.v), c.longText) << c.v;
    }
}
