/*
 * Checks how the map turns grid positions into text keys and world offsets, and how it remembers
 * taken pickups by cell.
 */
#include <gtest/gtest.h>

#include "game/world/MapGenerator.h"

using tarrowin::MapGenerator;

TEST(Grid, ChunkKeys) {
    struct Case { int x, y; const char* key; };
    // The plus sign keeps (12, 345) and (123, 45) apart.
    const Case cases[] = {{0, 0, "0+0"},       {-1, 2, "-1+2"},   {3, -2, "3+-2"},
                          {12, 345, "12+345"}, {123, 45, "123+45"}, {-2147483647 - 1, 7, "-2147483648+7"}};
    for (const Case& c : cases) EXPECT_EQ(MapGenerator::ChunkKey(c.x, c.y), c.key);
}

TEST(Grid, RealOffsetAndTakenPickups) {
    MapGenerator map;  // the grid members work without a scene
    map.currentLocation = {2, -1};
    EXPECT_EQ(map.GetRealOffset(), eng::Vec3(30, 0, -15));
    map.AddTakenPickup({-1, 1.3f, 14});
    ASSERT_EQ(map.pickupsTaken.size(), 1u);
    // The current chunk's offset is added to the local position: 30 - 1 = 29 and -15 + 14 = -1.
    // Height is not in the key.
    EXPECT_EQ(*map.pickupsTaken.begin(), "29+-1");
    EXPECT_TRUE(map.PickupTakenHere({29, 0, -1}));
    EXPECT_FALSE(map.PickupTakenHere({30, 0, -1}));
    map.AddTakenPickup({-1, 5, 14});  // the same cell again
    EXPECT_EQ(map.pickupsTaken.size(), 1u);

    MapGenerator origin;
    origin.AddTakenPickup({0, 2, 0});
    EXPECT_TRUE(origin.pickupsTaken.count("0+0"));
}
