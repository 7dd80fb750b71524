/*
 * Splits an address into its parts with three nested patterns: the whole text, then authority and
 * path, then the authority alone. Uri::parse matches them in that order and returns a default Uri
 * as soon as one step fails; isValid is set only after all have passed. The combined fields are
 * then rebuilt from the parts, so they can differ from the input text.
 */
#include "network/Uri.h"

#include <cctype>
#include <regex>

namespace cairn {
namespace network {
namespace uri_cpp {

// Compiled once per process on first use (static locals are thread-safe to
// initialise) and only read afterwards.
const std::regex& schemePattern() {
    // Groups: scheme, everything up to the query, query, fragment.
    static const std::regex pattern("([a-zA-Z][a-zA-Z0-9+.-]*):([^?#]*)(?:\\?([^#]*))?(?:#(.*))?",
                                    std::regex::ECMAScript);
    return pattern;
}

const std::regex& authorityAndPathPattern() {
    static const std::regex pattern("//([^/]*)(/.*)?", std::regex::ECMAScript);
    return pattern;
}

const std::regex& authorityPattern() {
    // Groups: user, password, host, port digits. The bracketed form lets an IPv6 host contain
    // colons, which would otherwise start the port.
    static const std::regex pattern("(?:([^@:]*)(?::([^@]*))?@)?(\\[[^\\]]*\\]|[^\\[:]*)(?::(\\d*))?",
                                    std::regex::ECMAScript);
    return pattern;
}

// Decimal digits only (the pattern saw to that); false past 65535, where a
// 16-bit port would wrap to another port.
bool portFromDigits(const std::string& digits, uint16_t* port) {
    unsigned long value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned long>(c - '0');
        // Checking after each digit also keeps value from overflowing, however many digits there
        // are.
        if (value > 65535) return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace uri_cpp

Uri Uri::parse(const std::string& text) {
    // The length is limited before matching, as regex engines may recurse deeper with longer
    // input.
    if (text.empty() || text.size() > kMaxLength) return Uri();

    std::string copy = text;
    const bool ownScheme = copy.find("://") != std::string::npos;
    if (!ownScheme) copy.insert(0, "abc://");

    std::smatch schemeMatch;
    if (!std::regex_match(copy, schemeMatch, uri_cpp::schemePattern())) return Uri();

    Uri uri;
    if (ownScheme) {
        uri.scheme = schemeMatch.str(1);
        for (char& c : uri.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        uri.isSecure = uri.scheme == "wss" || uri.scheme == "https";
    }

    const std::string rest = schemeMatch.str(2);
    std::smatch restMatch;
    if (std::regex_match(rest, restMatch, uri_cpp::authorityAndPathPattern())) {
        const std::string authorityText = restMatch.str(1);
        std::smatch authorityMatch;
        if (!std::regex_match(authorityText, authorityMatch, uri_cpp::authorityPattern())) return Uri();
        const std::string digits = authorityMatch.str(4);
        if (!digits.empty() && !uri_cpp::portFromDigits(digits, &uri.port)) return Uri();
        uri.hasAuthority = true;
        uri.userName = authorityMatch.str(1);
        uri.password = authorityMatch.str(2);
        uri.host = authorityMatch.str(3);
        uri.path = restMatch.str(2);
    } else {
        uri.path = rest;
    }
    uri.query = schemeMatch.str(3);
    uri.fragment = schemeMatch.str(4);
    uri.isValid = true;

    // "user:pw@host:080" becomes "user:pw@host:80"; port 0 is left out.
    if (!uri.userName.empty() || !uri.password.empty()) {
        uri.authority += uri.userName;
        if (!uri.password.empty()) uri.authority += ":" + uri.password;
        uri.authority += "@";
    }
    uri.authority += uri.host;
    if (uri.port != 0) uri.authority += ":" + std::to_string(uri.port);

    uri.pathQueryFragment = uri.path;
    // Empty parts lose their mark: "/a?#f" becomes "/a#f".
    if (!uri.query.empty()) uri.pathQueryFragment += "?" + uri.query;
    if (!uri.fragment.empty()) uri.pathQueryFragment += "#" + uri.fragment;

    if (!uri.host.empty()) {
        if (uri.host[0] == '[') {
            const size_t last = uri.host.rfind(']');
            // "[::1]" has its last bracket at 4, so three characters from 1 give "::1".
            uri.hostName = last != std::string::npos && last > 0 ? uri.host.substr(1, last - 1) : std::string();
        } else {
            uri.hostName = uri.host;
        }
    }
    return uri;
}

}  // namespace network
}  // namespace cairn
