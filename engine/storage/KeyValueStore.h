#pragma once
// The stored preferences: a persistent map from text keys to one int32, float
// or text each, kept in memory and written as one JSON file.
//
// Saving: changes mark the store dirty. The loop calls Update every frame;
// it saves at most once a second while changes come in, and at once after
// SaveNow (game over, a purchase, pause, focus loss, a scene change). The
// file is written by a worker thread so the frame never waits on the disk;
// Flush writes and waits (exit, tools, tests).
//
// Loading: a missing file is an empty store. A file that is not a JSON
// object is moved aside (".corrupt-N") with one warning and the store starts
// empty; a key holding a value of another kind costs only that key: the file
// is copied aside first and the warning names the key. When nothing can be
// kept aside, the store never writes over the only copy: it runs read-only.
//
// One writer per data folder: the store takes the folder's lock, and a
// second instance on the same folder is told so and runs read-only.
// The game reaches the store through Current().
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

namespace eng {

namespace files {
class FolderLock;
}

class KeyValueStore {
public:
    // Loads `file` at once; the file is only written by Update and Flush.
    explicit KeyValueStore(std::filesystem::path file);
    ~KeyValueStore();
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

    // Writes the file now if something changed since the last write attempt
    // and waits for it. After a failed write (already logged) the changes stay
    // unsaved, and the next change tries again, so a broken disk costs one
    // error line, not one a frame. False while changes are unsaved.
    bool Flush();
    // The next Update saves whatever is unsaved, however soon after the last.
    void SaveNow() { saveNow_ = true; }
    // Once a frame, with the real time in seconds: starts a background save
    // when one is due, and collects the result of the last one.
    void Update(double nowSeconds);
    // Waits for a background save in flight; false while changes are unsaved.
    bool WaitForSaves();
    bool IsDirty() const { return savedRevision_ != revision_; }
    // Saves since the store was opened (writes that reached the disk).
    int SaveCount() const { return saveCount_; }
    // Flush after every change; for tests and tools.
    void SetAutoFlush(bool on) { autoFlush_ = on; }
    // Empty while the store may write; otherwise why it does not.
    const std::string& ReadOnlyReason() const { return readOnly_; }

    const std::filesystem::path& File() const { return file_; }
    size_t Count() const { return values_.size(); }

    // What a real preferences file can be, times ten; a larger one is
    // refused as broken.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;
    // Seconds between saves while changes keep coming.
    static constexpr double kSaveInterval = 1.0;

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
    std::string Serialise() const;
    // Starts writing `text` as revision `revision` (inline on builds without
    // threads); Collect takes the outcome on the main thread.
    void StartWrite(std::string text, uint64_t revision);
    void Collect(bool wait);
    void Writer();

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    uint64_t revision_ = 0;
    uint64_t savedRevision_ = 0;
    uint64_t attemptedRevision_ = 0;
    bool autoFlush_ = false;
    bool saveNow_ = false;
    double lastSave_ = -1e9;
    int saveCount_ = 0;
    std::string readOnly_;
    bool readOnlyReported_ = false;
    std::shared_ptr<files::FolderLock> lock_;

    // The worker: one job at a time, handed over under the mutex.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    bool jobPending_ = false;   // handed over, not yet finished
    std::string jobText_;
    uint64_t jobRevision_ = 0;
    bool resultReady_ = false;  // finished, not yet collected
    bool resultOk_ = false;
    std::string resultError_;
};

}  // namespace eng
