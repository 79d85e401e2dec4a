#pragma once
// The browser's share sheet: the Web Share API with the picture as a file
// where the browser can share files (phones), else the picture downloads
// and the message goes to the clipboard.
#include "engine/services/ShareSheet.h"

namespace eng::platform::web {

class WebShareSheet final : public ShareSheet {
public:
    bool Share(const ShareRequest& request) override;
};

}  // namespace eng::platform::web
