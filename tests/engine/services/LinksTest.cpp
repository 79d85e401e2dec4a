/*
 * Checks the rule for what counts as a web link, first through IsWebLink alone and then through
 * Links::Open, which applies it before handing the address to the virtual Launch. A recording
 * subclass takes the place of a real launcher, and a log capture shows what a refusal leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/Links.h"

namespace {

using eng::services::IsWebLink;

TEST(Links, OnlyOneLineHttpAndHttpsLinksWithAHostAreWebLinks) {
    struct Case { const char* url; bool web; };
    const Case cases[] = {
        {"https://tarrowin.example/store", true},
        {"HTTP://tarrowin.example", true},
        {"http://a", true},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"tarrowin.example", false},
        {"https://a.example/x y", false},
        {"https://a.example/\nrm -rf", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWebLink(c.url), c.web) << c.url;
}

// Open reaches this Launch only for links it accepts, so the list is exactly what would have been
// started. Returning true lets Open report success.
struct RecordingLinks : eng::services::Links {
    std::vector<std::string> launched;
    bool Launch(const std::string& url) override {
        launched.push_back(url);
        return true;
    }
};

TEST(Links, ALinkThatIsNotHttpIsRefusedWithAWarningAndNeverLaunched) {
    RecordingLinks links;
    eng::LogCapture log;
    EXPECT_FALSE(links.Open("file:///home/player/.ssh/id_rsa"));
    EXPECT_FALSE(links.Open("https://a.example/\x1b[2Jforged"));
    EXPECT_TRUE(links.Open("https://tarrowin.example/store"));
    EXPECT_EQ(links.launched, std::vector<std::string>{"https://tarrowin.example/store"});
    // One warning for each refused link; the accepted one adds none.
    ASSERT_EQ(log.CountLevel(eng::LogLevel::Warning), 2);
    EXPECT_TRUE(log.ContainsSubstring("file:///home/player/.ssh/id_rsa"));
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << "no control characters logged";
}

}  // namespace
