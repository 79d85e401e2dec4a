/*
 * Runs the world tool in-process and checks its text map, JSON, statistics and picture, and the
 * input it turns down. Tool gathers the exit code and both streams of one run. A fixed offset
 * makes two runs describe the same world, which lets the JSON test feed the pickups of a first run
 * back as taken and compare the results cell by cell.
 */
#include <gtest/gtest.h>

#include "game/world/BlockType.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/WorldTool.h"
#include "tests/support/TempDir.h"

using tarrowin::app::RunWorldTool;

namespace {
struct ToolRun {
    int rc;
    std::string out, err;
};
ToolRun Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int rc = RunWorldTool(args, out, err, false);
    return {rc, out.str(), err.str()};
}
}  // namespace

TEST(WorldTool, TextMapIsFifteenByFifteenWithALegend) {
    ToolRun r = Tool({"--offset", "10000", "--chunk", "2,-1"});
    ASSERT_EQ(r.rc, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "chunk 2,-1");
    for (int row = 0; row < 15; ++row) {
        ASSERT_TRUE(std::getline(lines, line));
        // Two characters a cell: 15 cells make 30.
        EXPECT_EQ(line.size(), 30u) << line;
    }
    EXPECT_NE(r.out.find("legend:"), std::string::npos);
}

TEST(WorldTool, JsonMatchesTheTextMapAndTakenPickupsStayEmpty) {
    ToolRun r = Tool({"--offset", "777", "--chunk", "0,0", "--json"});
    ASSERT_EQ(r.rc, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    // The cells are one flat list of 15 x 15 = 225, while the map is nested, 15 lists indexed by x
    // and then by y.
    ASSERT_EQ(j["cells"].size(), 225u);
    ASSERT_EQ(j["_map"].size(), 15u);
    for (const char* key : {"x", "y", "block", "elevation", "rotationAngle", "tree", "grass", "pickup", "enemy", "obstacle"})
        EXPECT_TRUE(j["cells"][0].contains(key)) << key;
    // Take every pickup of the chunk: the cells come back claimed and empty.
    std::string taken;
    // Pickups are joined in the form --taken reads, x,y pairs split by semicolons: cells 3,4 and
    // 7,2 would give "3,4;7,2".
    int pickups = 0;
    for (const auto& c : j["cells"])
        if (c["pickup"].get<bool>()) {
            // Appended piece by piece: g++ 12 at -O2 reports a false -Wrestrict
            // inside the standard library's operator+(const char*, string&&).
            if (!taken.empty()) taken += ';';
            taken += std::to_string(c["x"].get<int>()) + "," + std::to_string(c["y"].get<int>());
            ++pickups;
        }
    // With no pickup in the chunk the loop below would skip all its cells and pass without
    // checking anything.
    ASSERT_GT(pickups, 0) << "offset 777 should give chunk 0,0 a pickup";
    ToolRun again = Tool({"--offset", "777", "--chunk", "0,0", "--json", "--taken", taken});
    auto k = nlohmann::json::parse(again.out);
    // Both runs list the cells in the same order, so index i is the same cell in j and k. Only
    // cells that held a pickup in the first run are looked at.
    for (size_t i = 0; i < 225; ++i) {
        if (!j["cells"][i]["pickup"].get<bool>()) continue;
        EXPECT_FALSE(k["cells"][i]["pickup"].get<bool>());
        EXPECT_EQ(k["cells"][i]["obstacle"].get<int>(), -1);
        int x = j["cells"][i]["x"], y = j["cells"][i]["y"];
        EXPECT_EQ(k["_map"][x][y].get<int>(), -1) << "the taken cell stays claimed";
    }
}

TEST(WorldTool, StatsAndPicture) {
    ToolRun s = Tool({"--offset", "10000", "--template", "Classic", "--stats", "--chunks", "20"});
    ASSERT_EQ(s.rc, 0) << s.err;
    for (int i = 0; i < tarrowin::kBlockTypeCount; ++i) {
        // The space after the name keeps one block name from matching as the beginning of a longer
        // one.
        const std::string row = "  " + std::string(tarrowin::BlockTypeName(static_cast<tarrowin::BlockType>(i))) + " ";
        EXPECT_NE(s.out.find(row), std::string::npos) << row;
    }
    EXPECT_NE(s.out.find("water share"), std::string::npos);
    ToolRun all = Tool({"--stats", "--chunks", "4"});
    ASSERT_EQ(all.rc, 0) << all.err;
    EXPECT_NE(all.out.find("template Classic"), std::string::npos);
    EXPECT_NE(all.out.find("template Marsh"), std::string::npos) << "every template without --template";
    tw_test::TempDir dir;
    std::string png = dir.File("area.png");
    ToolRun p = Tool({"--png", png, "--area", "0,0,1,0"});
    ASSERT_EQ(p.rc, 0) << p.err;
    std::ifstream f(png, std::ios::binary);
    std::string head(8, '\0');
    f.read(head.data(), 8);
    // A PNG file opens with an eight-byte signature whose second to fourth bytes are these
    // letters.
    EXPECT_EQ(head.substr(1, 3), "PNG");
    // The area's corners are both included, so 0,0 to 1,0 is two chunks by one. That is 30 x 15
    // cells, and at 6 pixels a cell 180 x 90.
    EXPECT_NE(p.out.find("180 x 90"), std::string::npos) << p.out;
}

TEST(WorldTool, BadInputIsRefused) {
    // Some entries lack a number, are no number, or have their corners in the wrong order. The
    // area up to 65535,65535 holds 65536 x 65536 = 2^32 chunks, which is 0 in 32 bits, so a limit
    // checked after such a wrap would let it through. Chunk 2147483647 leaves the int range once
    // it is multiplied by 15 cells.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--chunk", "1"}, {"--offset", "x"}, {"--taken", "1,2;3"}, {"--area", "2,0,1,0"},
          // Corners whose chunk count wraps past the limit in 32 bits; cells beyond int range.
          {"--area", "0,0,65535,65535"}, {"--area", "-2147483648,0,2147483647,0"},
          {"--chunk", "2147483647,0"}, {"--offset", "2147483647"},
          {"--template", "Nowhere"}, {"--fly"}}) {
        ToolRun r = Tool(args);
        EXPECT_EQ(r.rc, 2) << args[0];
        EXPECT_FALSE(r.err.empty());
    }
}
