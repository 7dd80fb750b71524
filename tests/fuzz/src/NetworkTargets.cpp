// Network readers: HTTP response heads as libcurl hands them over, line by
// line, with the field readers the URL session applies to them; and the
// resume data a cancelled download leaves on disk.
#include <cstdint>
#include <string>

#include "FuzzTarget.h"
#include "platform/os/HttpHeadParser.h"
#include "platform/os/URLSession.h"

using namespace cairn;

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
