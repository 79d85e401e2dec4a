/*
 * Makes a fresh folder per object, kept apart by process id and counter, and removes it at the
 * end.
 */
#include "tests/support/TempDir.h"

#include <atomic>
#include <unistd.h>

namespace tw_test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tarrowin-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace tw_test
