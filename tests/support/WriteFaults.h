#pragma once
// Crash injection for tests of anything that saves through the file layer:
// a fault at one step of every write for as long as it lives, the steps by
// name, the temporaries a stopped write leaves, and what a crash may leave
// of the write in flight.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/Files.h"

namespace tw_test {

inline constexpr eng::files::WriteStep kWriteSteps[] = {
    eng::files::WriteStep::Open,  eng::files::WriteStep::Write,  eng::files::WriteStep::Sync,
    eng::files::WriteStep::Close, eng::files::WriteStep::Rename, eng::files::WriteStep::FolderSync};

inline const char* StepName(eng::files::WriteStep s) {
    switch (s) {
        case eng::files::WriteStep::Open: return "open";
        case eng::files::WriteStep::Write: return "write";
        case eng::files::WriteStep::Sync: return "sync";
        case eng::files::WriteStep::Close: return "close";
        case eng::files::WriteStep::Rename: return "rename";
        case eng::files::WriteStep::FolderSync: return "folder sync";
    }
    return "?";
}

// Fails (an errno value) or stops (kStopHere) every write at `at`.
struct WriteFault {
    WriteFault(eng::files::WriteStep at, int result) {
        eng::files::SetWriteFaultHook(
            [at, result](eng::files::WriteStep s, const std::filesystem::path&) { return s == at ? result : 0; });
    }
    ~WriteFault() { eng::files::SetWriteFaultHook({}); }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;
};

inline std::vector<std::filesystem::path> WriteTemporaries(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
        if (eng::files::IsWriteTemporary(e.path().filename().string())) out.push_back(e.path());
    return out;
}

// What the disk may hold of a write that did not finish.
enum class Pending { Written, Dropped, Garbled };
inline const Pending kPendings[] = {Pending::Written, Pending::Dropped, Pending::Garbled};

// Leaves the temporaries of a write stopped at `step` as the disk may have
// kept them; a rename that reached the disk puts the new file in place.
inline void CrashLeaves(const std::filesystem::path& dir, const std::filesystem::path& target,
                        eng::files::WriteStep step, Pending pending) {
    for (const std::filesystem::path& temp : WriteTemporaries(dir)) {
        if (pending == Pending::Dropped) std::ofstream(temp, std::ios::trunc);
        else if (pending == Pending::Garbled) std::ofstream(temp, std::ios::trunc) << "{\"achievem\x01\xff";
        else if (step == eng::files::WriteStep::Rename && temp.parent_path() == target.parent_path())
            std::filesystem::rename(temp, target);
    }
}

}  // namespace tw_test
