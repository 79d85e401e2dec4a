/*
 * Polling leads to a cheap look through an open directory handle, and only a name ending in .json
 * starts the full scan that allocates. The scan lists and sorts the files, then checks and raises
 * them one at a time. A raised file is deleted and a refused one renamed; if that fails, its path
 * goes into a set that later scans skip, so no message is raised twice by the same object.
 */
#include "engine/services/FolderPushMessages.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <random>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/FileAside.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"

namespace eng::services {
namespace {

constexpr std::uintmax_t kMaxMessageBytes = 64 * 1024;
constexpr size_t kMaxSenderBytes = 256;

// Each draw gives its low four bits to one hex digit, so the 32 digits carry 128 bits.
std::string NewToken() {
    std::random_device device;
    static const char* const kHex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += kHex[device() & 15u];
    return token;
}

// A sender goes into log lines: one line of printable text, nothing more.
bool PrintableSender(const std::string& from) {
    // The limit counts bytes, not characters. Bytes from 0x80 up pass, so UTF-8 names are
    // accepted, while line breaks and tabs are refused.
    if (from.empty() || from.size() > kMaxSenderBytes) return false;
    return std::none_of(from.begin(), from.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

}  // namespace

FolderPushMessages::FolderPushMessages(std::filesystem::path folder, double pollInterval)
    : folder_(folder.empty() ? DefaultFolder() : std::move(folder)), interval_(pollInterval) {
    files::CreateFolder(folder_);
    RaiseToken(NewToken());
}

FolderPushMessages::~FolderPushMessages() {
    if (dir_) closedir(static_cast<DIR*>(dir_));
}

bool FolderPushMessages::MayHoldMessages() {
    // The open folder is read again from its start: no allocation unless a
    // message (or something named like one) is there.
    if (!dir_) dir_ = opendir(folder_.c_str());
    // Without a handle the look cannot tell, so it answers yes and leaves the decision to the full
    // scan. The next look tries to open the folder again.
    if (!dir_) return true;
    DIR* d = static_cast<DIR*>(dir_);
    // The previous look left the stream at its end or at a match; without the rewind, later files
    // would be missed.
    rewinddir(d);
    while (const dirent* e = readdir(d)) {
        const size_t n = std::strlen(e->d_name);
        // More than five characters are required, so a file named just ".json" does not count; the
        // scan agrees, since such a name has no extension.
        if (n > 5 && std::strcmp(e->d_name + n - 5, ".json") == 0) return true;
    }
    return false;
}

std::filesystem::path FolderPushMessages::DefaultFolder() { return DataFolder::File("push-inbox"); }

void FolderPushMessages::Poll(double realTime) {
    // The flag lets the first call read at once, whatever the clock says. With an interval of 1.0,
    // a read at 5.0 makes calls before 6.0 return here.
    if (polled_ && realTime - lastPoll_ < interval_) return;
    polled_ = true;
    lastPoll_ = realTime;
    ReadInbox();
}

int FolderPushMessages::ReadInbox() {
    if (!MayHoldMessages()) return 0;
    // Paths are gathered before any is handled, because deleting and renaming change the folder
    // being walked.
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec) && !stuck_.count(it->path().string()))
            found.push_back(it->path());
    // Directory order is unspecified. Names compare as text, so "10.json" comes before "2.json".
    std::sort(found.begin(), found.end());
    int raised = 0;
    for (const auto& file : found) {
        std::string problem;
        if (Deliver(file, problem)) {
            ++raised;
            if (!files::DeleteFile(file)) stuck_.insert(file.string());
            continue;
        }
        // The new name ends in ".corrupt-" and a number, so its extension is no longer .json and
        // later scans pass it by.
        auto aside = KeepFileAside(file);
        if (!aside) stuck_.insert(file.string());
        Log::Warning("Push message ", file.string(), " is unusable (", problem, "); ",
                     aside ? Str("kept aside as ", aside->string()) : std::string("left where it is"), ".");
    }
    return raised;
}

bool FolderPushMessages::Deliver(const std::filesystem::path& file, std::string& problem) {
    std::error_code ec;
    // On failure file_size returns the largest value and sets ec, so ec is tested after the call;
    // the read below then reports the problem.
    if (std::filesystem::file_size(file, ec) > kMaxMessageBytes && !ec) {
        problem = Str("larger than ", kMaxMessageBytes / 1024, " KiB");
        return false;
    }
    auto text = files::ReadWholeFile(file);
    if (!text) {
        problem = "it cannot be read";
        return false;
    }
    JsonError error;
    auto root = TryParseJson(*text, error);
    if (!root) {
        problem = Str("parse error at line ", error.line, ", column ", error.column, ": ", error.message);
        return false;
    }
    // The object test must come first, since value() throws on other JSON types. A missing "from"
    // yields null, which fails the text test too.
    if (!root->is_object() || !root->value("from", nlohmann::json()).is_string()) {
        problem = "it needs an object with a \"from\" text";
        return false;
    }
    PushMessage m;
    m.from = (*root)["from"].get<std::string>();
    if (!PrintableSender(m.from)) {
        problem = "the sender is not one line of printable text";
        return false;
    }
    if (auto id = root->value("messageId", nlohmann::json()); id.is_string()) m.messageId = id.get<std::string>();
    // Values that are not text are kept as JSON text, so the number 5 arrives as "5".
    if (auto data = root->value("data", nlohmann::json()); data.is_object())
        for (const auto& [key, value] : data.items())
            m.data[key] = value.is_string() ? value.get<std::string>() : DumpJson(value, -1);
    RaiseMessage(std::move(m));
    return true;
}

}  // namespace eng::services
