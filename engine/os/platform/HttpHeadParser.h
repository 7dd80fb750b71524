#pragma once
// Reads the header lines of HTTP answers as libcurl hands them over, one
// line at a time (status lines, fields, blank lines; each with or without
// its CR LF), and reports every complete head: the status code and the
// fields in arrival order, a repeated name joined onto its first entry
// with ", " (names compare without case). A folded line continues the
// field before it. Lines after a head and before the next status line are
// trailers and are ignored. A malformed status line ends the reading for
// good, and so does a final head whose Content-Length (without a
// Transfer-Encoding) is not one length: values that differ, or one past
// 63 bits, which libcurl would read as "until the connection closes" or
// by its last value, taking a cut body for a whole one. Used by the HTTP
// client, the URL session stand-in and the shell's requests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cairn {
namespace os {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

class HttpHeadParser {
public:
    using OnHead = std::function<void(long code, HttpFields& fields)>;
    explicit HttpHeadParser(OnHead onHead) : _onHead(std::move(onHead)) {}
    // False once the input is malformed.
    bool feedLine(const char* line, size_t size);
    bool failed() const { return _failed; }
    // A head has been reported, none was left unfinished and none was
    // malformed: a transfer that ends without it was cut short inside the
    // head.
    bool complete() const { return _heads > 0 && !_inHead && !_failed; }

private:
    void addField(std::string name, std::string value);
    OnHead _onHead;
    HttpFields _fields;
    long _code = 0;
    bool _inHead = false;
    int _heads = 0;
    bool _failed = false;
};

// The value of a field, or null.
const std::string* httpField(const HttpFields& fields, const char* name);
// A decimal of at most 18 digits and nothing else.
bool parseHttpInt64(const std::string& text, int64_t& out);
// A Content-Length value: decimal digits that fit 63 bits, or a list of
// such values that are all the same ("5, 5", as repeats are joined).
bool parseContentLength(const std::string& value, int64_t& out);
// "bytes <first>-<last>/<total>"; `total` is -1 for "*". `last`, when
// given, gets the last byte's position.
bool parseContentRange(const std::string& value, int64_t& first, int64_t& total, int64_t* last = nullptr);

}  // namespace os
}  // namespace cairn
