// The game as a player sees it: the real executable opens its window on the
// test display, plays the first level with the autopilot and saves the
// frame drawn at a given time. The picture must show the sky, the ground and
// the snake, and the same seed must give the same picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "tests/support/TempDir.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top-down
    bool Near(int x, int y, int r, int g, int b, int tolerance) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
    template <class F> int CountIn(int x0, int y0, int x1, int y1, F&& f) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                if (f(p[0], p[1], p[2])) ++n;
            }
        return n;
    }
};

Picture Load(const std::filesystem::path& file) {
    Picture pic;
    int n = 0;
    stbi_uc* data = stbi_load(file.string().c_str(), &pic.width, &pic.height, &n, 4);
    if (!data) return pic;
    pic.rgba.assign(data, data + size_t(pic.width) * size_t(pic.height) * 4);
    stbi_image_free(data);
    return pic;
}

class WindowCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            if (std::getenv("TW_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY; scripts/test runs the tests under xvfb-run";
            GTEST_SKIP() << "no DISPLAY to open the game's window on; run under xvfb-run (scripts/test does)";
        }
        // A look whose colours nothing else in the world has, so the snake
        // can be found in the picture, and the help pages already read.
        std::ofstream(dir.Path() / "prefs.json") << R"({"SnakeLook": "Coral", "storeCoral": 1, "tutorialSkipped": 1})";
    }

    Picture Capture(const std::string& name, const std::string& size, int seed = 11) {
        const std::filesystem::path file = dir.Path() / name;
        // Leak checks are off for the game here: Mesa's unloaded modules
        // cannot be told apart from ours (see the renderer's tests).
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(TW_TARROWIN) + " --level 1 --autopilot --seed " +
                                    std::to_string(seed) + " --windowed " + size + " --at 12 --screenshot " +
                                    file.string() + " --data-dir " + dir.Path().string() + " --quiet";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return Load(file);
    }

    tw_test::TempDir dir;
};

// Level 1's sky, #a4d8f2 (its look in data/world/palettes.json), which its fog fades into.
bool Sky(int r, int g, int b) { return std::abs(r - 164) < 12 && std::abs(g - 216) < 12 && std::abs(b - 242) < 12; }
// The Coral look's reds and pinks, lit or in shade.
bool Coral(int r, int g, int b) { return r > 150 && r > g + 45 && r > b + 35; }

TEST_F(WindowCapture, ALevelFrameShowsSkyGroundAndSnakeAndTheSameSeedGivesTheSamePicture) {
    const Picture a = Capture("a.png", "480x320");
    ASSERT_EQ(a.width, 480);
    ASSERT_EQ(a.height, 320);
    const int all = a.width * a.height;
    // Far away the fog has turned the world into the sky's colour.
    EXPECT_GT(a.CountIn(0, 0, a.width, a.height / 8, Sky), a.width / 4);
    // Most of the picture is the world itself, not sky and not one flat colour.
    EXPECT_LT(a.CountIn(0, 0, a.width, a.height, Sky), all / 3);
    EXPECT_FALSE(a.Near(a.width / 4, a.height * 3 / 4, 0, 0, 0, 8));
    // The camera follows the head: the snake is near the middle.
    EXPECT_GT(a.CountIn(a.width * 3 / 8, a.height * 3 / 8, a.width * 5 / 8, a.height * 5 / 8, Coral), 40);

    const Picture again = Capture("again.png", "480x320");
    EXPECT_TRUE(a.rgba == again.rgba) << "the same seed drew a different picture";
    const Picture other = Capture("other.png", "480x320", 12);
    EXPECT_FALSE(a.rgba == other.rgba) << "another seed drew the same world";
}

TEST_F(WindowCapture, APortraitWindowDrawsTheSameWorldUpright) {
    const Picture p = Capture("portrait.png", "240x400");
    ASSERT_EQ(p.width, 240);
    ASSERT_EQ(p.height, 400);
    EXPECT_GT(p.CountIn(0, 0, p.width, p.height / 8, Sky), p.width / 4);
    EXPECT_GT(p.CountIn(p.width / 4, p.height * 3 / 8, p.width * 3 / 4, p.height * 5 / 8, Coral), 30);
}

}  // namespace
