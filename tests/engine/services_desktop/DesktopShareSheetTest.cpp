/*
 * Shares a picture through the desktop sheet with a small shell script as the viewer and a lambda
 * as the clipboard. The script runs as a separate process, so the test waits for the file it
 * writes. A second sheet, with neither clipboard nor viewer, shows what a share still needs to
 * succeed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/desktop/DesktopShareSheet.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "tests/support/TempDir.h"

namespace {

TEST(DesktopShareSheet, KeepsThePictureCopiesTheMessageAndOpensThePictureInTheViewer) {
    tw_test::TempDir dir;
    eng::DataFolder::Set(dir.Path() / "data");
    const std::string viewer = dir.File("viewer");
    // Writes the argument count and first argument to seen.part, then renames it, so "seen" is
    // complete as soon as it exists.
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" << dir.File("seen.part") << "\"\nmv \""
                          << dir.File("seen.part") << "\" \"" << dir.File("seen") << "\"\n";
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    const auto picture = eng::DataFolder::File("Tarrowin.png");
    ASSERT_TRUE(eng::files::WriteWholeFile(picture, "png"));

    std::string clipboard;
    eng::services::DesktopShareSheet sheet([&](const std::string& text) { clipboard = text; }, viewer);
    eng::LogCapture log;
    ASSERT_TRUE(sheet.Share({picture, "image/png", "Check out Tarrowin", "Beat me; then $(id)"}));
    EXPECT_EQ(clipboard, "Beat me; then $(id)");
    // Waits at most 500 x 10 ms, five seconds.
    for (int i = 0; i < 500 && !eng::files::FileExists(dir.File("seen")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(eng::files::ReadWholeFile(dir.File("seen")).value_or(""), "1\n" + picture.string());
    EXPECT_EQ(sheet.Local().LastPicture(), picture);

    // No viewer on the desktop: the share still stands, with a warning.
    eng::services::DesktopShareSheet bare(nullptr, dir.File("no-viewer"));
    // A null clipboard callback is accepted, and the missing viewer costs one warning.
    EXPECT_TRUE(bare.Share({picture, "image/png", "Check out Tarrowin", "x"}));
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 1);
    eng::DataFolder::Set({});
}

}  // namespace
