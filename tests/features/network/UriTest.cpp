// The WebSocket address parser: a table of texts and the pieces they give.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "network/Uri.h"

using cairn::network::Uri;

namespace {

struct UriCase {
    const char* text;
    bool valid;
    const char* scheme = "";
    bool secure = false;
    const char* user = "";
    const char* password = "";
    const char* host = "";
    const char* hostName = "";
    unsigned port = 0;
    const char* authority = "";
    const char* path = "";
    const char* query = "";
    const char* fragment = "";
    const char* pathQueryFragment = "";
};

const UriCase kUriCases[] = {
    {"ws://example.com:8080/chat/room?id=7&x=1#top", true, "ws", false, "", "", "example.com", "example.com", 8080,
     "example.com:8080", "/chat/room", "id=7&x=1", "top", "/chat/room?id=7&x=1#top"},
    {"WSS://Example.COM/a", true, "wss", true, "", "", "Example.COM", "Example.COM", 0, "Example.COM", "/a", "", "",
     "/a"},
    {"HTTPS://h", true, "https", true, "", "", "h", "h", 0, "h", "", "", "", ""},
    {"wss://[2001:db8::1]:443", true, "wss", true, "", "", "[2001:db8::1]", "2001:db8::1", 443, "[2001:db8::1]:443", "",
     "", "", ""},
    {"ws://[::1]/p", true, "ws", false, "", "", "[::1]", "::1", 0, "[::1]", "/p", "", "", "/p"},
    {"example.com/socket", true, "", false, "", "", "example.com", "example.com", 0, "example.com", "/socket", "", "",
     "/socket"},
    {"example.com:9000", true, "", false, "", "", "example.com", "example.com", 9000, "example.com:9000", "", "", "",
     ""},
    {"ws://bob:secret@host:0/x", true, "ws", false, "bob", "secret", "host", "host", 0, "bob:secret@host", "/x", "", "",
     "/x"},
    {"ws://bob@host/", true, "ws", false, "bob", "", "host", "host", 0, "bob@host", "/", "", "", "/"},
    {"ws://:pw@host", true, "ws", false, "", "pw", "host", "host", 0, ":pw@host", "", "", "", ""},
    {"ws://host:", true, "ws", false, "", "", "host", "host", 0, "host", "", "", "", ""},
    {"ws://host:65535", true, "ws", false, "", "", "host", "host", 65535, "host:65535", "", "", "", ""},
    // "://" later in the text: the scheme is its own, and the rest is a path.
    {"ws:x://y?q#f", true, "ws", false, "", "", "", "", 0, "", "x://y", "q", "f", "x://y?q#f"},
    {"ws://host?only=query", true, "ws", false, "", "", "host", "host", 0, "host", "", "only=query", "", "?only=query"},
    // A port that does not fit in 16 bits would wrap to another port.
    {"ws://host:70000/", false},
    {"ws://host:65536", false},
    {"ws://host:99999999999999999999", false},
    {"ws://host:80a/", false},
    {"ws://[::1/", false},
    {"1ws://host/", false},
    // No "://": "abc://" goes in front, and "http:abc" reads as a host with
    // a port of letters.
    {"http:abc", false},
    {"", false},
};

void expectCase(const UriCase& c) {
    SCOPED_TRACE(c.text);
    const Uri uri = Uri::parse(c.text);
    EXPECT_EQ(uri.isValid, c.valid);
    if (!c.valid) {
        // A rejected text leaves every field as a new Uri has it.
        EXPECT_FALSE(uri.isSecure);
        EXPECT_FALSE(uri.hasAuthority);
        EXPECT_EQ(uri.port, 0);
        EXPECT_EQ(uri.scheme + uri.userName + uri.password + uri.host + uri.hostName + uri.authority + uri.path +
                      uri.query + uri.fragment + uri.pathQueryFragment,
                  "");
        return;
    }
    EXPECT_EQ(uri.scheme, c.scheme);
    EXPECT_EQ(uri.isSecure, c.secure);
    EXPECT_EQ(uri.userName, c.user);
    EXPECT_EQ(uri.password, c.password);
    EXPECT_EQ(uri.host, c.host);
    EXPECT_EQ(uri.hostName, c.hostName);
    EXPECT_EQ(uri.port, c.port);
    EXPECT_EQ(uri.authority, c.authority);
    EXPECT_EQ(uri.path, c.path);
    EXPECT_EQ(uri.query, c.query);
    EXPECT_EQ(uri.fragment, c.fragment);
    EXPECT_EQ(uri.pathQueryFragment, c.pathQueryFragment);
}

TEST(UriTest, TableOfAddresses) {
    for (const UriCase& c : kUriCases) expectCase(c);
}

TEST(UriTest, AuthorityFlagFollowsTheDoubleSlash) {
    EXPECT_TRUE(Uri::parse("ws://h/p").hasAuthority);
    EXPECT_FALSE(Uri::parse("ws:x://y").hasAuthority);
}

// The matcher recurses per character: an address far past any real one is
// refused instead of overflowing the stack.
TEST(UriTest, OverlongAddressIsRejectedNotMatched) {
    const std::string longest = "ws://h/" + std::string(Uri::kMaxLength - 7, 'a');
    EXPECT_TRUE(Uri::parse(longest).isValid);
    EXPECT_FALSE(Uri::parse(longest + "a").isValid);
    EXPECT_FALSE(Uri::parse("ws://h/" + std::string(1 << 20, 'a')).isValid);
}

TEST(UriTest, ParsesOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &ok] {
            for (int i = 0; i < 50; ++i) ok[t] += Uri::parse("wss://u:p@h" + std::to_string(i) + ":1/x?y#z").isValid;
        });
    }
    for (auto& t : threads) t.join();
    for (int n : ok) EXPECT_EQ(n, 50);
}

}  // namespace
