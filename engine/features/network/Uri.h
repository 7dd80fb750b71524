#pragma once
// The address of a WebSocket connection split into the pieces the
// connection needs. A plain value: parse() gives a filled Uri, or an empty
// one (isValid false) for a text it rejects.
#include <cstddef>
#include <cstdint>
#include <string>

namespace cairn {
namespace network {

class Uri {
public:
    // Texts longer than this are rejected: the pattern matcher recurses once
    // per character and would run out of stack on a long enough address.
    static constexpr size_t kMaxLength = 2048;

    // Accepts "scheme://user:password@host:port/path?query#fragment" with
    // every piece optional; a text without "://" is read as if a scheme
    // stood in front of it (the scheme then stays empty). Rejects the empty
    // text, a scheme that does not start with a letter, an unclosed "["
    // host, a port of other characters than digits and a port above 65535.
    // Safe on any thread; writes no log lines.
    static Uri parse(const std::string& text);

    bool isValid = false;
    // The scheme is "wss" or "https".
    bool isSecure = false;
    // Lower-cased; empty when the text had no scheme of its own.
    std::string scheme;
    std::string userName;
    std::string password;
    // As written: an IPv6 literal keeps its brackets.
    std::string host;
    // host without the brackets of an IPv6 literal.
    std::string hostName;
    // The text had a "//" authority.
    bool hasAuthority = false;
    // 0 when no port (or port 0) was given.
    uint16_t port = 0;
    // user[:password]@host[:port], rebuilt from the pieces.
    std::string authority;
    // path[?query][#fragment], each separator only before a non-empty piece.
    std::string pathQueryFragment;
    std::string path;
    std::string query;
    std::string fragment;
};

}  // namespace network
}  // namespace cairn
