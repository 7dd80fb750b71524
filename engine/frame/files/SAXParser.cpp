/*
 * Turns XML text into start, end and text calls on a delegator, by one of two routes. The parse
 * route lets tinyxml2 build the whole tree and then visits it, so a document that fails to parse
 * yields no events. The parseIntrusive route walks the caller's buffer by recursive descent, from
 * parseNode to parseElement to parseContents and back, and sends events as it goes, so those
 * before an error have already been delivered. It writes terminators and decoded characters into
 * that buffer, and a terminator may land on markup, so the order of reading and writing matters
 * throughout.
 */
#include "files/SAXParser.h"

#include <tinyxml2.h>

#include <cstring>

#include "base/Log.h"
#include "files/FileUtils.h"

namespace rapidxml {

namespace {

// Deep enough for any real document; deeper input is refused instead of
// running the tokenizer's recursion off the stack.
constexpr int kSaxMaxDepth = 1024;

inline bool saxIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool saxIsNodeNameChar(char c) { return c != 0 && !saxIsSpace(c) && c != '/' && c != '>' && c != '?'; }

inline bool saxIsAttributeNameChar(char c) {
    return c != 0 && !saxIsSpace(c) && c != '!' && c != '/' && c != '<' && c != '=' && c != '>' && c != '?';
}

// One table of digit values serves decimal and hexadecimal references, so a
// decimal reference also takes a-f as digits; documents in the wild rely on
// nothing else, and the result is bounded below.
inline unsigned saxDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return 0xFF;
}

// Writes one to four bytes and moves out past them, with six low bits in each trailing byte: 0xE9
// becomes 0xC3 0xA9, and 0x20AC becomes 0xE2 0x82 0xAC. Codes above 0x10FFFF have to be refused by
// the caller, as decodeUntil does.
inline void saxWriteUtf8(char*& out, unsigned long code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Counts one parseNode call for as long as it lives. When the constructor throws, the destructor
// does not run, so the constructor takes back its own increment; otherwise each refusal would
// lower the limit for later documents on the same thread.
struct SaxDepthGuard {
    explicit SaxDepthGuard(int& depth, char* where) : _depth(depth) {
        if (++_depth > kSaxMaxDepth) {
            --_depth;
            throw parse_error("document nested too deeply", where);
        }
    }
    ~SaxDepthGuard() { --_depth; }
    int& _depth;
};

// Per thread, so parsers on different threads do not add up, while a parse started from inside an
// event handler counts on from the outer one's depth.
thread_local int t_saxDepth = 0;

}  // namespace

// Ends the element name with a zero just for the onElement call. The byte after the name may be
// the '>' or '/' that parseElement looks at next, so it has to be put back before returning.
void xml_sax2_handler::onEndAttributes() {
    static const char* const kNoAttributes[1] = {nullptr};
    char saved = _elementName[_elementNameLength];
    _elementName[_elementNameLength] = 0;
    size_t count = _attributes.size();
    if (count == 0) {
        onElement(_elementName, _elementNameLength, const_cast<const char**>(kNoAttributes), 0);
    } else {
        // count was taken before the closing null goes in, so it is the number of strings: two
        // attributes give 4. data() is read after push_back, which may move the array.
        _attributes.push_back(nullptr);
        onElement(_elementName, _elementNameLength, _attributes.data(), count);
    }
    _attributes.clear();
    _elementName[_elementNameLength] = saved;
}

// Skips a UTF-8 byte order mark, then reads nodes until the end or a zero byte. Several top-level
// elements are accepted, but text outside an element raises parse_error.
void xml_sax3_parser::parse(char* text, int length) {
    if (text == nullptr || length <= 0) return;
    _end = text + length;
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        text += 3;
    }
    for (;;) {
        while (text < _end && saxIsSpace(*text)) ++text;
        if (text >= _end || *text == 0) break;
        if (*text != '<') throw parse_error("expected <", text);
        ++text;
        parseNode(text);
    }
}

void xml_sax3_parser::skipTo(char*& text, const char* terminator) {
    size_t n = strlen(terminator);
    for (;;) {
        if (text >= _end || *text == 0) throw parse_error("unexpected end of data", text);
        if (static_cast<size_t>(_end - text) >= n && memcmp(text, terminator, n) == 0) {
            text += n;
            return;
        }
        ++text;
    }
}

// Entered with text just after the '<'. Declarations, comments, CDATA sections and processing
// instructions are passed over with no event, so CDATA content is not reported as text on this
// route.
void xml_sax3_parser::parseNode(char*& text) {
    SaxDepthGuard guard(t_saxDepth, text);
    size_t left = static_cast<size_t>(_end - text);
    auto startsWith = [&](const char* s) {
        size_t n = strlen(s);
        return left >= n && memcmp(text, s, n) == 0;
    };
    if (startsWith("!DOCTYPE") && left > 8 && saxIsSpace(text[8])) {
        text += 9;
        // Bracket depth keeps a '>' inside the internal subset from ending the declaration: the
        // one closing an ELEMENT entry is read at depth 1 and passed over, the one after the final
        // ']' at depth 0 ends it.
        int depth = 0;
        for (;;) {
            if (text >= _end || *text == 0) throw parse_error("unexpected end of data", text);
            char c = *text++;
            if (c == '[') {
                ++depth;
            } else if (c == ']') {
                if (depth > 0) --depth;
            } else if (c == '>' && depth == 0) {
                return;
            }
        }
    }
    // This test and the CDATA one have to come before the bare '!' test, which matches both and
    // would end a comment at the first '>' inside it. Stepping over the opener first keeps its
    // dashes from counting as part of the terminator.
    if (startsWith("!--")) {
        text += 3;
        skipTo(text, "-->");
        return;
    }
    if (startsWith("![CDATA[")) {
        text += 8;
        skipTo(text, "]]>");
        return;
    }
    if (startsWith("!")) {
        ++text;
        skipTo(text, ">");
        return;
    }
    if (startsWith("?")) {
        ++text;
        skipTo(text, "?>");
        return;
    }
    parseElement(text);
}

void xml_sax3_parser::parseElement(char*& text) {
    char* name = text;
    while (text < _end && saxIsNodeNameChar(*text)) ++text;
    if (text == name) throw parse_error("expected element name", text);
    char* nameEnd = text;
    size_t nameLength = static_cast<size_t>(nameEnd - name);
    _handler->onStartElement(name, nameLength);
    while (text < _end && saxIsSpace(*text)) ++text;
    parseAttributes(text);
    _handler->onEndAttributes();
    if (text < _end && *text == '/' && text + 1 < _end && text[1] == '>') {
        // Moving on comes first: with no space before it, the '/' is the very byte that the name's
        // terminator overwrites.
        text += 2;
        *nameEnd = 0;
        _handler->onEndElement(name, nameLength);
    } else if (text < _end && *text == '>') {
        ++text;
        parseContents(text);
        *nameEnd = 0;
        _handler->onEndElement(name, nameLength);
    } else {
        throw parse_error("expected >", text);
    }
}

void xml_sax3_parser::parseAttributes(char*& text) {
    while (text < _end && saxIsAttributeNameChar(*text)) {
        char* name = text;
        while (text < _end && saxIsAttributeNameChar(*text)) ++text;
        char* nameEnd = text;
        while (text < _end && saxIsSpace(*text)) ++text;
        if (text >= _end || *text != '=') throw parse_error("expected =", text);
        // Passed before the name is terminated, since an '=' directly after the name is the byte
        // that becomes zero.
        ++text;
        *nameEnd = 0;
        while (text < _end && saxIsSpace(*text)) ++text;
        if (text >= _end || (*text != '\'' && *text != '"')) throw parse_error("expected ' or \"", text);
        char quote = *text++;
        char* value = text;
        // Entities only shrink the value, so valueEnd is at or before the closing quote. The zero
        // goes in after text has passed the quote, because without entities both are the same
        // byte.
        char* valueEnd = decodeUntil(text, quote);
        if (text >= _end || *text != quote) throw parse_error("expected ' or \"", text);
        ++text;
        *valueEnd = 0;
        _handler->onAttribute(name, static_cast<size_t>(nameEnd - name), value, static_cast<size_t>(valueEnd - value));
        while (text < _end && saxIsSpace(*text)) ++text;
    }
}

// Decodes entity references in place from `text` up to `stop` (or the end
// of the data) and returns the end of the decoded bytes; `text` is left on
// the stop byte.
char* xml_sax3_parser::decodeUntil(char*& text, char stop) {
    // out never overtakes text, since each reference is longer than the bytes it yields: &#x41; is
    // six bytes and gives 4 * 16 + 1 = 65, the single byte A. An unknown name such as &foo; is
    // copied as it stands.
    char* out = text;
    while (text < _end && *text != 0 && *text != stop) {
        if (*text != '&') {
            *out++ = *text++;
            continue;
        }
        size_t left = static_cast<size_t>(_end - text);
        struct Named {
            const char* ref;
            size_t length;
            char ch;
        };
        static const Named kNamed[] = {
            {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'}, {"&gt;", 4, '>'}, {"&lt;", 4, '<'}};
        bool done = false;
        for (const Named& n : kNamed) {
            if (left >= n.length && memcmp(text, n.ref, n.length) == 0) {
                *out++ = n.ch;
                text += n.length;
                done = true;
                break;
            }
        }
        if (done) continue;
        if (left >= 2 && text[1] == '#') {
            char* p = text + 2;
            unsigned base = 10;
            if (p < _end && *p == 'x') {
                base = 16;
                ++p;
            }
            unsigned long code = 0;
            while (p < _end) {
                unsigned d = saxDigitValue(*p);
                if (d == 0xFF) break;
                // Saturate: a long run of digits must not wrap back into range.
                if (code <= 0x10FFFF) code = code * base + d;
                ++p;
            }
            if (code > 0x10FFFF) throw parse_error("invalid numeric character entity", text);
            if (p >= _end || *p != ';') throw parse_error("expected ;", p);
            saxWriteUtf8(out, code);
            text = p + 1;
            continue;
        }
        *out++ = *text++;
    }
    return out;
}

// Reads until the closing tag of the current element. The name in that tag is skipped without
// comparison; parseElement reports the end under the opening name.
void xml_sax3_parser::parseContents(char*& text) {
    for (;;) {
        // Kept so that text can go back to before the blanks: blanks followed by words are
        // reported together as one text, while blanks alone between two tags give no event.
        char* start = text;
        while (text < _end && saxIsSpace(*text)) ++text;
        if (text >= _end || *text == 0) throw parse_error("unexpected end of data", text);
        if (*text != '<') {
            text = start;
            char* valueEnd = decodeUntil(text, '<');
            // The terminator may land on the '<' itself, so remember that a
            // tag follows before writing it.
            bool tagFollows = text < _end && *text == '<';
            if (valueEnd < _end) *valueEnd = 0;
            // A text cut off by the end of the data is still delivered before the error is raised.
            _handler->onText(start, static_cast<size_t>(valueEnd - start));
            if (!tagFollows) throw parse_error("unexpected end of data", text);
        }
        // text is on '<' (possibly overwritten by a terminator).
        if (text + 1 < _end && text[1] == '/') {
            text += 2;
            while (text < _end && saxIsNodeNameChar(*text)) ++text;
            while (text < _end && saxIsSpace(*text)) ++text;
            if (text >= _end || *text != '>') throw parse_error("expected >", text);
            ++text;
            return;
        }
        ++text;
        parseNode(text);
    }
}

}  // namespace rapidxml

namespace cairn {

namespace {

// Visits the finished tinyxml2 tree. The methods return true because false would make tinyxml2 cut
// the walk short.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(SAXParser* parser) : _parser(parser) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) override {
        _attributes.clear();
        for (const tinyxml2::XMLAttribute* a = first; a != nullptr; a = a->Next()) {
            _attributes.push_back(a->Name());
            _attributes.push_back(a->Value());
        }
        _attributes.push_back(nullptr);
        _parser->startElement(_parser, element.Value(), _attributes.data());
        return true;
    }
    bool VisitExit(const tinyxml2::XMLElement& element) override {
        _parser->endElement(_parser, element.Value());
        return true;
    }
    // CDATA sections are text nodes in tinyxml2, so they arrive here too, unlike on the in-place
    // route.
    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        _parser->textHandler(_parser, value, static_cast<int>(strlen(value)));
        return true;
    }

private:
    SAXParser* _parser;
    std::vector<const char*> _attributes;
};

class RapidXmlSaxHander : public rapidxml::xml_sax2_handler {
public:
    explicit RapidXmlSaxHander(SAXParser* parser) : _parser(parser) {}
    void onElement(const char* name, size_t, const char** attributes, size_t) override {
        _parser->startElement(_parser, name, attributes);
    }
    void onElementEnd(const char* name, size_t) override { _parser->endElement(_parser, name); }
    void onTextData(const char* text, size_t length) override {
        _parser->textHandler(_parser, text, static_cast<int>(length));
    }

private:
    SAXParser* _parser;
};

}  // namespace

bool SAXParser::init(const char* /*encoding*/) { return true; }

bool SAXParser::parse(const char* data, size_t length) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLError error = document.Parse(data, length);
    // An empty document counts as success with no events, as zero-length input does in
    // parseIntrusive.
    if (error == tinyxml2::XML_ERROR_EMPTY_DOCUMENT) return true;
    if (error != tinyxml2::XML_SUCCESS) {
        cairn::log("SAXParser: %s", document.ErrorStr());
        return false;
    }
    XmlSaxHander handler(this);
    return document.Accept(&handler);
}

bool SAXParser::parse(const std::string& filename) {
    Data data = FileUtils::getInstance()->getDataFromFile(filename);
    if (data.isNull()) return false;
    return parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

// After a failure the buffer may be partly rewritten, so it has to be loaded afresh before another
// attempt.
bool SAXParser::parseIntrusive(char* data, size_t length) {
    if (data == nullptr || length == 0) return true;
    // The tokenizer takes its length as int, so a larger size has to be refused before the cast.
    if (length > 0x7FFFFFFF) {
        cairn::log("SAXParser: document of %zu bytes is too large", length);
        return false;
    }
    RapidXmlSaxHander handler(this);
    rapidxml::xml_sax3_parser tokenizer(&handler);
    try {
        tokenizer.parse(data, static_cast<int>(length));
    } catch (const rapidxml::parse_error& e) {
        cairn::log("SAXParser: %s at offset %ld", e.what(), static_cast<long>(e.where<char>() - data));
        return false;
    }
    return true;
}

// Without a delegator the three forwarders drop the event, and the parse still runs to its result.
void SAXParser::startElement(void* ctx, const char* name, const char** attributes) {
    if (_delegator) _delegator->startElement(ctx, name, attributes);
}

void SAXParser::endElement(void* ctx, const char* name) {
    if (_delegator) _delegator->endElement(ctx, name);
}

void SAXParser::textHandler(void* ctx, const char* text, int length) {
    if (_delegator) _delegator->textHandler(ctx, text, length);
}

}  // namespace cairn
