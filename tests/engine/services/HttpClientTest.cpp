/*
 * Runs HttpUrl::Parse over a table of address strings. An accepted address is checked part by
 * part: scheme flag, host, port and the target that would go in the request line. A refused one
 * only has to come back empty.
 */
#include <gtest/gtest.h>

#include "engine/services/HttpClient.h"

using eng::services::HttpUrl;

// Only plain http(s) addresses with a sane host and port are ever sent to:
// the address comes from a data file or the command line.
TEST(HttpUrl, SplitsHttpAddressesAndRefusesEverythingElse) {
    struct Case { const char* url; bool ok; bool https; const char* host; int port; const char* target; };
    const Case cases[] = {
        {"http://127.0.0.1:8090", true, false, "127.0.0.1", 8090, "/"},
        {"http://192.168.1.20:8090/", true, false, "192.168.1.20", 8090, "/"},
        {"https://scores.example/v1?x=1", true, true, "scores.example", 443, "/v1?x=1"},
        {"http://host?x", true, false, "host", 80, "/?x"},
        {"http://[::1]:9000/a", true, false, "::1", 9000, "/a"},
        {"ftp://host/", false},
        {"file:///etc/passwd", false},
        {"http://", false},
        {"http://host:", false},
        {"http://host:0", false},
        {"http://host:65536", false},
        {"http://host:80x", false},
        {"http://user@host/", false},
        {"http://ho st/", false},
        {"http://host/a b", false},
        {"http://host/a\r\nX-Injected: 1", false},
        {"http://host/#frag", false},
        {"HTTP://host/", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto u = HttpUrl::Parse(c.url);
        // An ASSERT, because the checks below dereference u.
        ASSERT_EQ(u.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(u->https, c.https);
        EXPECT_EQ(u->host, c.host);
        EXPECT_EQ(u->port, c.port);
        EXPECT_EQ(u->target, c.target);
    }
}
