#pragma once
// Event-style XML reading. `parse` reads a document with tinyxml2 and walks
// its tree; `parseIntrusive` runs our own in-place tokenizer (namespace
// `rapidxml`) over a mutable buffer, which allocates nothing per event.
#include <cstddef>
#include <string>
#include <vector>

namespace rapidxml {

// Raised by the tokenizer; caught by SAXParser::parseIntrusive and never
// let out of the platform layer.
class parse_error {
public:
    parse_error(const char* what, char* where) : _what(what), _where(where) {}
    const char* what() const noexcept { return _what; }
    template <class Ch = char>
    Ch* where() const {
        return reinterpret_cast<Ch*>(_where);
    }

private:
    const char* _what;
    char* _where;
};

// Low-level events: names and texts point into the buffer being parsed and
// are terminated in place only once the tokenizer has moved past them.
class xml_sax3_handler {
public:
    virtual ~xml_sax3_handler() = default;
    virtual void onStartElement(char* name, size_t length) = 0;
    virtual void onAttribute(char* name, size_t nameLength, char* value, size_t valueLength) = 0;
    virtual void onEndAttributes() = 0;
    virtual void onEndElement(char* name, size_t length) = 0;
    virtual void onText(char* text, size_t length) = 0;
};

// Collects the attributes of an element and re-emits whole elements with a
// null-terminated (name, value, ...) array.
class xml_sax2_handler : public xml_sax3_handler {
public:
    xml_sax2_handler() { _attributes.reserve(64); }
    ~xml_sax2_handler() override = default;

    void onStartElement(char* name, size_t length) override {
        _elementName = name;
        _elementNameLength = length;
    }
    void onAttribute(char* name, size_t, char* value, size_t) override {
        _attributes.push_back(name);
        _attributes.push_back(value);
    }
    void onEndAttributes() override;
    void onEndElement(char* name, size_t length) override { onElementEnd(name, length); }
    void onText(char* text, size_t length) override { onTextData(text, length); }

    virtual void onElement(const char* name, size_t length, const char** attributes, size_t count) = 0;
    virtual void onElementEnd(const char* name, size_t length) = 0;
    virtual void onTextData(const char* text, size_t length) = 0;

private:
    char* _elementName = nullptr;
    size_t _elementNameLength = 0;
    std::vector<const char*> _attributes;
};

// The tokenizer. The buffer must be writable and hold a zero byte after its
// `length` bytes. Throws parse_error on malformed input and on elements
// nested more than 1024 deep (the tokenizer recurses per element).
class xml_sax3_parser {
public:
    explicit xml_sax3_parser(xml_sax3_handler* handler) : _handler(handler) {}
    void parse(char* text, int length);

private:
    xml_sax3_handler* _handler;
    char* _end = nullptr;

    void parseNode(char*& text);
    void parseElement(char*& text);
    void parseAttributes(char*& text);
    void parseContents(char*& text);
    char* decodeUntil(char*& text, char stop);
    void skipTo(char*& text, const char* terminator);
};

}  // namespace rapidxml

namespace cairn {

class SAXParser;

// Receives the parser's events. `attributes` is (name0, value0, name1,
// value1, ..., null); the strings live only for the duration of the call.
class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    virtual void startElement(void* ctx, const char* name, const char** attributes) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* text, int length) = 0;
};

class SAXParser {
public:
    SAXParser() = default;
    ~SAXParser() = default;

    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator) { _delegator = delegator; }

    // tinyxml2 path. Returns false, with a logged error, for a document the
    // library could not parse; the events of what it did parse have been
    // delivered by then.
    bool parse(const char* data, size_t length);
    bool parse(const std::string& filename);

    // In-place path: `data` must be writable, zero-terminated after
    // `length` bytes, and is rewritten (terminators, decoded entities).
    bool parseIntrusive(char* data, size_t length);

    // Event forwarding used by both back ends.
    void startElement(void* ctx, const char* name, const char** attributes);
    void endElement(void* ctx, const char* name);
    void textHandler(void* ctx, const char* text, int length);

private:
    SAXDelegator* _delegator = nullptr;
};

}  // namespace cairn
