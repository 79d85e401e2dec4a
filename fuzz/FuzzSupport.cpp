/*
 * Gives the fuzz targets private folders on disk. Init makes two temporary folders once, points
 * the engine's resource root and data folder at them, and removes them at exit. NextInput runs
 * Init itself, so a target that calls it first can then write its input with WriteData or
 * WriteSave. Until Init has run, both roots are empty paths.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Resources.h"

namespace tw_fuzz {
namespace {
std::filesystem::path g_root, g_saves;
eng::LogCapture* g_capture = nullptr;

std::filesystem::path MakeTemp(const char* what) {
    // In memory where there is such a folder: the store's syncs cost nothing there.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string, which then
    // holds the folder's path.
    std::string pattern = (base / (std::string("tw-fuzz-") + what + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}
}  // namespace

void Init() {
    static bool done = false;
    if (done) return;
    done = true;
    // Captured lines are dropped as they come: a long run must not grow.
    static std::unique_ptr<eng::LogCapture> capture = std::make_unique<eng::LogCapture>(false);
    g_capture = capture.get();
    g_root = MakeTemp("data");
    g_saves = MakeTemp("saves");
    eng::Resources::SetRoot(g_root);
    eng::DataFolder::Set(g_saves);
    // Registered after both paths were constructed, so it runs before they are destroyed.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
        std::filesystem::remove_all(g_saves, ec);
    });
}

void NextInput() {
    Init();
    g_capture->Clear();
}

const std::filesystem::path& DataRoot() { return g_root; }
const std::filesystem::path& SaveFolder() { return g_saves; }

namespace {
std::filesystem::path WriteUnder(const std::filesystem::path& root, std::string_view relative, const uint8_t* data,
                                 size_t size) {
    // An absolute path in relative would replace root here instead of going below it.
    const std::filesystem::path path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so a later reader finds the bytes
    // flushed.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}
}  // namespace

void WriteData(std::string_view relative, const uint8_t* data, size_t size) { WriteUnder(g_root, relative, data, size); }

void ClearSaveFolder() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(g_saves, ec)) std::filesystem::remove_all(e.path(), ec);
}

std::filesystem::path WriteSave(std::string_view relative, const uint8_t* data, size_t size) {
    return WriteUnder(g_saves, relative, data, size);
}

}  // namespace tw_fuzz
