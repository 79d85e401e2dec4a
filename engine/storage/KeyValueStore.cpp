#include "engine/storage/KeyValueStore.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <system_error>

#include "engine/core/FloatText.h"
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
    if (std::isnan(value)) return {{kNonFinite, "nan"}};
    if (std::isinf(value)) return {{kNonFinite, value > 0 ? "inf" : "-inf"}};
    // The double nearest the float's shortest text prints short ("0.1", not
    // "0.10000000149011612"); fall back to the exact widening if that double
    // would not narrow back to the same bits.
    const double shortest = std::strtod(ShortestText(value, FloatStyle::General).c_str(), nullptr);
    if (BitCast<uint32_t>(static_cast<float>(shortest)) == BitCast<uint32_t>(value)) return shortest;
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

KeyValueStore* g_current = nullptr;

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void KeyValueStore::Load() {
    if (!files::FileExists(file_)) return;
    auto text = files::ReadWholeFile(file_);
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
    std::map<std::string, Value, std::less<>> loaded;
    for (auto it = root->cbegin(); it != root->cend(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        auto wrongKind = [&](std::string_view what) {
            KeepAside(Str("key \"", key, "\" holds ", what, ", not an int, float or text"));
        };
        if (v.is_string()) {
            loaded.emplace(key, v.get<std::string>());
        } else if (v.is_number_integer()) {
            // Both signed and unsigned JSON integers land here.
            if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                                       : v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
                return wrongKind("an integer outside the int32 range");
            loaded.emplace(key, static_cast<int32_t>(v.get<int64_t>()));
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // From half an ulp above the largest float, narrowing gives infinity.
            if (std::fabs(d) >= 0x1.ffffffp127)
                return wrongKind("a number outside the float range");
            loaded.emplace(key, static_cast<float>(d));
        } else if (v.is_object() && v.size() == 1 && v.contains(kNonFinite) && v[kNonFinite].is_string()) {
            const std::string& s = v[kNonFinite].get_ref<const std::string&>();
            if (s == "nan") loaded.emplace(key, std::numeric_limits<float>::quiet_NaN());
            else if (s == "inf") loaded.emplace(key, std::numeric_limits<float>::infinity());
            else if (s == "-inf") loaded.emplace(key, -std::numeric_limits<float>::infinity());
            else return wrongKind(Str("the unknown float \"", s, "\""));
        } else {
            return wrongKind(KindName(v));
        }
    }
    values_ = std::move(loaded);
}

void KeyValueStore::KeepAside(const std::string& problem) {
    // Never delete a broken file: it may be the only copy of a player's progress.
    std::filesystem::path aside;
    for (int n = 1; n <= 1000 && aside.empty(); ++n) {
        std::filesystem::path candidate = file_;
        candidate += Str(".corrupt-", n);
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) aside = candidate;
    }
    std::error_code ec;
    if (aside.empty()) ec = std::make_error_code(std::errc::file_exists);
    else std::filesystem::rename(file_, aside, ec);
    if (ec)
        Log::Warning("Stored preferences ", file_.string(), " are unusable (", problem, "); could not move them to ",
                     aside.empty() ? file_.string() + ".corrupt-<n>" : aside.string(), " (", ec.message(),
                     "); starting empty");
    else
        Log::Warning("Stored preferences ", file_.string(), " are unusable (", problem, "); kept as ",
                     aside.string(), "; starting empty");
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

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
        if (old && BitCast<uint32_t>(*old) == BitCast<uint32_t>(value)) return;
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
    Changed();
}

void KeyValueStore::Changed() {
    ++revision_;
    if (autoFlush_) Flush();
}

bool KeyValueStore::Flush() {
    if (!IsDirty()) return true;
    if (attemptedRevision_ == revision_) return false;
    attemptedRevision_ = revision_;

    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) root[key] = *i;
        else if (const float* f = std::get_if<float>(&value)) root[key] = FloatToJson(*f);
        else root[key] = std::get<std::string>(value);
    }
    std::string text = DumpJson(root, 2);
    text += '\n';
    if (!files::WriteWholeFile(file_, text)) return false;
    savedRevision_ = revision_;
    return true;
}

namespace {
std::unique_ptr<KeyValueStore>& Fallback() {
    static std::unique_ptr<KeyValueStore> fallback;
    return fallback;
}
}  // namespace

KeyValueStore& KeyValueStore::Current() {
    if (g_current) return *g_current;
    auto& fallback = Fallback();
    if (!fallback) fallback = std::make_unique<KeyValueStore>(DataFolder::File("prefs.json"));
    return *fallback;
}

KeyValueStore* KeyValueStore::IfOpen() { return g_current ? g_current : Fallback().get(); }

KeyValueStore* KeyValueStore::SetCurrent(KeyValueStore* store) {
    KeyValueStore* previous = g_current;
    g_current = store;
    return previous;
}

}  // namespace eng
