#pragma once
// The share sheet: hand a picture and a message to whatever the platform
// shares with. One contract and the backend that is always there: the local
// sheet keeps the picture in the data folder and writes the message beside
// it (same name, ".txt"), then logs where both are, so a player on the
// desktop finds them. Platform backends (the browser's Web Share, a phone's
// sheet) replace it through SetCurrent and live in folders of their own.
//
// The outcome of a share is not reported back to the game.
#include <filesystem>
#include <string>

namespace eng {

struct ShareRequest {
    std::filesystem::path file;  // the attachment; empty: the message alone
    std::string mimeType;        // of the attachment, e.g. "image/png"
    std::string subject;
    std::string text;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // False when the platform could not take the request (logged).
    virtual bool Share(const ShareRequest& request) = 0;

    // The sheet in use: the one last set, else the local one.
    static ShareSheet& Current();
    // Null goes back to the local sheet; the caller keeps ownership.
    static void SetCurrent(ShareSheet* sheet);
};

// Keeps what is shared in the data folder: an attachment from elsewhere is
// copied in (a picture already there stays where it is), and the subject
// and message are written to the attachment's name with ".txt".
class LocalShareSheet final : public ShareSheet {
public:
    bool Share(const ShareRequest& request) override;
    // Where the last share put its files; empty before the first.
    const std::filesystem::path& LastPicture() const { return lastPicture_; }
    const std::filesystem::path& LastMessage() const { return lastMessage_; }

private:
    std::filesystem::path lastPicture_;
    std::filesystem::path lastMessage_;
};

}  // namespace eng
