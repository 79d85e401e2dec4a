// The menu's texts: the credits as the file gives them, within bounds, and
// the built-in ones when the file gives none, each fault named in the log.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Resources.h"
#include "game/scenes/MenuTexts.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {

// A file of `lines` lines, and the credits of its first `kept`.
std::pair<std::string, std::string> Many(int lines, int kept) {
    std::string file = "{\"credits\": [", credits;
    for (int i = 0; i < lines; ++i) {
        const std::string line(60, char('a' + i % 26));
        file += (i ? ", \"" : "\"") + line + "\"";
        if (i < kept) credits += (i ? "\n" : "") + line;
    }
    return {file + "]}", credits};
}

TEST(MenuTexts, CreditsComeFromTheFileWithinBoundsOrBuiltIn) {
    tw_test::TempDir dir;
    eng::Resources::SetRoot(dir.Path());
    ASSERT_TRUE(eng::files::CreateFolder(dir.Path() / "texts"));
    const std::string builtIn = [&] {
        eng::LogCapture quiet;
        return MenuTexts::LoadCredits();  // no file yet
    }();
    EXPECT_NE(builtIn.find("DejaVu"), std::string::npos) << "the built-in credits name the font";
    struct Case {
        const char* name;
        std::string file;
        std::string credits;  // empty: the built-in ones
        int warnings;
    };
    const Case cases[] = {
        {"lines", R"({"credits": ["Tarrowin", "", "Font"]})", "Tarrowin\n\nFont", 0},
        {"a first line that is not a text", R"({"credits": [7, "Tarrowin", null, "Font"]})", "Tarrowin\nFont", 2},
        {"an unknown key", R"({"credits": ["A"], "title": "B"})", "A", 1},
        {"credits that are not a list", R"({"credits": "Tarrowin"})", "", 1},
        {"no line that is a text", R"({"credits": [1, 2]})", "", 2},
        {"not an object", R"(["Tarrowin"])", "", 1},
        {"more lines than a credits screen holds", Many(200, 80).first, Many(200, 80).second, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(eng::files::WriteWholeFile(dir.Path() / "texts" / "menu.json", c.file));
        eng::LogCapture log;
        const std::string credits = MenuTexts::LoadCredits();
        EXPECT_EQ(credits, c.credits.empty() ? builtIn : c.credits);
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning) + log.CountLevel(eng::LogLevel::Error), c.warnings);
        for (const eng::LogLine& line : log.Lines()) EXPECT_NE(line.text.find("menu.json"), std::string::npos) << line.text;
    }
    eng::Resources::SetRoot({});
}

}  // namespace
