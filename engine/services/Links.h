#pragma once
// Opening a link in the system's browser or store. Only web links (http and
// https, one line, no spaces) go out; anything else is refused with a
// warning, whichever backend is installed. Backends only launch.
#include <string>
#include <string_view>

namespace eng::services {

// True for an http:// or https:// link with a host and no white space or
// control characters.
bool IsWebLink(std::string_view url);

class Links {
public:
    virtual ~Links();

    // True when the link was handed to the system.
    bool Open(std::string_view url);

    static Links* Install(Links* service);
    static Links* Installed();

protected:
    virtual bool Launch(const std::string& url) = 0;
};

// For runs without a desktop (headless loops, tools): the link is written to
// the log instead of being opened.
class LoggedLinks final : public Links {
protected:
    bool Launch(const std::string& url) override;
};

}  // namespace eng::services
