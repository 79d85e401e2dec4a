#pragma once
// The stored preferences: a persistent map from text keys to one int32, float
// or text each, kept in memory and written as one JSON file. Changes mark the
// store dirty; Flush writes the whole file atomically (the loop flushes at the
// end of every frame that changed something and at exit). A missing file is
// an empty store; a broken one is kept aside with one warning and the store
// starts empty. The game reaches the store through Current().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class KeyValueStore {
public:
    // Loads `file` at once; the file is only written by Flush.
    explicit KeyValueStore(std::filesystem::path file);
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool HasKey(std::string_view key) const;
    // The stored value, or `defaultValue` when the key is absent or holds
    // another kind.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Create or replace, whatever kind the key held before.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteAll();

    // Writes the file if something changed since the last write attempt. After
    // a failed write (already logged) the changes stay unsaved, and the next
    // change tries again, so a broken disk costs one error line, not one a frame.
    bool Flush();
    bool IsDirty() const { return savedRevision_ != revision_; }
    // Flush after every change; for tests and tools.
    void SetAutoFlush(bool on) { autoFlush_ = on; }

    const std::filesystem::path& File() const { return file_; }
    size_t Count() const { return values_.size(); }

    // The store the game uses. Until one is installed, a store on
    // DataFolder/prefs.json is opened on first use.
    static KeyValueStore& Current();
    // Installs `store` (not owned; nullptr goes back to the default) and
    // returns what was installed before.
    static KeyValueStore* SetCurrent(KeyValueStore* store);
    // The store in use, without opening the default one; null when none is.
    static KeyValueStore* IfOpen();

private:
    using Value = std::variant<int32_t, float, std::string>;

    void Load();
    void KeepAside(const std::string& problem);
    void Changed();

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    uint64_t revision_ = 0;
    uint64_t savedRevision_ = 0;
    uint64_t attemptedRevision_ = 0;
    bool autoFlush_ = false;
};

}  // namespace eng
