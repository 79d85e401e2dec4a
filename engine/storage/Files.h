#pragma once
// Whole-file access for everything the game keeps on disk. A write either
// leaves the old content or the new content in place, never a mix, so a
// crash or a full disk cannot corrupt a save. Failures are logged as error
// lines and reported through the return value; nothing here throws.
// Does not own where files live: see DataFolder and Resources.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng::files {

// What a read accepts unless told otherwise: far beyond any file the game
// keeps, small enough that a stray huge file cannot exhaust memory.
inline constexpr size_t kDefaultMaxReadBytes = size_t(64) << 20;

// The whole content of a file; nullopt (and an error line) when it cannot be
// read, including when it does not exist or is larger than `maxBytes`.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         size_t maxBytes = kDefaultMaxReadBytes);

// Replaces the file's content with `bytes` through a temporary file in the
// same folder that is synced and then renamed over the target.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
// The same without logging: on failure `error` says which step failed and why.
// Safe to call from a worker thread.
bool TryWriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// True when the file is gone afterwards (a missing file is not an error).
bool DeleteFile(const std::filesystem::path& path);

// Called after every write or delete that changed a file; the browser
// build copies its files to the page's persistent storage from here. Null
// for none.
using ChangeHook = void (*)(const std::filesystem::path& path);
void SetChangeHook(ChangeHook hook);

// True for an existing regular file (or a link to one).
bool FileExists(const std::filesystem::path& path);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(const std::filesystem::path& path);

// True for a temporary file a write leaves behind when the process dies
// between creating it and renaming it ("<name>.tmp-<pid>-<n>").
bool IsWriteTemporary(std::string_view fileName);
// Deletes every such temporary in `folder` and in the folders directly in
// it (the journal's, the boards'); the number deleted. Only the folder's one
// writer (the holder of its FolderLock) may call this.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// One writer per data folder: an advisory lock on "<folder>/tarrowin.lock"
// held as long as any holder in this process keeps it. Another process that
// asks gets nothing and should not write.
class FolderLock {
public:
    // Shared within the process; null when another process holds the lock.
    // A folder where no lock file can be made (read-only) is not locked: its
    // writes fail on their own.
    static std::shared_ptr<FolderLock> Acquire(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

// Crash injection for the tests: consulted before each step of every write.
// The hook returns 0 to go on, an errno value to fail that step with it, or
// kStopHere to end the write there as a dying process would, leaving
// whatever is on disk (a temporary included) as it is.
enum class WriteStep { Open, Write, Sync, Close, Rename, FolderSync };
inline constexpr int kStopHere = -1;
using WriteFaultHook = std::function<int(WriteStep, const std::filesystem::path& target)>;
// Installs `hook` (empty: none) and returns the one before.
WriteFaultHook SetWriteFaultHook(WriteFaultHook hook);

}  // namespace eng::files
