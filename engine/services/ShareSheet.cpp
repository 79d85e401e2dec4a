/*
 * Sharing settles where the picture lives, copying it into the data folder if needed, then writes
 * the message beside it and remembers both paths. A failure at any step returns false before the
 * paths are updated, so they still describe the last share that succeeded.
 */
#include "engine/services/ShareSheet.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"

namespace eng {
namespace {

ShareSheet* g_current = nullptr;

LocalShareSheet& Local() {
    static LocalShareSheet local;
    return local;
}

// Compares only the direct parent, with links and dots resolved, so a picture in a subfolder
// counts as outside and is copied up. A path that can't be resolved counts as outside too.
bool InsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::weakly_canonical(file.parent_path(), ec);
    if (ec) return false;
    const std::filesystem::path b = std::filesystem::weakly_canonical(folder, ec);
    return !ec && a == b;
}

}  // namespace

ShareSheet& ShareSheet::Current() { return g_current ? *g_current : Local(); }

void ShareSheet::SetCurrent(ShareSheet* sheet) { g_current = sheet; }

bool LocalShareSheet::Share(const ShareRequest& request) {
    const std::filesystem::path& folder = DataFolder::Get();
    std::filesystem::path picture;
    if (!request.file.empty()) {
        if (!files::FileExists(request.file)) {
            Log::Error("Nothing to share: the picture '", request.file.string(), "' does not exist.");
            return false;
        }
        picture = request.file;
        if (!InsideFolder(picture, folder)) {
            std::optional<std::string> bytes = files::ReadWholeFile(request.file);
            picture = folder / request.file.filename();
            if (!bytes || !files::WriteWholeFile(picture, *bytes)) {
                Log::Error("The picture '", request.file.string(), "' could not be copied to '", picture.string(), "' to share.");
                return false;
            }
        }
    }
    std::filesystem::path message = picture.empty() ? folder / "shared.txt" : picture;
    // A picture "shot.png" gives "shot.txt"; without a picture the name is already "shared.txt".
    message.replace_extension(".txt");
    std::string body = request.subject.empty() ? request.text : request.subject + "\n\n" + request.text;
    body += "\n";
    if (!files::WriteWholeFile(message, body)) return false;
    // Becomes empty after a message-only share, which tells DesktopShareSheet there is nothing to
    // open.
    lastPicture_ = picture;
    lastMessage_ = message;
    if (picture.empty()) Log::Info("Shared: the message is in ", message.string());
    else Log::Info("Shared: the picture is ", picture.string(), " and its message is in ", message.string());
    return true;
}

}  // namespace eng
