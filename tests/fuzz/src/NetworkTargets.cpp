// Network texts: the WebSocket address parser, HTTP response heads and the
// resume data of downloads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "network/Uri.h"
#include "platform/HttpHeadParser.h"
#include "platform/URLSession.h"

using namespace cairn;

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

// HTTP response heads as libcurl hands them over, line by line, with the
// field readers the URL session applies to them; and the resume data a
// cancelled download leaves on disk.
CAIRN_FUZZ_TARGET(http_head) {
    size_t heads = 0;
    os::HttpHeadParser parser([&heads](long, os::HttpFields& fields) {
        ++heads;
        int64_t n = 0, first = 0, total = 0;
        if (const std::string* v = os::httpField(fields, "Content-Length")) os::parseHttpInt64(*v, n);
        if (const std::string* v = os::httpField(fields, "Content-Range")) os::parseContentRange(*v, first, total);
    });
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] != '\n') continue;
        parser.feedLine(text + start, i + 1 - start);
        start = i + 1;
    }
    if (start < size) parser.feedLine(text + start, size - start);
}

CAIRN_FUZZ_TARGET(resume_data) {
    os::URLResumeData d;
    if (!os::URLResumeData::parse(std::string(reinterpret_cast<const char*>(data), size), d)) return;
    // What parses writes back to a blob that parses the same.
    os::URLResumeData again;
    const std::string blob = d.serialize();
    if (!blob.empty() && (!os::URLResumeData::parse(blob, again) || again.url != d.url || again.offset != d.offset))
        __builtin_trap();
}

// The header text of an HTTP client response as XMLHttpRequest reads it
// into its fields and status text.
#include <unordered_map>

#include "scripting/lua-bindings/manual/XmlHttpResponseHead.h"

CAIRN_FUZZ_TARGET(xhr_response_head) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unordered_map<std::string, std::string> fields;
    std::string statusText;
    xhr::parseResponseHead(text, &fields, &statusText);
    for (const auto& field : fields) {
        // A name ends at its line's first colon and never spans lines.
        if (field.first.find_first_of(":\n") != std::string::npos) std::abort();
        if (field.second.find('\n') != std::string::npos) std::abort();
    }
    if (!statusText.empty() &&
        (statusText.find(' ') == std::string::npos || statusText.find('\n') != std::string::npos))
        std::abort();
}
