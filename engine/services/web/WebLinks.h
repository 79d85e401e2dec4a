#pragma once
// Links in the browser: a new tab (window.open with noopener, so the page
// opened cannot reach back into the game's). The contract has already
// refused anything but an http or https link.
#include <string>

#include "engine/services/Links.h"

namespace eng::services {

class WebLinks final : public Links {
protected:
    bool Launch(const std::string& url) override;
};

}  // namespace eng::services
