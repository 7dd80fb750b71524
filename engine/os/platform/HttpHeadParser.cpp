#include "platform/HttpHeadParser.h"

#include <strings.h>

#include <cstdint>

namespace cairn {
namespace os {
namespace http_head_parser {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void trim(std::string& s) {
    size_t b = 0;
    while (b < s.size() && isBlank(s[b])) ++b;
    size_t e = s.size();
    while (e > b && isBlank(s[e - 1])) --e;
    s = s.substr(b, e - b);
}

// Decimal digits and nothing else, that fit 63 bits.
bool parseDecimal(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        if (v > (INT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

}  // namespace http_head_parser

using namespace http_head_parser;

bool HttpHeadParser::feedLine(const char* line, size_t size) {
    if (_failed) return false;
    while (size > 0 && (line[size - 1] == '\n' || line[size - 1] == '\r')) --size;
    std::string text(line, size);
    if (text.compare(0, 5, "HTTP/") == 0) {
        // "HTTP/1.1 200 OK", "HTTP/2 404": three digits after the first blank.
        const size_t space = text.find(' ');
        bool ok = space != std::string::npos && text.size() >= space + 4;
        long code = 0;
        for (size_t i = space + 1; ok && i < space + 4; ++i) {
            ok = text[i] >= '0' && text[i] <= '9';
            code = code * 10 + (text[i] - '0');
        }
        if (!ok || code < 100 || (text.size() > space + 4 && text[space + 4] != ' ')) {
            _failed = true;
            return false;
        }
        _code = code;
        _fields.clear();
        _inHead = true;
        return true;
    }
    if (!_inHead) return true;
    if (text.empty()) {
        _inHead = false;
        int64_t length = 0;
        const std::string* contentLength = httpField(_fields, "Content-Length");
        if (_code >= 200 && contentLength && !httpField(_fields, "Transfer-Encoding") &&
            !parseContentLength(*contentLength, length)) {
            _failed = true;
            return false;
        }
        ++_heads;
        if (_onHead) _onHead(_code, _fields);
        _fields.clear();
        return true;
    }
    if (isBlank(text[0])) {
        trim(text);
        if (!_fields.empty() && !text.empty()) {
            std::string& v = _fields.back().second;
            if (!v.empty()) v += ' ';
            v += text;
        }
        return true;
    }
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return true;  // not a field: skipped
    std::string name = text.substr(0, colon);
    std::string value = text.substr(colon + 1);
    trim(name);
    trim(value);
    if (name.empty()) return true;
    addField(std::move(name), std::move(value));
    return true;
}

void HttpHeadParser::addField(std::string name, std::string value) {
    for (auto& f : _fields) {
        if (strcasecmp(f.first.c_str(), name.c_str()) == 0) {
            f.second += ", ";
            f.second += value;
            return;
        }
    }
    _fields.emplace_back(std::move(name), std::move(value));
}

const std::string* httpField(const HttpFields& fields, const char* name) {
    for (const auto& f : fields)
        if (strcasecmp(f.first.c_str(), name) == 0) return &f.second;
    return nullptr;
}

bool parseHttpInt64(const std::string& text, int64_t& out) { return text.size() <= 18 && parseDecimal(text, out); }

bool parseContentLength(const std::string& value, int64_t& out) {
    bool any = false;
    int64_t first = 0;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        std::string item = value.substr(start, end - start);
        trim(item);
        int64_t v = 0;
        if (!parseDecimal(item, v) || (any && v != first)) return false;
        first = v;
        any = true;
        start = end + 1;
    }
    out = first;
    return any;
}

bool parseContentRange(const std::string& value, int64_t& first, int64_t& total, int64_t* last) {
    if (value.compare(0, 6, "bytes ") != 0) return false;
    const std::string range = value.substr(6);
    const size_t dash = range.find('-'), slash = range.find('/');
    if (dash == std::string::npos || slash == std::string::npos || slash < dash) return false;
    int64_t a = 0, b = 0, t = -1;
    if (!parseHttpInt64(range.substr(0, dash), a) || !parseHttpInt64(range.substr(dash + 1, slash - dash - 1), b) ||
        b < a)
        return false;
    const std::string totalText = range.substr(slash + 1);
    if (totalText != "*" && (!parseHttpInt64(totalText, t) || t <= b)) return false;
    first = a;
    total = t;
    if (last) *last = b;
    return true;
}

}  // namespace os
}  // namespace cairn
