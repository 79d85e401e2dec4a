/*
 * Reads, replaces and deletes whole files, and keeps a second process from writing to the same
 * folder. A write goes to a uniquely named temporary beside the target, is synced, and only then
 * renamed over it; the fault hook is asked before each step. The change hook runs after a
 * completed replacement or deletion. Temporaries left by a dead process are recognised by name and
 * swept up by the holder of the folder's lock.
 */
#include "engine/storage/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"

namespace eng::files {
namespace {

// Callers must take errno before any other system call, such as close, can overwrite it.
std::string OsError(int error) { return std::strerror(error); }

WriteFaultHook& FaultHook() {
    static WriteFaultHook hook;
    return hook;
}

// 0 to go on; otherwise what the injected fault asks for.
int Fault(WriteStep step, const std::filesystem::path& target) {
    // An empty hook counts as 0, so ordinary writes go straight through.
    const WriteFaultHook& hook = FaultHook();
    return hook ? hook(step, target) : 0;
}

// write may accept fewer bytes than asked; the loop continues from where it stopped. On false,
// errno still holds the cause.
bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Unique among this process's writes and other processes' writes alike.
std::filesystem::path TempPathFor(const std::filesystem::path& path) {
    // The process id separates processes and the counter separates writes within one: "save.json"
    // becomes "save.json.tmp-4242-0", then "save.json.tmp-4242-1". IsWriteTemporary must be kept
    // in step with this form.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    temp += Str(".tmp-", static_cast<int64_t>(::getpid()), "-", counter++);
    return temp;
}

// Rounds down to whole units, so 1536 bytes reads as "1 KiB".
std::string SizeText(size_t bytes) {
    if (bytes >= (size_t(1) << 20)) return Str(bytes >> 20, " MiB");
    if (bytes >= 1024) return Str(bytes >> 10, " KiB");
    return Str(bytes, " bytes");
}

}  // namespace

namespace {
ChangeHook g_changeHook = nullptr;
// Runs on the thread that did the write or delete.
void Changed(const std::filesystem::path& path) {
    if (g_changeHook) g_changeHook(path);
}
}  // namespace

void SetChangeHook(ChangeHook hook) { g_changeHook = hook; }

// The limit is inclusive: a file of exactly maxBytes is accepted.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes) {

    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::Error("Could not read ", path.string(), ": ", OsError(errno));
        return std::nullopt;
    }
    auto tooLarge = [&](size_t atLeast) {
        ::close(fd);
        Log::Error("Could not read ", path.string(), ": it is ", atLeast > maxBytes ? "at least " : "",
                   SizeText(atLeast), ", more than the ", SizeText(maxBytes), " such a file can be");
        return std::nullopt;
    };
    struct stat info;
    // Refuses a regular file by its reported size before any of it is read; the check in the loop
    // covers whatever has no dependable size.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) > maxBytes)
        return tooLarge(size_t(info.st_size));
    std::string out;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) out.reserve(size_t(info.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved because close may change errno.
            int error = errno;
            ::close(fd);
            Log::Error("Could not read ", path.string(), ": ", OsError(error));
            return std::nullopt;
        }
        // A file that grows while it is read, or a device with no size.
        if (out.size() + size_t(n) > maxBytes) return tooLarge(out.size() + size_t(n));
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool TryWriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    const std::filesystem::path temp = TempPathFor(path);
    // The code arrives by value, so the unlink cannot disturb it. removeTemp is false only while
    // no temporary has been created yet.
    auto fail = [&](const char* step, int code, bool removeTemp) {
        if (removeTemp) ::unlink(temp.c_str());
        error = Str(step, ": ", OsError(code));
        return false;
    };
    // Leaves the temporary in place, as a process dying at that point would.
    auto stopped = [&] {
        error = "stopped by an injected crash";
        return false;
    };

    if (int f = Fault(WriteStep::Open, path)) return f == kStopHere ? stopped() : fail("creating a temporary file failed", f, false);
    // O_EXCL refuses a name that already exists, so a write never shares a temporary with another
    // or follows a link planted under that name.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("creating a temporary file failed", errno, false);
    if (int f = Fault(WriteStep::Write, path)) {
        ::close(fd);
        return f == kStopHere ? stopped() : fail("writing failed", f, true);
    }
    if (!WriteAll(fd, bytes)) {
        int code = errno;
        ::close(fd);
        return fail("writing failed", code, true);
    }
    // Without the sync, a power cut after the rename can leave an empty file.
    if (int f = Fault(WriteStep::Sync, path)) {
        ::close(fd);
        return f == kStopHere ? stopped() : fail("syncing failed", f, true);
    }
    if (::fsync(fd) != 0) {
        int code = errno;
        ::close(fd);
        return fail("syncing failed", code, true);
    }
    if (int f = Fault(WriteStep::Close, path)) {
        ::close(fd);
        return f == kStopHere ? stopped() : fail("closing failed", f, true);
    }
    // Some file systems report a failed write only at close, so this result counts too. The
    // descriptor is not closed a second time after a failure.
    if (::close(fd) != 0) return fail("closing failed", errno, true);
    if (int f = Fault(WriteStep::Rename, path)) return f == kStopHere ? stopped() : fail("replacing the file failed", f, true);
    // The temporary is in the target's own folder, hence normally on the same file system, where
    // rename swaps the file in one step.
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("replacing the file failed", errno, true);

    // Make the rename itself durable; a folder that cannot be synced is no
    // reason to report the write as failed.
    if (Fault(WriteStep::FolderSync, path) == kStopHere) return true;
    std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    Changed(path);
    return true;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::string error;
    if (TryWriteWholeFile(path, bytes, error)) return true;
    Log::Error("Could not write ", path.string(), ": ", error);
    return false;
}

bool DeleteFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) == 0) {
        Changed(path);
        return true;
    }
    // A file that was already missing counts as deleted, but the change hook is not called since
    // nothing changed.
    if (errno == ENOENT) return true;
    int error = errno;
    Log::Error("Could not delete ", path.string(), ": ", OsError(error));
    return false;
}

bool FileExists(const std::filesystem::path& path) {
    struct stat info;
    // stat follows links, so a link to a regular file counts while a folder or a dangling link
    // does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CreateFolder(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    std::filesystem::create_directories(path, ec);
    // The folder is looked for again after creating it, since a plain file may hold the name.
    if (ec || !std::filesystem::is_directory(path, ec)) {
        Log::Error("Could not create the folder ", path.string(), ": ",
                   ec ? ec.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}

bool IsWriteTemporary(std::string_view name) {
    // "<name>.tmp-<digits>-<digits>", as TempPathFor makes them.
    const size_t at = name.rfind(".tmp-");
    // The last ".tmp-" is the one a write added; at position 0 there would be no target name
    // before it.
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view rest = name.substr(at + 5);
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return false;
    // In "save.json.tmp-4242-0" the rest is "4242-0" with its dash at 4. Everything else must be a
    // digit, so a second dash is refused too.
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

namespace {
// `depth` is how many further levels to enter: 1 covers the folder and its direct subfolders, 0
// the folder alone.
int RemoveTemporariesIn(const std::filesystem::path& folder, int depth) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    std::vector<std::string> below;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (IsWriteTemporary(name)) {
            if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
        } else if (depth > 0 && name != "." && name != "..") {
            struct stat st {};
            // Real folders only: a link could lead out of the data folder.
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
                below.emplace_back(name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : below) removed += RemoveTemporariesIn(folder / name, depth - 1);
    return removed;
}
}  // namespace

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
    const int removed = RemoveTemporariesIn(folder, 1);
    if (removed) Log::Info("Removed ", removed, " unfinished temporary file", removed == 1 ? "" : "s", " in ",
                           folder.string());
    return removed;
}

std::shared_ptr<FolderLock> FolderLock::Acquire(const std::filesystem::path& folder) {
    static std::mutex mutex;
    // Weak pointers let the lock go with its last holder while later callers can still share a
    // live one. Sharing is necessary: flock belongs to one opening of the file, so a second open
    // in this same process would be refused like a stranger's.
    static std::map<std::filesystem::path, std::weak_ptr<FolderLock>> held;
    std::lock_guard<std::mutex> guard(mutex);
    std::error_code ec;
    // Different spellings of one folder must lead to the same entry.
    std::filesystem::path key = std::filesystem::weakly_canonical(folder, ec);
    if (ec) key = folder;
    if (auto it = held.find(key); it != held.end())
        if (auto lock = it->second.lock()) return lock;
    const std::filesystem::path file = folder / "tarrowin.lock";
    // O_CLOEXEC matters here: a program started by the game would otherwise inherit the descriptor
    // and keep the lock after the game ends.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Nothing can be written here anyway; let the writes say so.
        auto lock = std::shared_ptr<FolderLock>(new FolderLock(-1));
        held[key] = lock;
        return lock;
    }
    // LOCK_NB makes a lock held elsewhere fail at once, so the caller gets null and can go on
    // read-only.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto lock = std::shared_ptr<FolderLock>(new FolderLock(fd));
    held[key] = lock;
    return lock;
}

FolderLock::~FolderLock() {
    // The lock file stays on disk; its presence alone does not mean that anyone holds the lock.
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

// Returning the previous hook lets a test put it back when done.
WriteFaultHook SetWriteFaultHook(WriteFaultHook hook) {
    WriteFaultHook previous = std::move(FaultHook());
    FaultHook() = std::move(hook);
    return previous;
}

}  // namespace eng::files
