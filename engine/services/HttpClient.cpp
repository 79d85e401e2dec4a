/*
 * Splits an address into scheme, host, port and target, refusing it at the first part that breaks
 * the rules, so callers get a complete result or none. Checking an address is the same parse with
 * its result dropped.
 */
#include "engine/services/HttpClient.h"

#include <cctype>
#include <charconv>

namespace eng::services {

std::optional<HttpUrl> HttpUrl::Parse(std::string_view url) {
    HttpUrl u;
    if (url.substr(0, 7) == "http://") url.remove_prefix(7);
    else if (url.substr(0, 8) == "https://") {
        url.remove_prefix(8);
        u.https = true;
        u.port = 443;
    } else
        return std::nullopt;
    const size_t slash = url.find_first_of("/?");
    std::string_view authority = url.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
    if (authority.empty()) return std::nullopt;
    std::string_view host = authority, port;
    // Brackets are handled apart because an IPv6 host contains colons itself; "[::1]:8080" gives
    // host "::1" and port "8080".
    if (authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
        for (char c : host)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
    } else {
        const size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        for (char c : host)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    // A port view that was never assigned has null data, which tells "host" from "host:". The
    // first keeps the scheme's default port, the second is refused.
    if (authority.front() != '[' && port.data() && port.empty()) return std::nullopt;
    if (!port.empty()) {
        int p = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
        // Parsing must use up all the text, so "80a" fails, as do 0 and 65536.
        if (ec != std::errc() || end != port.data() + port.size() || p < 1 || p > 65535) return std::nullopt;
        u.port = p;
    }
    for (char c : rest)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '#') return std::nullopt;
    u.host = std::string(host);
    u.target = rest.empty() ? "/" : std::string(rest);
    // A query straight after the host still needs a path: "?a=1" becomes "/?a=1".
    if (u.target.front() == '?') u.target.insert(u.target.begin(), '/');
    return u;
}

bool IsHttpUrl(std::string_view url) { return HttpUrl::Parse(url).has_value(); }

std::string JoinUrl(std::string_view base, std::string_view path) {
    std::string out(base);
    while (!out.empty() && out.back() == '/') out.pop_back();
    if (path.empty() || path.front() != '/') out += '/';
    out.append(path);
    return out;
}

}  // namespace eng::services
