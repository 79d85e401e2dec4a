#pragma once
// Two store-link buttons: the game's own store page and the page of another
// game by the same maker, both configured links opened in the system's
// browser. Nothing is recorded.
#include <string>

#include "engine/scene/Component.h"

namespace tarrowin {

class WebURL final : public eng::ComponentOf<WebURL> {
public:
    std::string ownStoreLink;    // filled from the services configuration
    std::string otherStoreLink;

    WebURL();
    void btnOne();
    void btnTwo();
};

// Opens a configured link through the installed links service; an empty link
// (left out of the configuration) is not opened.
void OpenConfiguredLink(const std::string& url);

}  // namespace tarrowin
