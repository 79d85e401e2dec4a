/*
 * Checks links and passes the good ones to whichever backend derives from Links. Open holds the
 * one check, so a backend's Launch sees only links that passed IsWebLink. One backend at a time is
 * installed through a plain global pointer, which does not own it.
 */
#include "engine/services/Links.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng::services {
namespace {

Links* g_installed = nullptr;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // Only the text is folded to lower case, so the prefix must be given in lower case.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
           });
}

// A refused link goes into a log line; its control characters do not.
std::string Printable(std::string_view text) {
    std::string out(text.substr(0, 512));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace

bool IsWebLink(std::string_view url) {
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) rest = 8;
    else if (StartsWithNoCase(url, "http://")) rest = 7;
    else return false;
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

Links::~Links() {
    // A backend replaced earlier must not clear its successor.
    if (g_installed == this) g_installed = nullptr;
}

bool Links::Open(std::string_view url) {
    if (!IsWebLink(url)) {
        Log::Warning("Refused to open \"", Printable(url), "\": only http and https links are opened.");
        return false;
    }
    return Launch(std::string(url));
}

// Hands back the previous backend so the caller can restore it; null uninstalls.
Links* Links::Install(Links* service) {
    Links* previous = g_installed;
    g_installed = service;
    return previous;
}

Links* Links::Installed() { return g_installed; }

bool LoggedLinks::Launch(const std::string& url) {
    Log::Info("Link (not opened without a desktop): ", url);
    return true;
}

}  // namespace eng::services
