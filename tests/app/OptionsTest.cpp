/*
 * Feeds argument lists to ParseOptions and checks the result, which carries both an error text and
 * the options read. An empty error means the list was accepted, so the tests settle that before
 * they look at the fields. Every call starts again from the defaults: reusing `r` for a second
 * list keeps nothing of the first. The early tests cover accepted lists and defaults, the last one
 * lists that must be refused, among them values just past limits accepted earlier.
 */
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
    // The seed needs 64 bits: 12345678901 is above 4294967295 and would be cut short in a 32-bit
    // field.
    EXPECT_EQ(*r.options.seed, 12345678901ull);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(r.options.level, 3);
    EXPECT_FALSE(r.options.allLevels);

    auto all = ParseOptions({"--headless", "--level", "all", "--state-hash"});
    ASSERT_EQ(all.error, "");
    EXPECT_TRUE(all.options.allLevels);
    // "all" still leaves a usable level number, the first one, rather than the 0 that stands for
    // the menu.
    EXPECT_EQ(all.options.level, 1);
    EXPECT_TRUE(all.options.stateHash);
    EXPECT_NE(ParseOptions({"--level", "all"}).error, "") << "every level in turn is for headless runs";
}

TEST(Options, ParsesTheWindowFlags) {
    // The upper-case ".PNG" is deliberate: the ending is accepted in either case, while "shot.jpg"
    // is refused in the last test.
    auto r = ParseOptions(
        {"--windowed", "1280x720", "--screenshot", "out/menu.PNG", "--at", "2.5", "--profile", "--shade-per-pixel",
         "--diagnostics"});
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(ParseOptions({"--windowed", "1280x720"}).options.diagnostics) << "diagnostic aids only when asked for";
    EXPECT_TRUE(ParseOptions({"--diagnostics"}).options.diagnostics);
    EXPECT_TRUE(r.options.shadePerPixel);
    EXPECT_EQ(r.options.windowWidth, 1280);
    EXPECT_EQ(r.options.windowHeight, 720);
    EXPECT_FALSE(r.options.fullscreen);
    EXPECT_EQ(r.options.screenshot, "out/menu.PNG");
    EXPECT_FLOAT_EQ(r.options.screenshotAt, 2.5f);
    EXPECT_TRUE(r.options.profile);
    EXPECT_TRUE(r.options.diagnostics);

    // Zero is a valid time for --at, and --frames is accepted without --headless.
    r = ParseOptions({"--fullscreen", "--screenshot", "a.png", "--at", "0", "--frames", "30"});
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.options.shadePerPixel);
    EXPECT_TRUE(r.options.fullscreen);
    // A width of 0 means no size was given, as in the defaults.
    EXPECT_EQ(r.options.windowWidth, 0);
    EXPECT_FLOAT_EQ(r.options.screenshotAt, 0.0f);
    EXPECT_EQ(r.options.frames, 30);

    // The limits themselves are sizes a window may have.
    r = ParseOptions({"--windowed", "64x8192"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.windowWidth, 64);
    EXPECT_EQ(r.options.windowHeight, 8192);
}

TEST(Options, DefaultsAndHelp) {
    auto r = ParseOptions({});
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.options.headless);
    // 600 frames of 1/60 second make a ten-second run.
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_FLOAT_EQ(r.options.frameDt, 1.0f / 60.0f);
    // An unset seed stays distinct from any number given, 0 included.
    EXPECT_FALSE(r.options.seed.has_value());
    EXPECT_EQ(r.options.windowWidth, 0);
    EXPECT_EQ(r.options.windowHeight, 0);
    EXPECT_FALSE(r.options.fullscreen);
    EXPECT_EQ(r.options.screenshot, "");
    // The time has a default even with no screenshot asked for, yet giving --at alone is an error.
    EXPECT_FLOAT_EQ(r.options.screenshotAt, 8.0f);
    EXPECT_FALSE(r.options.profile);
    EXPECT_FALSE(r.options.diagnostics);
    EXPECT_TRUE(ParseOptions({"--help"}).options.help);

    const std::string help = tarrowin::app::HelpText();
    // find returns npos when the text is absent, so these checks hold only if the help has the
    // exact wording, placeholders included.
    EXPECT_NE(help.find("needs a display"), std::string::npos);
    for (const char* option : {"--windowed WxH", "--fullscreen", "--screenshot FILE", "--at SECONDS", "--profile"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(Options, TheLocalGamesServiceProfileAndItsFailingSignIn) {
    // The name is one argument, so its space is kept; a line break or 33 characters would be
    // refused.
    auto r = ParseOptions({"--player", "Rival 2", "--sign-in-fails"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.player, "Rival 2");
    EXPECT_TRUE(r.options.signInFails);
    r = ParseOptions({});
    EXPECT_EQ(r.options.player, "Local Player");
    EXPECT_FALSE(r.options.signInFails);
}

TEST(Options, TheDailyRunPicksItsOwnLevel) {
    auto r = ParseOptions({"--headless", "--daily", "2026-12-25", "--autopilot", "--report", "json"});
    ASSERT_EQ(r.error, "");
    ASSERT_TRUE(r.options.daily.has_value());
    EXPECT_EQ(tarrowin::daily::DateText(*r.options.daily), "2026-12-25");
    // LevelIndex counts from 0 and the level option from 1: this date gives level 4 in the process
    // test, so index 3.
    EXPECT_EQ(r.options.level, tarrowin::daily::LevelIndex(*r.options.daily) + 1);
}

TEST(Options, BadInputIsRefusedWithAReason) {
    // Each inner list is a whole command line. 63 and 8193 lie one outside the window limits, and
    // 1e-60 is too small for a float and would become 0, while 1e-30 fits one and is still
    // refused.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "10x"}, {"--frame-dt", "0"}, {"--frame-dt", "nan"},
        {"--frame-dt", "2"}, {"--frame-dt", "1e-30"}, {"--frame-dt", "1e-60"}, {"--frame-dt", "0.02s"}, {"--frame-dt", ""},
        {"--frames", "2147483647"}, {"--seed", "-4"}, {"--level", "9"}, {"--level", "0"}, {"--data-dir", ""},
        {"--fly"},
        {"--windowed"}, {"--windowed", "1280"}, {"--windowed", "1280x"}, {"--windowed", "x720"},
        {"--windowed", "63x720"}, {"--windowed", "1280x8193"}, {"--windowed", "-1280x720"},
        {"--windowed", "1280x720x2"}, {"--windowed", "1280 x 720"},
        {"--screenshot"}, {"--screenshot", ""}, {"--screenshot", "shot.jpg"}, {"--screenshot", ".png"},
        {"--screenshot", "a.png", "--at", "-1"}, {"--screenshot", "a.png", "--at", "soon"},
        {"--screenshot", "a.png", "--at", "inf"}, {"--screenshot", "a.png", "--at"},
        {"--at", "3"},
        {"--windowed", "800x600", "--fullscreen"},
        {"--headless", "--screenshot", "a.png"},
        {"--player"}, {"--player", ""}, {"--player", "a\nb"}, {"--player", std::string(33, 'p')},
        {"--daily"}, {"--daily", "2026-02-30"}, {"--daily", "25-12-2026"}, {"--daily", "today"},
        {"--daily", "2026-12-25", "--level", "2"},
    };
    for (const auto& args : bad) {
        auto r = ParseOptions(args);
        std::string line;
        // Joins the arguments so that a failure shows which list was let through.
        for (const std::string& a : args) line += a + " ";
        // Only the presence of a reason is checked, so messages can be reworded freely.
        EXPECT_NE(r.error, "") << line;
    }
}
