/*
 * Checks how JSON text is parsed and printed, how resource names turn into files under a root
 * folder, and how the data folder is chosen. Resource tests write their own files below a
 * temporary root, then load them by name without extension. The resource root, the data folder and
 * the environment variables are shared by the whole process, so tests set them first and restore
 * or reset them at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Resources.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh resource root. Setting an empty root afterwards returns to the default
// choice, so no later test looks into a folder that is gone.
struct ResourcesTest : ::testing::Test {
    tw_test::TempDir dir;
    void SetUp() override { eng::Resources::SetRoot(dir.Path()); }
    void TearDown() override { eng::Resources::SetRoot({}); }
    // Creates the folders on the way to the name, then writes the file. A failed ASSERT in here
    // leaves only this helper; the test itself goes on.
    void Put(const std::string& name, const std::string& text) {
        eng::files::CreateFolder((dir.Path() / name).parent_path());
        ASSERT_TRUE(eng::files::WriteWholeFile(dir.Path() / name, text));
    }
};

}  // namespace

TEST(Json, ParseErrorNamesSourceLineAndColumn) {
    struct Case {
        std::string text;
        int line, column;
    };
    // Lines and columns count from 1, and input that ends too early is reported one past its last
    // byte: "{" gives column 2. In the third case the second line has two spaces, "b" in columns 3
    // to 5 and a space, so the unexpected 2 is at column 7. The é takes two bytes, which puts x at
    // 18 instead of 17.
    const std::vector<Case> cases = {
        {"{", 1, 2},
        {"", 1, 1},
        {"{\"a\": 1,\n  \"b\" 2}", 2, 7},
        {"[1,\n2,\n\n  x]", 4, 3},
        {"{\"a\": 1}\r\n}", 2, 1},
        {"{\"name\": \"caf\xC3\xA9\" x}", 1, 18},  // columns count bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        eng::LogCapture log;
        EXPECT_EQ(eng::ParseJson(c.text, "JSON/Broken.json"), std::nullopt);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Error);
        const std::string prefix =
            eng::Str("JSON parse error in JSON/Broken.json at line ", c.line, ", column ", c.column, ": ");
        // Compares only the start of the message, so the parser's own wording after the colon is
        // free to change.
        EXPECT_EQ(log.Lines()[0].text.substr(0, prefix.size()), prefix) << log.Lines()[0].text;
        EXPECT_GT(log.Lines()[0].text.size(), prefix.size());  // and says what is wrong
    }
    eng::LogCapture log;
    EXPECT_EQ(eng::ParseJson("{\"ok\": [1, 2]}", "x")->at("ok").size(), 2u);
    EXPECT_TRUE(log.Lines().empty());
}

// The byte 0xff is not valid UTF-8, for which the JSON library's default dump throws. The expected
// text has the replacement character U+FFFD in its place, and -1 asks for output on one line.
TEST(Json, DumpNeverThrows) {
    nlohmann::json value = {{"bad", "\xff"}};
    EXPECT_EQ(eng::DumpJson(value, -1), "{\"bad\":\"\xEF\xBF\xBD\"}");
}

// The order is .json, then .txt, then the bare name. Each name is given more than one candidate or
// only the last, so a changed order shows up as the wrong text.
TEST_F(ResourcesTest, NamesResolveByExtensionInOrder) {
    Put("JSON/Achievements.json", "{\"from\": \"json\"}");
    Put("JSON/Achievements.txt", "txt");
    Put("Texts/Credits.txt", "txt wins over bare");
    Put("Texts/Credits", "bare");
    Put("Texts/README", "bare only");
    EXPECT_EQ(eng::Resources::LoadText("JSON/Achievements"), "{\"from\": \"json\"}");
    EXPECT_EQ(eng::Resources::LoadText("Texts/Credits"), "txt wins over bare");
    EXPECT_EQ(eng::Resources::LoadText("Texts/README"), "bare only");
    EXPECT_EQ(eng::LoadJsonResource("JSON/Achievements")->at("from"), "json");
}

TEST_F(ResourcesTest, MissingOrBrokenResourceIsLogged) {
    {
        eng::LogCapture log;
        EXPECT_EQ(eng::Resources::LoadText("JSON/Nope"), std::nullopt);
        EXPECT_EQ(eng::LoadJsonResource("JSON/Nope"), std::nullopt);
        // Both loads above log the same message, once each, hence two.
        EXPECT_EQ(log.Count("Resource \"JSON/Nope\" not found in " + dir.Path().string() +
                            " (tried .json, .txt, no extension)"),
                  2);
    }
    // In the second line "a" fills columns 3 to 5, the colon 6 and a space 7, so the stray bracket
    // is at column 8. The message must name the resolved file with its extension, not the resource
    // name.
    Put("JSON/Broken.json", "{\n  \"a\": ]\n}");
    eng::LogCapture log;
    EXPECT_EQ(eng::LoadJsonResource("JSON/Broken"), std::nullopt);
    EXPECT_TRUE(log.ContainsSubstring("JSON parse error in " + (dir.Path() / "JSON/Broken.json").string() +
                                      " at line 2, column 8: "));
}

TEST_F(ResourcesTest, RootDefaultsToTheDataRootVariable) {
    const char* old = std::getenv("TW_DATA_ROOT");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old is only
    // compared with null.
    const std::string saved = old ? old : "";
    ::setenv("TW_DATA_ROOT", dir.Path().c_str(), 1);
    eng::Resources::SetRoot({});
    EXPECT_EQ(eng::Resources::Root(), dir.Path());
    if (old) ::setenv("TW_DATA_ROOT", saved.c_str(), 1);
    else ::unsetenv("TW_DATA_ROOT");
}

TEST(DataFolder, DefaultFollowsXdgThenHomeAndIsCreated) {
    tw_test::TempDir dir;
    // The cases keep pointers into these strings, so they need names that live as long as the
    // table.
    const std::string xdg = (dir.Path() / "xdg").string(), home = (dir.Path() / "home").string();
    struct Case {
        const char* xdg;  // nullptr: unset
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {xdg.c_str(), dir.Path() / "xdg" / "tarrowin"},
        {nullptr, dir.Path() / "home" / ".local" / "share" / "tarrowin"},
        {"relative/xdg", dir.Path() / "home" / ".local" / "share" / "tarrowin"},  // XDG ignores relative paths
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases) {
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else ::unsetenv("XDG_DATA_HOME");
        // Forgets the folder found for the previous case, so that Get works it out again from the
        // changed environment.
        eng::DataFolder::Set({});
        EXPECT_EQ(eng::DataFolder::Get(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    eng::DataFolder::Set(dir.Path() / "explicit" / "deep");
    EXPECT_EQ(eng::DataFolder::File("prefs.json"), dir.Path() / "explicit" / "deep" / "prefs.json");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "explicit" / "deep"));

    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", savedHome.c_str(), 1);
    // Drops the explicit folder, which lies inside the temporary one and goes away with it.
    eng::DataFolder::Set({});
}
