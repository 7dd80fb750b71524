#pragma once

// The one way JSON from outside (files, answers of servers, stored records)
// becomes a document.
//
// Every reader of a document walks it recursively: a conversion to values,
// a copy, a writer. The parse itself runs on the heap (the library's
// iterative parser), and nesting deeper than kJsonMaxDepth arrays and
// objects is refused, so no file can take the stack of the walk that
// follows, whatever its size. No file an editor or a server writes comes
// near the limit.

#include <cstddef>
#include <string>

#include "base/JsonDocument.h"

namespace cairn {

// Arrays and objects nested deeper than this are refused; the root object
// or array is level 1.
constexpr unsigned kJsonMaxDepth = 256;

// Whether text that is not JSON at all is worth a log line: a reader that
// takes either JSON or plain text (the body of an answer) says quiet. Too
// deep a nesting is always logged.
enum class JsonSyntaxErrors { logged, quiet };

// Parses `length` bytes of `text` into `doc`. On a syntax error or nesting
// past kJsonMaxDepth it logs one line that starts with `what` (the reader
// and, where known, the file) and says why, leaves `doc` null and returns
// false; doc.HasParseError() is not the test, this result is.
bool parseJson(JsonDocument& doc, const char* text, size_t length, const char* what,
               JsonSyntaxErrors syntaxErrors = JsonSyntaxErrors::logged);
inline bool parseJson(JsonDocument& doc, const std::string& text, const char* what,
                      JsonSyntaxErrors syntaxErrors = JsonSyntaxErrors::logged) {
    return parseJson(doc, text.data(), text.size(), what, syntaxErrors);
}

}  // namespace cairn
