#pragma once
// What the fuzz targets share: a quiet log, and a data root and a data
// folder of their own in which each input is written as the file a reader
// expects, so the real path from disk is what gets fuzzed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tw_fuzz {

// Once per process: the log is captured (nothing echoed), the data root and
// the data folder point to fresh temporary folders.
void Init();
// At the start of each input: forgets the lines the last one logged.
void NextInput();
const std::filesystem::path& DataRoot();
const std::filesystem::path& SaveFolder();
// Writes `bytes` to DataRoot()/relative (folders made as needed).
void WriteData(std::string_view relative, const uint8_t* data, size_t size);
// Empties the data folder (saves, files kept aside, the inbox).
void ClearSaveFolder();
// Writes `bytes` to SaveFolder()/relative (folders made as needed); the path.
std::filesystem::path WriteSave(std::string_view relative, const uint8_t* data, size_t size);

}  // namespace tw_fuzz
