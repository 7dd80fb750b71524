// Network texts: the WebSocket address parser.
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "network/Uri.h"

using cairn::network::Uri;

CAIRN_FUZZ_TARGET(uri) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Uri uri = Uri::parse(text);
    if (!uri.isValid) {
        // A rejected text gives the empty Uri, whatever was parsed before.
        if (uri.isSecure || uri.hasAuthority || uri.port != 0 || !uri.scheme.empty() || !uri.host.empty() ||
            !uri.path.empty() || !uri.authority.empty() || !uri.pathQueryFragment.empty())
            std::abort();
        return;
    }
    // The rebuilt pieces hold what they were built from.
    if (uri.pathQueryFragment.compare(0, uri.path.size(), uri.path) != 0) std::abort();
    if (uri.authority.find(uri.host) == std::string::npos) std::abort();
    if (uri.hostName.size() > uri.host.size()) std::abort();
    if (!uri.host.empty() && uri.host[0] == '[' && uri.hostName != uri.host.substr(1, uri.host.size() - 2))
        std::abort();
    for (char c : uri.scheme)
        if (c >= 'A' && c <= 'Z') std::abort();
    // Parsing the pieces again agrees with the first parse.
    if (uri.hasAuthority && !uri.scheme.empty() && uri.password.empty() && uri.userName.empty() &&
        uri.host.find_first_of("@/?#") == std::string::npos) {
        const Uri again = Uri::parse(uri.scheme + "://" + uri.authority + uri.pathQueryFragment);
        if (!again.isValid || again.host != uri.host || again.port != uri.port || again.path != uri.path) std::abort();
    }
}
