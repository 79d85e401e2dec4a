#include "engine/storage/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace eng::files {
namespace {

std::string OsError(int error) { return std::strerror(error); }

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
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    temp += Str(".tmp-", static_cast<int64_t>(::getpid()), "-", counter++);
    return temp;
}

}  // namespace

namespace {
ChangeHook g_changeHook = nullptr;
void Changed(const std::filesystem::path& path) {
    if (g_changeHook) g_changeHook(path);
}
}  // namespace

void SetChangeHook(ChangeHook hook) { g_changeHook = hook; }

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::Error("Could not read ", path.string(), ": ", OsError(errno));
        return std::nullopt;
    }
    std::string out;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            Log::Error("Could not read ", path.string(), ": ", OsError(error));
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path temp = TempPathFor(path);
    auto fail = [&](const char* step, int error, bool removeTemp) {
        if (removeTemp) ::unlink(temp.c_str());
        Log::Error("Could not write ", path.string(), ": ", step, ": ", OsError(error));
        return false;
    };

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        int error = errno;
        return fail("creating a temporary file failed", error, false);
    }
    if (!WriteAll(fd, bytes)) {
        int error = errno;
        ::close(fd);
        return fail("writing failed", error, true);
    }
    // Without the sync, a power cut after the rename can leave an empty file.
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return fail("syncing failed", error, true);
    }
    if (::close(fd) != 0) {
        int error = errno;
        return fail("closing failed", error, true);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        return fail("replacing the file failed", error, true);
    }

    // Make the rename itself durable; a folder that cannot be synced is no
    // reason to report the write as failed.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    Changed(path);
    return true;
}

bool DeleteFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) == 0) {
        Changed(path);
        return true;
    }
    if (errno == ENOENT) return true;
    int error = errno;
    Log::Error("Could not delete ", path.string(), ": ", OsError(error));
    return false;
}

bool FileExists(const std::filesystem::path& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CreateFolder(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    std::filesystem::create_directories(path, ec);
    if (ec || !std::filesystem::is_directory(path, ec)) {
        Log::Error("Could not create the folder ", path.string(), ": ",
                   ec ? ec.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}

}  // namespace eng::files
