/*
 * Checks the whole-file read, write and delete helpers and the folder helpers against a real
 * temporary folder, judging them by their results, the names left in the folder and the captured
 * log lines. Failed writes run from a table in which a set-up step stages the failure and a
 * tear-down step undoes what would outlast the case. The file-size limit, the signal handling and
 * the change hook belong to the whole process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using eng::files::ReadWholeFile;
using eng::files::WriteWholeFile;

namespace {

// Returns the bare names directly inside the folder. Directory iteration has no defined order, so
// they are sorted to let two listings be compared with ==.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Files, WriteReplacesContentAndLeavesNoTemporaryFile) {
    tw_test::TempDir dir;
    const std::string path = dir.File("save.json");
    // The length is given because the text holds a nul, at which the plain C-string constructor
    // would stop after one byte.
    const std::string binary("a\0b\xff\n", 5);
    // Each content replaces the one before it in the same file. The empty one must read back as an
    // empty text, not as nullopt, with nothing left of the five bytes before it.
    for (const std::string& content : {std::string("first"), binary, std::string(), std::string(100000, 'x')}) {
        ASSERT_TRUE(WriteWholeFile(path, content));
        EXPECT_EQ(ReadWholeFile(path), content);
        EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"save.json"});
    }
}

// Each way a write can fail must report the target and the OS's reason, keep
// whatever was there before and clean up its temporary file.
TEST(Files, FailedWriteKeepsTheOldFile) {
    struct Case {
        const char* name;
        const char* osError;
        bool oldFile;
        bool needsNonRoot;  // root writes into read-only folders anyway
        // Prepares the folder; returns the path to write to.
        std::function<fs::path(const fs::path&)> setUp;
        // Undoes process-wide changes made by setUp; a case that gives none gets a function that
        // does nothing.
        std::function<void()> tearDown = [] {};
    };
    const std::vector<Case> cases = {
        {"missing folder", "No such file or directory", false, false,
         [](const fs::path& d) { return d / "absent" / "save.json"; }},
        {"target is a folder", "Is a directory", false, false,
         [](const fs::path& d) {
             fs::create_directories(d / "save.json" / "inside");
             return d / "save.json";
         }},
        // A file-size limit makes the write itself fail half-way.
        {"read-only folder", "Permission denied", true, true,
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
             return d / "save.json";
         },
         [] {}},
        {"write cut short", "File too large", true, false,
         [](const fs::path& d) {
             // SIGXFSZ ends the process by default when a write passes the limit. Ignoring it lets
             // the write return an error instead.
             std::signal(SIGXFSZ, SIG_IGN);
             // Only the soft limit drops, to 1000 bytes against the 5000 written below. The hard
             // limit stays unlimited, so tearDown may raise the soft one again without special
             // rights.
             rlimit limit{1000, RLIM_INFINITY};
             EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
             return d / "save.json";
         },
         [] {
             rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        tw_test::TempDir dir;
        if (c.oldFile) {
            // The old file must exist before setUp runs, since setUp may take away write
            // permission on the folder.
            ASSERT_TRUE(WriteWholeFile(dir.File("save.json"), "old"));
        }
        const fs::path target = c.setUp(dir.Path());
        // Taken after setUp, so that a folder it created counts as already there and only
        // leftovers of the write show up.
        const auto before = Listing(dir.Path());
        bool written;
        {
            eng::LogCapture log;
            written = WriteWholeFile(target, std::string(5000, 'n'));
            // Runs before the asserts: a failed ASSERT leaves the test at once and would carry the
            // size limit into later tests.
            c.tearDown();
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Error);
            EXPECT_NE(log.Lines()[0].text.find(target.string()), std::string::npos) << log.Lines()[0].text;
            EXPECT_NE(log.Lines()[0].text.find(c.osError), std::string::npos) << log.Lines()[0].text;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(Listing(dir.Path()), before);
        if (c.oldFile) {
            EXPECT_EQ(ReadWholeFile(target), "old");
        }
        // The read-only case took away write permission, without which the entries of the folder
        // cannot be removed.
        fs::permissions(dir.Path(), fs::perms::owner_all);
    }
}

TEST(Files, ReadOfMissingFileIsLoggedAndEmpty) {
    tw_test::TempDir dir;
    eng::LogCapture log;
    EXPECT_EQ(ReadWholeFile(dir.File("nothing.txt")), std::nullopt);
    EXPECT_TRUE(log.Contains("Could not read " + dir.File("nothing.txt") + ": No such file or directory"));
}

TEST(Files, FoldersAndDeletion) {
    tw_test::TempDir dir;
    const fs::path deep = dir.Path() / "a" / "b" / "c";
    EXPECT_TRUE(eng::files::CreateFolder(deep));
    EXPECT_TRUE(eng::files::CreateFolder(deep));  // already there
    const fs::path file = deep / "f.txt";
    ASSERT_TRUE(WriteWholeFile(file, "x"));
    EXPECT_TRUE(eng::files::FileExists(file));
    EXPECT_FALSE(eng::files::FileExists(deep));  // a folder is not a file
    {
        // A file stands where the parent folder would have to be, so the creation fails with one
        // error.
        eng::LogCapture log;
        EXPECT_FALSE(eng::files::CreateFolder(file / "sub"));
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 1);
    }
    EXPECT_TRUE(eng::files::DeleteFile(file));
    EXPECT_FALSE(eng::files::FileExists(file));
    eng::LogCapture log;
    EXPECT_TRUE(eng::files::DeleteFile(file));  // already gone is fine
    EXPECT_TRUE(log.Lines().empty());
}

// The browser build syncs its saves from this hook: it must hear of every
// change that landed and of none that did not.
TEST(Files, ChangeHookHearsOfWritesAndDeletesThatLanded) {
    tw_test::TempDir dir;
    // Static storage lets the lambda below reach the list without a capture. It also outlives the
    // test, hence the clear for repeated runs in one process.
    static std::vector<fs::path> heard;
    heard.clear();
    eng::files::SetChangeHook([](const fs::path& p) { heard.push_back(p); });
    const fs::path file = dir.Path() / "prefs.json";
    ASSERT_TRUE(WriteWholeFile(file, "{}"));
    {
        eng::LogCapture log;
        EXPECT_FALSE(WriteWholeFile(dir.Path() / "missing" / "x.json", "{}"));
    }
    EXPECT_TRUE(eng::files::DeleteFile(file));
    EXPECT_TRUE(eng::files::DeleteFile(file));  // already gone: nothing changed
    eng::files::SetChangeHook(nullptr);
    // One entry comes from the write and one from the first delete; the failed write and the
    // second delete add none.
    EXPECT_EQ(heard, (std::vector<fs::path>{file, file}));
}
