#pragma once
// How "cc.XMLHttpRequest" reads the header text the HTTP client hands over
// (network/HttpResponse.h): lines split at "\n"; a line with ":" is a field
// (name before the first ":", value after it, its leading blank kept; a
// later field of the same name replaces the value); any other line is a
// status line if one of its blank-separated tokens contains "HTTP": the
// next token and the rest of the line, joined by one blank, become the
// status text (a missing code or reason is empty).
#include <string>
#include <unordered_map>

namespace cairn {
namespace xhr {

void parseResponseHead(const std::string& text, std::unordered_map<std::string, std::string>* fields,
                       std::string* statusText);

}  // namespace xhr
}  // namespace cairn
