#pragma once
// Links on a Linux desktop: xdg-open started directly (no shell), with the
// link as its one argument, detached so the game never waits for it.
#include <string>

#include "engine/services/Links.h"

namespace eng::services {

class XdgOpenLinks final : public Links {
public:
    // The program to start; tests point it at a stand-in.
    explicit XdgOpenLinks(std::string program = "xdg-open") : program_(std::move(program)) {}

protected:
    bool Launch(const std::string& url) override;

private:
    std::string program_;
};

}  // namespace eng::services
