#pragma once
// The share sheet on a Linux desktop: the local sheet keeps the picture and
// its message in the data folder; then the message goes to the clipboard
// where the window offers one, and the picture opens in the system's viewer
// (started without a shell, the path as one argument).
#include <functional>
#include <string>

#include "engine/services/ShareSheet.h"

namespace eng::services {

class DesktopShareSheet final : public eng::ShareSheet {
public:
    using Clipboard = std::function<void(const std::string& text)>;
    // An empty clipboard or viewer leaves that step out.
    explicit DesktopShareSheet(Clipboard clipboard, std::string viewer = "xdg-open")
        : clipboard_(std::move(clipboard)), viewer_(std::move(viewer)) {}

    bool Share(const eng::ShareRequest& request) override;
    const eng::LocalShareSheet& Local() const { return local_; }

private:
    eng::LocalShareSheet local_;
    Clipboard clipboard_;
    std::string viewer_;
};

}  // namespace eng::services
