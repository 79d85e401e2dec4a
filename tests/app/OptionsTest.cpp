#include <gtest/gtest.h>

#include "app/Options.h"

using tarrowin::app::ParseOptions;

TEST(Options, ParsesTheHeadlessLoopFlags) {
    auto r = ParseOptions({"--headless", "--frames", "90", "--frame-dt", "0.02", "--seed", "12345678901",
                           "--data-dir", "/tmp/x", "--level", "3"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 90);
    EXPECT_FLOAT_EQ(r.options.frameDt, 0.02f);
    ASSERT_TRUE(r.options.seed.has_value());
    EXPECT_EQ(*r.options.seed, 12345678901ull);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(r.options.level, 3);
}

TEST(Options, DefaultsAndHelp) {
    auto r = ParseOptions({});
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_FLOAT_EQ(r.options.frameDt, 1.0f / 60.0f);
    EXPECT_FALSE(r.options.seed.has_value());
    EXPECT_TRUE(ParseOptions({"--help"}).options.help);
}

TEST(Options, BadInputIsRefusedWithAReason) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "10x"}, {"--frame-dt", "0"}, {"--frame-dt", "nan"},
        {"--frame-dt", "2"}, {"--seed", "-4"}, {"--level", "9"}, {"--level", "0"}, {"--data-dir", ""},
        {"--fly"},
    };
    for (const auto& args : bad) {
        auto r = ParseOptions(args);
        EXPECT_NE(r.error, "") << args[0] << (args.size() > 1 ? " " + args[1] : "");
    }
}
