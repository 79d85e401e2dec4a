/*
 * Keeps preferences in a map and mirrors them to one JSON file, tracking what is saved by
 * comparing revision numbers. Each real change raises revision_; a save turns the whole map into
 * text, tagged with the revision it shows, and success moves savedRevision_ up to that tag. Update
 * hands the text to a worker thread and a later Collect picks up the outcome, while Flush first
 * collects any running job and then writes on the calling thread. The worker sees only the job
 * fields, never the map, so the map needs no lock but must stay on one thread. A non-empty
 * readOnly_ turns off both ways of saving.
 */
#include "engine/storage/KeyValueStore.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"

namespace eng {
namespace {

// File format: one JSON object. An int is a JSON integer, a float a JSON
// number with a fraction or exponent (nlohmann keeps the two apart), a text a
// JSON string. JSON has no infinities or NaN, so those are {"float": "inf"}.
const char* const kNonFinite = "float";

nlohmann::json FloatToJson(float value) {
    // nlohmann reads a braced list of pairs that start with a string as an object, so this gives
    // {"float": "nan"}.
    if (std::isnan(value)) return {{kNonFinite, "nan"}};
    if (std::isinf(value)) return {{kNonFinite, value > 0 ? "inf" : "-inf"}};
    // The double nearest the float's shortest text prints short ("0.1", not
    // "0.10000000149011612"); fall back to the exact widening if that double
    // would not narrow back to the same bits.
    char text[32];
    auto printed = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    auto parsed = std::from_chars(text, printed.ptr, shortest);
    // Comparing bits rather than values keeps the sign of -0. The result is a double even for
    // whole values, so 1 is written as 1.0 and loads as a float again, not as an int.
    if (printed.ec == std::errc() && parsed.ec == std::errc() &&
        std::bit_cast<uint32_t>(static_cast<float>(shortest)) == std::bit_cast<uint32_t>(value))
        return shortest;
    return static_cast<double>(value);
}

const char* KindName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::binary: return "binary data";
        case nlohmann::json::value_t::string: return "a text";
        default: return "a number";
    }
}

// Not owned, and handed out without a check: an installed store must be replaced through
// SetCurrent before it is destroyed.
KeyValueStore* g_current = nullptr;

// The first free "<file>.corrupt-N", or empty when all are taken.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
    for (int n = 1; n <= 1000; ++n) {
        std::filesystem::path candidate = file;
        // Appends to the file name itself, so prefs.json gives prefs.json.corrupt-1. A name whose
        // existence can't be determined counts as taken.
        candidate += Str(".corrupt-", n);
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec) && !ec) return candidate;
    }
    return {};
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) {
    std::filesystem::path folder = file_.parent_path();
    // A bare file name has no parent path; the lock and the tidying need a real folder.
    if (folder.empty()) folder = ".";
    // Held in a member, so it outlasts the destructor's body, where the worker is joined: the lock
    // is still held during the last background write.
    lock_ = files::FolderLock::Acquire(folder);
    if (!lock_) {
        readOnly_ = Str("another copy of the game is using the data folder ", folder.string());
        Log::Warning("Another copy of the game is using the data folder ", folder.string(),
                     "; this one reads the stored preferences but saves nothing (best times, coins and looks "
                     "won here are not kept).");
    } else {
        // Only the folder's one writer may tidy it: what a dead writer left
        // half made is of no use to anyone.
        files::RemoveStaleTemporaries(folder);
    }
    Load();
}

// Waits for a save in flight but starts none: changes made since the last save are lost unless
// Flush ran before.
KeyValueStore::~KeyValueStore() {
    Collect(true);
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Set under the mutex, or the worker could check its condition, miss the change and
            // then sleep through the notification, leaving join waiting for good.
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
}

// Fills values_ directly instead of through the setters, so revision_ stays 0 and a freshly loaded
// store is not dirty. Problems with the file as a whole go to KeepAside and leave the map empty;
// problems with single keys are gathered and dealt with after the loop.
void KeyValueStore::Load() {
    if (!files::FileExists(file_)) return;
    auto text = files::ReadWholeFile(file_, kMaxFileBytes);
    if (!text) {
        KeepAside("it cannot be read");
        return;
    }
    JsonError error;
    auto root = TryParseJson(*text, error);
    if (!root) {
        KeepAside(Str("parse error at line ", error.line, ", column ", error.column, ": ", error.message));
        return;
    }
    if (!root->is_object()) {
        KeepAside(Str("the top level is ", KindName(*root), ", not an object"));
        return;
    }
    std::string rejected;  // "key "a" holds null, key "b" holds ..."
    auto wrongKind = [&](const std::string& key, std::string_view what) {
        if (!rejected.empty()) rejected += "; ";
        rejected += Str("key \"", key, "\" holds ", what, ", not an int, float or text");
    };
    for (auto it = root->cbegin(); it != root->cend(); ++it) {
        const std::string& key = it.key();
        // The order of the tests matters for integers: is_number_integer covers both signs, and
        // the unsigned ones are compared as uint64_t so that a huge value can't wrap into range.
        // 2147483647 is kept, 2147483648 is rejected.
        const nlohmann::json& v = it.value();
        if (v.is_string()) {
            values_.emplace(key, v.get<std::string>());
        } else if (v.is_number_integer()) {
            // Both signed and unsigned JSON integers land here.
            if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                                       : v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
                wrongKind(key, "an integer outside the int32 range");
            else
                values_.emplace(key, static_cast<int32_t>(v.get<int64_t>()));
        } else if (v.is_number_float()) {
            // The limit itself is rejected too: it lies exactly halfway between the largest float
            // and 2^128, and the tie rounds up to infinity.
            double d = v.get<double>();
            // From half an ulp above the largest float, narrowing gives infinity.
            if (std::fabs(d) >= 0x1.ffffffp127) wrongKind(key, "a number outside the float range");
            else values_.emplace(key, static_cast<float>(d));
        } else if (v.is_object() && v.size() == 1 && v.contains(kNonFinite) && v[kNonFinite].is_string()) {
            // The reverse of FloatToJson's special case, with the same three spellings.
            const std::string& s = v[kNonFinite].get_ref<const std::string&>();
            if (s == "nan") values_.emplace(key, std::numeric_limits<float>::quiet_NaN());
            else if (s == "inf") values_.emplace(key, std::numeric_limits<float>::infinity());
            else if (s == "-inf") values_.emplace(key, -std::numeric_limits<float>::infinity());
            else wrongKind(key, Str("the unknown float \"", s, "\""));
        } else {
            wrongKind(key, KindName(v));
        }
    }
    if (rejected.empty()) return;
    // The next save drops those keys: keep the file as it was first.
    const std::filesystem::path aside = FreeAsideName(file_);
    // Stands when aside is empty, as the write is then never tried and can't supply a reason of
    // its own.
    std::string copyError = "every name for a copy is taken";
    if (!aside.empty() && files::TryWriteWholeFile(aside, *text, copyError)) {
        Log::Warning("Stored preferences ", file_.string(), ": ", rejected, "; those keys are left out and the file is kept as ",
                     aside.string());
        return;
    }
    // Saving would write only the accepted keys over the sole copy of the rejected ones. The
    // accepted keys can still be read and changed in memory.
    readOnly_ = Str("a copy of ", file_.string(), " could not be kept aside");
    Log::Warning("Stored preferences ", file_.string(), ": ", rejected, "; those keys are left out, and as no copy could be kept (",
                 copyError, ") nothing will be saved, so the file stays as it is");
}

void KeyValueStore::KeepAside(const std::string& problem) {
    // Never delete a broken file: it may be the only copy of a player's progress.
    std::filesystem::path aside = FreeAsideName(file_);
    std::error_code ec;
    // Gives the lack of a free name an error code, so it takes the same path below as a failed
    // rename. After a successful rename file_ no longer exists, and the next save creates it anew.
    if (aside.empty()) ec = std::make_error_code(std::errc::file_exists);
    else std::filesystem::rename(file_, aside, ec);
    if (ec) {
        // Writing now would replace the only copy.
        readOnly_ = Str("the unusable ", file_.string(), " could not be kept aside");
        Log::Warning("Stored preferences ", file_.string(), " are unusable (", problem, "); could not move them to ",
                     aside.empty() ? file_.string() + ".corrupt-<n>" : aside.string(), " (", ec.message(),
                     "); starting empty and saving nothing, so the file stays as it is");
    } else {
        Log::Warning("Stored preferences ", file_.string(), " are unusable (", problem, "); kept as ",
                     aside.string(), "; starting empty");
    }
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Kinds are never converted: a key stored as the float 3.0 gives defaultValue here, and GetFloat
// likewise ignores a stored int.
int32_t KeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

// Storing the value already held returns before Changed, so repeated sets cause no saves. A change
// of kind does count: the int 1 replaces the float 1.0.
void KeyValueStore::SetInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        const int32_t* old = std::get_if<int32_t>(&it->second);
        if (old && *old == value) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    Changed();
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Bits, not ==: -0 replaces 0 and a NaN replaces a NaN of other bits.
        const float* old = std::get_if<float>(&it->second);
        if (old && std::bit_cast<uint32_t>(*old) == std::bit_cast<uint32_t>(value)) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    Changed();
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        const std::string* old = std::get_if<std::string>(&it->second);
        if (old && *old == value) return;
        it->second = std::string(value);
    } else {
        values_.emplace(std::string(key), std::string(value));
    }
    Changed();
}

void KeyValueStore::DeleteAll() {
    values_.clear();
    // Counts as a change even when the map was already empty.
    Changed();
}

void KeyValueStore::Changed() {
    ++revision_;
    // With auto-flush on, each change is written before the setter returns, and a failure shows
    // only in the log and in IsDirty.
    if (autoFlush_) Flush();
}

std::string KeyValueStore::Serialise() const {
    // Starts as an object, not the default null, so that an empty store writes {} and Load accepts
    // it again.
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) root[key] = *i;
        else if (const float* f = std::get_if<float>(&value)) root[key] = FloatToJson(*f);
        else root[key] = std::get<std::string>(value);
    }
    std::string text = DumpJson(root, 2);
    // The text is therefore never empty, which Writer relies on to recognise a waiting job.
    text += '\n';
    return text;
}

// Collecting first keeps two writes of the same file from overlapping. Example: with revision 5 in
// memory and revision 4 still being written, this waits, sets savedRevision_ to 4, finds the store
// still dirty and writes 5.
bool KeyValueStore::Flush() {
    Collect(true);
    if (!IsDirty()) return true;
    if (!readOnly_.empty()) {
        if (!readOnlyReported_) Log::Warning("Not saving ", file_.string(), ": ", readOnly_, ".");
        readOnlyReported_ = true;
        return false;
    }
    // Still dirty although this revision was already attempted means that write failed; only a new
    // change, which raises revision_, allows another try.
    if (attemptedRevision_ == revision_) return false;
    // Recorded before writing, so that a failure is remembered as well.
    attemptedRevision_ = revision_;
    saveNow_ = false;
    if (!files::WriteWholeFile(file_, Serialise())) return false;
    savedRevision_ = revision_;
    ++saveCount_;
    return true;
}

void KeyValueStore::Update(double now) {
    Collect(false);
    // jobPending_ allows one job at a time. Changes made during a write stay dirty and are picked
    // up by a later call.
    if (!IsDirty() || jobPending_ || attemptedRevision_ == revision_) return;
    // With lastSave_ at 10.0, a change at 10.4 waits and one at 11.0 is saved. A clock that has
    // gone back, say to 3.0, saves at once instead of waiting to reach 11.0.
    if (!saveNow_ && now - lastSave_ < kSaveInterval && now >= lastSave_) return;
    if (!readOnly_.empty()) {
        Flush();  // says once why nothing is saved
        return;
    }
    saveNow_ = false;
    lastSave_ = now;
    attemptedRevision_ = revision_;
    // The text is built here, on the caller's thread, so the worker never reads values_ while a
    // setter changes it.
    StartWrite(Serialise(), revision_);
}

bool KeyValueStore::WaitForSaves() {
    Collect(true);
    return !IsDirty();
}

void KeyValueStore::StartWrite(std::string text, uint64_t revision) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads: write here.
    jobPending_ = true;
    // The job fields are filled as the worker would fill them, so the next Collect handles both
    // builds alike.
    jobRevision_ = revision;
    resultOk_ = files::TryWriteWholeFile(file_, text, resultError_);
    resultReady_ = true;
#else
    {
        std::lock_guard<std::mutex> guard(mutex_);
        jobText_ = std::move(text);
        jobRevision_ = revision;
        jobPending_ = true;
        resultReady_ = false;
    }
    // Started by the first background save, so a store that never needs one has no thread. The job
    // is already in place, and a new worker checks for it before sleeping, so it can't miss it.
    if (!thread_.joinable()) thread_ = std::thread([this] { Writer(); });
    wake_.notify_all();
#endif
}

void KeyValueStore::Writer() {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        // The conditions besides stop_ pick out a job not yet taken: jobPending_ stays true until
        // Collect, long after the text is gone. A stop wins over a waiting job, which is why the
        // destructor collects first.
        wake_.wait(guard, [&] { return stop_ || (jobPending_ && !resultReady_ && !jobText_.empty()); });
        if (stop_) return;
        std::string text = std::move(jobText_);
        // A moved-from string has no guaranteed content, and the wait above tests for emptiness.
        jobText_.clear();
        // The disk write runs without the mutex; otherwise the Collect in each Update would block
        // the frame until it ended.
        guard.unlock();
        std::string error;
        const bool ok = files::TryWriteWholeFile(file_, text, error);
        guard.lock();
        resultOk_ = ok;
        resultError_ = std::move(error);
        resultReady_ = true;
        wake_.notify_all();
    }
}

void KeyValueStore::Collect(bool wait) {
    // Read without the mutex because the worker never writes jobPending_; only StartWrite and
    // Collect do.
    if (!jobPending_) return;
    {
        std::unique_lock<std::mutex> guard(mutex_);
        if (!resultReady_) {
            if (!wait) return;
            // Not reached in the build without threads, where StartWrite sets resultReady_ before
            // it returns.
            wake_.wait(guard, [&] { return resultReady_; });
        }
        jobPending_ = false;
        resultReady_ = false;
    }
    // The result fields are read after unlocking: with jobPending_ false, the worker leaves them
    // alone until the next StartWrite. On failure savedRevision_ stays put, so the store remains
    // dirty.
    if (resultOk_) {
        if (jobRevision_ > savedRevision_) savedRevision_ = jobRevision_;
        ++saveCount_;
    } else {
        Log::Error("Could not write ", file_.string(), ": ", resultError_);
    }
}

namespace {
// Returns the pointer by reference, so that Current can fill it and IfOpen can look at it without
// opening a store.
std::unique_ptr<KeyValueStore>& Fallback() {
    static std::unique_ptr<KeyValueStore> fallback;
    return fallback;
}
}  // namespace

KeyValueStore& KeyValueStore::Current() {
    if (g_current) return *g_current;
    auto& fallback = Fallback();
    // Once opened, the default store lives until the program exits. Installing another only hides
    // it, and SetCurrent(nullptr) brings the same one back with its values.
    if (!fallback) fallback = std::make_unique<KeyValueStore>(DataFolder::File("prefs.json"));
    return *fallback;
}

KeyValueStore* KeyValueStore::IfOpen() { return g_current ? g_current : Fallback().get(); }

// Returning the previous store lets a caller put it back afterwards. Neither store is flushed by
// the switch.
KeyValueStore* KeyValueStore::SetCurrent(KeyValueStore* store) {
    KeyValueStore* previous = g_current;
    g_current = store;
    return previous;
}

}  // namespace eng
