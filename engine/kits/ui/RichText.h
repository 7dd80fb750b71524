#pragma once
// Rich text: a run of mixed content (text runs in several fonts, sizes,
// colours and effects, images, the caller's nodes and forced breaks) shown
// as one block broken into rows.
//
// The content is a list of elements, built by the program or parsed from a
// small HTML-like markup (initWithXML, RichTextMarkup.cpp). Formatting
// (RichTextLayout.cpp) turns the list into rows of renderer nodes, the
// widget's protected children, lazily on the next visit. Two modes follow
// the widget's ignore-size flag: ignore-size (on after init) makes one label
// per text run and breaks rows only at new-line elements; wrap mode (scripts
// turn adaptation off and set a size) fills rows up to the custom width.
//
// Url opening: without an open-url handler only http and https urls reach
// the operating system; markup may come from a server or another player.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "scene2d/Component.h"
#include "ui/Widget.h"

namespace cairn {

class EventListenerTouchAllAtOnce;
class Label;

namespace ui {

class RichElement : public Ref {
public:
    enum class Type { TEXT = 0, IMAGE = 1, CUSTOM = 2, NEWLINE = 3 };

    ~RichElement() override = default;

    bool init(int tag, const Color3B& color, uint8_t opacity);
    bool equalType(Type type) const { return _type == type; }
    Type getType() const { return _type; }
    void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }
    int getTag() const { return _tag; }
    uint8_t getOpacity() const { return _opacity; }

protected:
    explicit RichElement(Type type) : _type(type) {}

    Type _type;
    int _tag = 0;
    Color3B _color = Color3B::WHITE;
    uint8_t _opacity = 255;

    friend class RichText;
};

class RichElementText : public RichElement {
public:
    enum {
        ITALICS_FLAG = 1 << 0,
        BOLD_FLAG = 1 << 1,
        UNDERLINE_FLAG = 1 << 2,
        STRIKETHROUGH_FLAG = 1 << 3,
        URL_FLAG = 1 << 4,
        OUTLINE_FLAG = 1 << 5,
        SHADOW_FLAG = 1 << 6,
        GLOW_FLAG = 1 << 7,
    };
    using LinkCallback = std::function<void(const std::string&)>;

    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, uint32_t flags = 0,
                                   const std::string& url = "", const Color3B& outlineColor = Color3B::WHITE,
                                   int outlineSize = -1, const Color3B& shadowColor = Color3B::BLACK,
                                   const Size& shadowOffset = Size(2.0f, -2.0f), int shadowBlurRadius = 0,
                                   const Color3B& glowColor = Color3B::WHITE);
    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& text, const std::string& fontName,
              float fontSize, uint32_t flags, const std::string& url, const Color3B& outlineColor, int outlineSize,
              const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor);

    // A tap on the first piece of this run calls the callback with the
    // parameter (when the widget's touch handling is on).
    void setLinkCallBack(const LinkCallback& callback, const std::string& parameter) {
        _linkCallback = callback;
        _linkParameter = parameter;
    }
    bool hasLink() const { return static_cast<bool>(_linkCallback); }

    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    uint32_t getFlags() const { return _flags; }
    const std::string& getUrl() const { return _url; }
    const Color3B& getOutlineColor() const { return _outlineColor; }
    int getOutlineSize() const { return _outlineSize; }
    const Color3B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlurRadius; }
    const Color3B& getGlowColor() const { return _glowColor; }
    const std::string& getLinkParameter() const { return _linkParameter; }

protected:
    RichElementText() : RichElement(Type::TEXT) {}

    std::string _text;
    std::string _fontName;
    float _fontSize = 0;
    uint32_t _flags = 0;
    std::string _url;
    Color3B _outlineColor;
    int _outlineSize = -1;
    Color3B _shadowColor;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Color3B _glowColor;
    LinkCallback _linkCallback;
    std::string _linkParameter;

    friend class RichText;
};

class RichElementImage : public RichElement {
public:
    // textureType 0: the path names an image file; 1: a sprite frame.
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                                    const std::string& url = "", int textureType = 0);
    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath, const std::string& url,
              int textureType);

    // -1 keeps the natural size along that axis.
    void setWidth(int width) { _width = width; }
    void setHeight(int height) { _height = height; }
    void setUrl(const std::string& url) { _url = url; }

    const std::string& getFilePath() const { return _filePath; }
    const Rect& getTextureRect() const { return _textureRect; }
    int getTextureType() const { return _textureType; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    const std::string& getUrl() const { return _url; }

protected:
    RichElementImage() : RichElement(Type::IMAGE) {}

    std::string _filePath;
    Rect _textureRect;
    int _textureType = 0;
    int _width = -1;
    int _height = -1;
    std::string _url;

    friend class RichText;
};

class RichElementCustomNode : public RichElement {
public:
    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* customNode);
    bool init(int tag, const Color3B& color, uint8_t opacity, Node* customNode);
    ~RichElementCustomNode() override;

    Node* getCustomNode() const { return _customNode; }

protected:
    RichElementCustomNode() : RichElement(Type::CUSTOM) {}

    Node* _customNode = nullptr;

    friend class RichText;
};

class RichElementNewLine : public RichElement {
public:
    static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);

protected:
    RichElementNewLine() : RichElement(Type::NEWLINE) {}
};

// Opens a url when a touch ends inside its parent's box. It listens to all
// touches at once and never swallows them, so whatever lies under the
// parent still sees the tap.
class ListenerComponent : public Component {
public:
    using Handler = std::function<void(const std::string&)>;
    static const std::string COMPONENT_NAME;

    static ListenerComponent* create(Node* parent, const std::string& url, const Handler& handler);
    ~ListenerComponent() override;

    void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    const std::string& getUrl() const { return _url; }
    EventListenerTouchAllAtOnce* getTouchListener() const { return _touchListener; }

private:
    ListenerComponent(Node* parent, const std::string& url, const Handler& handler);

    Node* _parent;  // not retained: the component lives on it
    std::string _url;
    Handler _handler;
    EventListenerTouchAllAtOnce* _touchListener = nullptr;
};

class RichText : public Widget {
public:
    // Fixed to int: scripts may pass any int, and other values must stay
    // values of the type (they wrap per word, respectively align left).
    enum WrapMode : int { WRAP_PER_WORD = 0, WRAP_PER_CHAR = 1 };
    enum HorizontalAlignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };
    using OpenUrlHandler = std::function<void(const std::string& url)>;

    // Keys of the defaults dictionary; each holds its own name.
    static const std::string KEY_VERTICAL_SPACE;
    static const std::string KEY_WRAP_MODE;
    static const std::string KEY_HORIZONTAL_ALIGNMENT;
    static const std::string KEY_FONT_COLOR_STRING;
    static const std::string KEY_FONT_SIZE;
    static const std::string KEY_FONT_SMALL;
    static const std::string KEY_FONT_BIG;
    static const std::string KEY_FONT_FACE;
    static const std::string KEY_TEXT_BOLD;
    static const std::string KEY_TEXT_ITALIC;
    static const std::string KEY_TEXT_LINE;
    static const std::string VALUE_TEXT_LINE_NONE;
    static const std::string VALUE_TEXT_LINE_DEL;
    static const std::string VALUE_TEXT_LINE_UNDER;
    static const std::string KEY_TEXT_STYLE;
    static const std::string VALUE_TEXT_STYLE_NONE;
    static const std::string VALUE_TEXT_STYLE_OUTLINE;
    static const std::string VALUE_TEXT_STYLE_SHADOW;
    static const std::string VALUE_TEXT_STYLE_GLOW;
    static const std::string KEY_TEXT_OUTLINE_COLOR;
    static const std::string KEY_TEXT_OUTLINE_SIZE;
    static const std::string KEY_TEXT_SHADOW_COLOR;
    static const std::string KEY_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_TEXT_GLOW_COLOR;
    static const std::string KEY_URL;
    static const std::string KEY_ANCHOR_FONT_COLOR_STRING;
    static const std::string KEY_ANCHOR_TEXT_BOLD;
    static const std::string KEY_ANCHOR_TEXT_ITALIC;
    static const std::string KEY_ANCHOR_TEXT_LINE;
    static const std::string KEY_ANCHOR_TEXT_STYLE;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_COLOR;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_SIZE;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_COLOR;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_ANCHOR_TEXT_GLOW_COLOR;

    // A touchable link piece of the last formatting.
    struct LinkEntry {
        LinkEntry(Node* node, const RichElementText::LinkCallback& cb, const std::string& param);
        ~LinkEntry();
        LinkEntry(const LinkEntry&) = delete;
        LinkEntry& operator=(const LinkEntry&) = delete;
        Node* renderer;
        RichElementText::LinkCallback callback;
        std::string parameter;
    };

    RichText();
    static RichText* create();
    // Null, with the widget destroyed, when the markup does not parse.
    static RichText* createWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                                   const OpenUrlHandler& handleOpenUrl = nullptr);
    // Appends the elements of the markup to the list (nothing is cleared).
    // False on a syntax error; the elements made before it stay listed.
    bool initWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                     const OpenUrlHandler& handleOpenUrl = nullptr);

    std::string getDescription() const override { return "RichText"; }

    // ---- elements. Null elements and indices outside the list are refused
    // with a log line.
    void insertElement(RichElement* element, int index);
    void pushBackElement(RichElement* element);
    void removeElement(int index);
    void removeElement(RichElement* element);
    const Vector<RichElement*>& getElements() const { return _richElements; }

    // ---- formatting (RichTextLayout.cpp)
    // Formats when the content changed since the last pass. The enter and
    // exit handlers of the nodes a pass adds and drops run inside it; a
    // request they make (formatText, setMaxLineWidth, xxgetRealSize, a
    // visit) does not format again there: a visit draws the renderers
    // placed so far, xxgetRealSize answers the last finished pass, and
    // what the handlers changed is formatted at the next visit.
    void formatText();
    // Caps the width of each label in ignore-size mode (0 = off); formats.
    void setMaxLineWidth(float width);
    // Widest row and total height of the last formatting (formats first).
    Size xxgetRealSize();
    const std::vector<std::unique_ptr<LinkEntry>>& getLinkEntries() const { return _linkEntries; }

    // ---- defaults
    void setWrapMode(WrapMode wrapMode);
    WrapMode getWrapMode() const;
    void setHorizontalAlignment(HorizontalAlignment a);
    HorizontalAlignment getHorizontalAlignment() const;
    void setVerticalSpace(float space);
    void setFontColor(const std::string& color);
    std::string getFontColor();
    Color3B getFontColor3B();
    void setFontSize(float size);
    float getFontSize();
    void setFontFace(const std::string& face);
    std::string getFontFace();
    void setAnchorFontColor(const std::string& color);
    std::string getAnchorFontColor();
    Color3B getAnchorFontColor3B();
    void setAnchorTextBold(bool enable);
    bool isAnchorTextBoldEnabled();
    void setAnchorTextItalic(bool enable);
    bool isAnchorTextItalicEnabled();
    void setAnchorTextDel(bool enable);
    bool isAnchorTextDelEnabled();
    void setAnchorTextUnderline(bool enable);
    bool isAnchorTextUnderlineEnabled();
    void setAnchorTextOutline(bool enable, const Color3B& outlineColor = Color3B::WHITE, int outlineSize = -1);
    bool isAnchorTextOutlineEnabled();
    Color3B getAnchorTextOutlineColor3B();
    int getAnchorTextOutlineSize();
    void setAnchorTextShadow(bool enable, const Color3B& shadowColor = Color3B::BLACK,
                             const Size& offset = Size(2.0f, -2.0f), int blurRadius = 0);
    bool isAnchorTextShadowEnabled();
    Color3B getAnchorTextShadowColor3B();
    Size getAnchorTextShadowOffset();
    int getAnchorTextShadowBlurRadius();
    void setAnchorTextGlow(bool enable, const Color3B& glowColor = Color3B::WHITE);
    bool isAnchorTextGlowEnabled();
    Color3B getAnchorTextGlowColor3B();
    // Copies the known keys of the map, converted to their types.
    void setDefaults(const ValueMap& defaults);
    // Always empty: the stored defaults are not handed out.
    ValueMap getDefaults() const { return ValueMap(); }
    // Read-only view for inspection.
    const ValueMap& storedDefaults() const { return _defaults; }

    // ---- colour strings: #rgb, #rrggbb, #rrggbbaa (alpha dropped); any
    // other length, or a digit that is not hexadecimal, gives white.
    static Color3B color3BWithString(const std::string& color);
    static std::string stringWithColor3B(const Color3B& color3b);
    static std::string stringWithColor4B(const Color4B& color4b);

    void setOpenUrlHandler(const OpenUrlHandler& handler) { _handleOpenUrl = handler; }
    void openUrl(const std::string& url);

    void ignoreContentAdaptWithSize(bool ignore) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

    bool isFormatDirty() const { return _formatTextDirty; }
    // Marks the markup visitor's appends.
    void markFormatDirty() {
        _formatTextDirty = true;
        noteDrawnBoundsChange();
    }

protected:
    ~RichText() override;

    void initRenderer() override {}
    void adaptRenderers() override { formatText(); }
    // Its visit places its elements first.
    bool visitChangesNothing() const override { return Widget::visitChangesNothing() && !_formatTextDirty; }
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }

    // ---- layout steps (RichTextLayout.cpp)
    void startNewLine();
    void placeText(RichElementText* element, const std::string& text, const std::string& fontName, const Color3B& color,
                   uint8_t opacity, uint32_t flags, const std::string& url, float fontSize, const Color3B& outlineColor,
                   int outlineSize, const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                   const Color3B& glowColor);
    void placeImage(const std::string& filePath, int textureType, int width, int height, const std::string& url);
    void placeNode(Node* node);
    void appendToRow(Node* node, float gap = 0);
    // `available` is the room the row had before the run; a whole width
    // below 0 is not known yet. The character search starts from the share
    // of a measured sample of the run.
    int findWordBreak(Label* label, const std::u32string& text, float available, float wholeWidth);
    int findCharBreak(Label* label, const std::u32string& text, float available, int sampleChars, float sampleWidth);
    void positionLines();
    void alignLine(Vector<Node*>& row, float rowWidth);
    float trimLineEnd(Vector<Node*>& row);
    Label* makeLabel(const std::string& text, const std::string& fontName, float fontSize) const;
    void applyFlags(Label* label, uint32_t flags, const std::string& url, const Color3B& outlineColor, int outlineSize,
                    const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                    const Color3B& glowColor, bool withUrlListener);
    void addUrlListener(Node* renderer, const std::string& url);
    void addLinkEntry(RichElementText* element, Node* renderer);
    LinkEntry* linkEntryAt(Touch* touch) const;

    Size _realSize;
    bool _formatTextDirty = true;
    // Inside formatText: the rows are being built.
    bool _formatting = false;
    Vector<RichElement*> _richElements;
    // A row being built: its renderers, each with the room it keeps before
    // the next one on the row (a text piece's trailing spaces, which its
    // width leaves out).
    struct Row {
        Vector<Node*> nodes;
        std::vector<float> gaps;
    };
    std::vector<Row> _elementRenders;
    std::vector<std::unique_ptr<LinkEntry>> _linkEntries;
    float _leftSpaceWidth = 0;
    float _maxLineWidth = 0;
    ValueMap _defaults;
    OpenUrlHandler _handleOpenUrl;
};

}  // namespace ui
}  // namespace cairn
