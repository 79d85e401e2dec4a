/*
 * Copies both store links from the configuration when constructed, so a button press reads only
 * the component's own strings.
 */
#include "game/services/WebURL.h"

#include "engine/services/Links.h"
#include "game/services/ServicesConfig.h"

namespace tarrowin {

WebURL::WebURL() : ownStoreLink(ServicesConfig::Get().ownStoreLink), otherStoreLink(ServicesConfig::Get().otherStoreLink) {}

void WebURL::btnOne() { OpenConfiguredLink(ownStoreLink); }
void WebURL::btnTwo() { OpenConfiguredLink(otherStoreLink); }

void OpenConfiguredLink(const std::string& url) {
    if (url.empty()) return;
    // With no links service installed, the press does nothing.
    if (eng::services::Links* links = eng::services::Links::Installed()) links->Open(url);
}

}  // namespace tarrowin
