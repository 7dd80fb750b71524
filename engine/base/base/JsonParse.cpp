/*
 * Parses JSON text into a document under a nesting limit. The reader sends its events to a handler
 * that counts open containers and passes each event on to the document, which builds its values
 * from them. A refusal by the handler stops the reader, and the outcome is then sorted into
 * success, too deep or bad syntax.
 */
#include "base/JsonParse.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

#include "base/Log.h"

namespace cairn {

namespace {

// Hands the parser's events on to the document and stops the parse at the
// first array or object past the limit.
class DepthBoundHandler {
public:
    explicit DepthBoundHandler(JsonDocument& doc) : _doc(doc) {}

    bool Null() { return _doc.Null(); }
    bool Bool(bool b) { return _doc.Bool(b); }
    bool Int(int i) { return _doc.Int(i); }
    bool Uint(unsigned i) { return _doc.Uint(i); }
    bool Int64(int64_t i) { return _doc.Int64(i); }
    bool Uint64(uint64_t i) { return _doc.Uint64(i); }
    bool Double(double d) { return _doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return _doc.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return _doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return _doc.Key(s, n, copy); }
    // The depth check comes first, so a refused container never reaches the document.
    bool StartObject() { return enter() && _doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --_depth;
        return _doc.EndObject(members);
    }
    bool StartArray() { return enter() && _doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --_depth;
        return _doc.EndArray(elements);
    }

    bool tooDeep() const { return _tooDeep; }

private:
    // With kJsonMaxDepth at 256, the 256th open container passes and the 257th stops the parse.
    bool enter() {
        if (++_depth <= kJsonMaxDepth) return true;
        _tooDeep = true;
        return false;
    }

    JsonDocument& _doc;
    unsigned _depth = 0;
    bool _tooDeep = false;
};

}  // namespace

bool parseJson(JsonDocument& doc, const char* text, size_t length, const char* what, JsonSyntaxErrors syntaxErrors) {
    if (!what) what = "JSON";
    doc.SetNull();
    if (!text) length = 0;
    // Declared outside the lambda because its error code and offset are read after Populate has
    // returned.
    JsonReader reader;
    bool tooDeep = false;
    auto generate = [&](JsonDocument& target) {
        DepthBoundHandler handler(target);
        rapidjson::MemoryStream bytes(text ? text : "", length);
        // The stream is bounded by length, so the text needs no terminator. The UTF-8 wrapper
        // skips a leading byte order mark.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
        const bool ok = !reader.Parse<rapidjson::kParseIterativeFlag>(in, handler).IsError();
        // The handler dies with this call, so its verdict is copied out.
        tooDeep = handler.tooDeep();
        return ok;
    };
    // Populate takes over the finished root value only if the generator returns true.
    doc.Populate(generate);
    if (!reader.HasParseError()) return true;
    doc.SetNull();
    // A refusal by the handler also shows up as a parse error of the reader, so this flag is what
    // tells it from bad syntax.
    if (tooDeep)
        log("%s: arrays and objects nested too deeply (past %u levels, at offset %zu), not read", what, kJsonMaxDepth,
            reader.GetErrorOffset());
    else if (syntaxErrors == JsonSyntaxErrors::logged)
        log("%s: not valid JSON (%s at offset %zu)", what, rapidjson::GetParseError_En(reader.GetParseErrorCode()),
            reader.GetErrorOffset());
    return false;
}

}  // namespace cairn
