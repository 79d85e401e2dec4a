#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/desktop/XdgOpenLinks.h"
#include "engine/storage/Files.h"
#include "tests/support/TempDir.h"

namespace {

// A stand-in for xdg-open that writes how many arguments it got and the first.
std::string StandIn(const tw_test::TempDir& dir) {
    // The result is written under another name and then moved, so a waiting test cannot read half
    // of it.
    const std::string script = dir.File("opener");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" << dir.File("seen.part") << "\"\nmv \""
                          << dir.File("seen.part") << "\" \"" << dir.File("seen") << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// Polls for up to five seconds. If the file never comes, the fallback text makes the comparison
// fail readably.
std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 500 && !eng::files::FileExists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    eng::LogCapture quiet;
    return eng::files::ReadWholeFile(path).value_or("(never written)");
}

TEST(XdgOpenLinks, TheLinkIsOneArgumentAndNoShellReadsIt) {
    tw_test::TempDir dir;
    eng::services::XdgOpenLinks links(StandIn(dir));
    // A shell would run the $(...) part and create "owned", so that file's absence shows none did.
    const std::string url = "https://a.example/?q=$(id>" + dir.File("owned") + ");x=`id`&y=1";
    ASSERT_TRUE(links.Open(url));
    EXPECT_EQ(WaitForFile(dir.File("seen")), "1\n" + url);
    EXPECT_FALSE(eng::files::FileExists(dir.File("owned")));
}

TEST(XdgOpenLinks, AMissingOpenerIsAWarningNotACrash) {
    tw_test::TempDir dir;
    eng::services::XdgOpenLinks links(dir.File("no-such-opener"));
    eng::LogCapture log;
    EXPECT_FALSE(links.Open("https://tarrowin.example/store"));
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 1);
}

}  // namespace
