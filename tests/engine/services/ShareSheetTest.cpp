// The local share sheet: the picture stays in (or is copied into) the data
// folder, the message is written beside it, and the log says where.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/ShareSheet.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "tests/support/TempDir.h"

using namespace eng;

TEST(ShareSheet, TheLocalSheetKeepsThePictureAndWritesTheMessageBesideIt) {
    // Two folders, because a picture already in the data folder is used where it is and one from
    // outside is copied in.
    tw_test::TempDir data, elsewhere;
    // The data folder is a global setting, so the test empties it again at its end.
    DataFolder::Set(data.Path());
    LocalShareSheet sheet;
    LogCapture log;

    const auto inside = data.Path() / "Tarrowin.png";
    ASSERT_TRUE(files::WriteWholeFile(inside, "png"));
    ASSERT_TRUE(sheet.Share({inside, "image/png", "Check out Tarrowin", "Beat my time."}));
    EXPECT_EQ(sheet.LastPicture(), inside);
    EXPECT_EQ(sheet.LastMessage(), data.Path() / "Tarrowin.txt");
    // Title, blank line, text and a final line break. The file takes the picture's name with .txt
    // in place of .png.
    EXPECT_EQ(files::ReadWholeFile(data.Path() / "Tarrowin.txt").value_or(""), "Check out Tarrowin\n\nBeat my time.\n");
    EXPECT_TRUE(log.Contains("Shared: the picture is " + inside.string() + " and its message is in " +
                             (data.Path() / "Tarrowin.txt").string()));

    const auto outside = elsewhere.Path() / "shot.png";
    ASSERT_TRUE(files::WriteWholeFile(outside, "other png"));
    ASSERT_TRUE(sheet.Share({outside, "image/png", "", "Hi"}));
    EXPECT_EQ(sheet.LastPicture(), data.Path() / "shot.png") << "copied into the data folder";
    EXPECT_EQ(files::ReadWholeFile(data.Path() / "shot.png").value_or(""), "other png");

    // A missing picture makes Share return false and log the reason.
    EXPECT_FALSE(sheet.Share({elsewhere.Path() / "missing.png", "image/png", "", "Hi"}));
    EXPECT_TRUE(log.ContainsSubstring("Nothing to share"));
    DataFolder::Set({});
}
