#pragma once
// The text node. One class for four kinds of source: a TrueType font drawn
// from a shared glyph atlas, a bitmap font (.fnt and its page), a character
// map, or the system-font service, which renders the whole string into one
// texture. The first three lay the text out letter by letter and stamp one
// quad per letter into a SpriteBatchNode per atlas page; the last shows one
// sprite (and a second one for its shadow).
//
// Setters only mark the content dirty; the layout runs once, from visit,
// getContentSize, getBoundingBox, getLetter or getStringNumLines. The label
// holds one reference to its atlas and hands it back to FontAtlasCache;
// when the cache no longer knows the atlas (a purge dropped it) the label
// releases its reference itself. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Map.h"
#include "base/Vector.h"
#include "core/Protocols.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/FontAtlas.h"
#include "image/FontDefinition.h"
#include "text/TTFConfig.h"
#include "base/RefPtr.h"
#include "base/WeakPtr.h"

namespace cairn {

class DrawNode;
class EventListenerCustom;
class Texture2D;

enum class LabelType { TTF = 0, BMFONT = 1, CHARMAP = 2, SYSTEM_FONT = 3 };

enum class LabelEffect {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8
};

// The sprite getLetter hands out for one character. It shows through the
// quad of its page batch rather than by drawing itself: its transform and
// colour are written into that quad.
class LabelLetter : public Sprite {
public:
    LabelLetter() = default;
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static LabelLetter* create();

    void updateTransform() override;
    void updateColor() override;
    // Hides the quad (alpha 0); the sprite's own visibility stays on.
    void setVisible(bool visible) override;
    bool isLetterVisible() const { return _letterVisible; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ~LabelLetter() override = default;

private:
    bool _letterVisible = true;
};

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class Overflow { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

    struct LetterInfo {
        char32_t utf32Char = 0;
        bool valid = false;
        float positionX = 0;  // points, top-left of the quad, y down negative
        float positionY = 0;
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::CENTER, int maxLineWidth = 0);
    // With the Director's use-system-font switch on, a path without the
    // bitmap-font filter text gives an "arial" system-font label instead.
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   const TextHAlignment& hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

    // The definition the system-font path renders with; the older label
    // wrappers read it too.
    FontDefinition makeSystemFontDefinition() const;

    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                     TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                     TextHAlignment hAlignment = TextHAlignment::CENTER, int maxLineWidth = 0);

    // ---- fonts
    // Stored with a copy of its custom glyphs: a caller's string may be gone
    // by the time an atlas reset applies the config again.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& font);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() {
        _systemFontDirty = true;
        noteDrawnBoundsChange();
    }

    // ---- text
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    int getStringNumLines();
    int getStringLength();

    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    // ---- effects
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);
    bool isShadowEnabled() const { return _shadowEnabled; }
    Size getShadowOffset() const { return _shadowOffset; }
    float getShadowBlurRadius() const { return _shadowBlurRadius; }
    Color4F getShadowColor() const { return _shadowColor4F; }
    float getOutlineSize() const { return _outlineSize; }
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    Color4F getEffectColor() const { return _effectColorF; }
    // False keeps the Director's delayed system-font outline and shadow
    // from being scheduled.
    void setVisibleShadow(bool visible) { _systemFontShadowSuppressed = !visible; }

    // ---- layout
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setBMFontSize(float fontSize);
    float getBMFontSize() const { return _bmFontSize; }
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setLineHeight(float height);
    float getLineHeight() const;
    void setLineSpacing(float height);
    float getLineSpacing() const { return _lineSpacing; }
    LabelType getLabelType() const { return _currentLabelType; }
    float getRenderingFontSize() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    void setClipMarginEnabled(bool clipEnabled) { _clipEnabled = clipEnabled; }
    bool isClipMarginEnabled() const { return _clipEnabled; }
    void setCurrNumLines(int lines) { _numberOfLines = lines; }

    FontAtlas* getFontAtlas() { return _fontAtlas; }
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);

    virtual Sprite* getLetter(int lettetIndex);
    virtual void updateContent();
    virtual bool alignText();
    virtual void updateShaderProgram();

    // For checks of the layout: the laid-out letters, line widths and the
    // vertical clip band.
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const std::vector<float>& getLinesWidth() const { return _linesWidth; }
    // How far past its right edge the last line ends: the advance of the
    // spaces that end the text, which the width leaves out (a trailing
    // space does not widen its line). Text that follows the label on its
    // line, a rich text's next piece, starts there.
    float getTrailingSpaceAdvance() const;
    float getTextDesiredHeight() const { return _textDesiredHeight; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowNode; }

    // ---- blending and Node overrides
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    std::string getDescription() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool visitChangesNothing() const override;
    bool ownDrawnRect(CullView::Local* rect) const override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setGlobalZOrder(float globalZOrder) override;
    void setGrey() override;
    void setDark() override;
    void restoreGrey() override;
    void restoreDark() override;
    void updateColor() override;

    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

protected:
    ~Label() override;

    void markContentDirty() {
        _contentDirty = true;
        noteDrawnBoundsChange();
    }

    using TokenLength = int (Label::*)(const std::u32string&, int, int) const;

    void reset();
    bool applyTTFConfig(const TTFConfig& config);
    void onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor);
    void onDraw(const Mat4& transform, bool transformUpdated);
    void drawAllPages();
    // The shared program state a plain TrueType label draws its one page
    // with as a quad command, or null when it must draw its own way.
    GLProgramState* batchedTextState();
    bool drawBatchedText(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void createSpriteForSystemFont(const FontDefinition& fontDef);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDef);
    void updateFont();
    void computeHorizontalKernings(const std::u32string& stringToRender);
    void releaseAtlas();

    // Layout.
    int firstCharLength(const std::u32string& text, int startIndex, int textLen) const;
    int firstWordLength(const std::u32string& text, int startIndex, int textLen) const;
    // The valid definition the layout uses for `c`, or null.
    const FontLetterDefinition* lookupLetter(char32_t c) const;
    bool layoutLines(TokenLength tokenLength);
    void layoutByRule();
    void computeAlignmentOffset();
    bool updateQuads();
    float updateBMFontScale();
    bool isVerticalClamp() const;
    bool isHorizontalClamp() const;
    bool isHorizontalClamped(float letterPositionX, int lineIndex) const;
    void shrinkLabelToContentSize(const std::function<bool()>& lambda);
    void scaleFontSizeDown(float fontSize);
    void restoreFontSize();
    void rescaleWithBaseFontSize();
    void updateLetterSpriteScale(Sprite* sprite);
    float letterSpriteScale() const;
    int appendLetterQuad(SpriteBatchNode* batchNode, const Rect& rect, float x, float y,
                         const V3F_C4B_T2F_Quad& templateQuad);
    void recordLetterInfo(const Vec2& point, char32_t utf32Char, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char32_t utf32Char);
    void updateLetters();
    void computeStringNumLines();

    void onPurge(FontAtlas* atlas);
    void onReset(FontAtlas* atlas);

    LabelType _currentLabelType = LabelType::SYSTEM_FONT;
    // Set through markContentDirty: a list that caches where its items draw
    // must hear of it.
    bool _contentDirty = false;
    std::u32string _utf32Text;
    std::string _utf8Text;
    int _numberOfLines = 0;

    std::string _bmFontPath;
    TTFConfig _fontConfig;
    // What _fontConfig.customGlyphs points into.
    std::string _customGlyphs;
    float _outlineSize = 0;

    bool _systemFontDirty = false;
    std::string _systemFont;
    float _systemFontSize = 0;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowNode = nullptr;

    FontAtlas* _fontAtlas = nullptr;
    // Set between the purge and the reset events: the reference is back
    // with the cache, only the pointer is kept to match the reset event.
    bool _atlasReturned = false;
    Vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _lettersInfo;

    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    int _lengthOfString = 0;

    float _lineHeight = 0;
    float _lineSpacing = 0;
    float _additionalKerning = 0;
    int* _horizontalKernings = nullptr;
    int _horizontalKerningsCount = 0;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0;
    Size _labelDimensions;
    float _labelWidth = 0;
    float _labelHeight = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;

    float _textDesiredHeight = 0;
    std::vector<float> _linesWidth;
    float _trailingSpaceAdvance = 0;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0;
    float _tailoredTopY = 0;
    float _tailoredBottomY = 0;

    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF = Color4F::BLACK;
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F::WHITE;

    QuadCommand _quadCommand;
    CustomCommand _customCommand;
    // The page's quads in world space for the batched draw (the renderer
    // reads them when it flushes), and the frame they were queued in.
    std::vector<V3F_C4B_T2F_Quad> _worldQuads;
    unsigned int _worldQuadsFrame = 0;
    bool _worldQuadsQueued = false;
    Mat4 _shadowTransform;
    GLint _uniformEffectColor = -1;
    GLint _uniformEffectType = -1;
    GLint _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;

    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    uint8_t _shadowOpacity = 0;
    float _shadowBlurRadius = 0;

    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    bool _isOpacityModifyRGB = false;
    // By index; ordered, so a layout refreshes them in index order.
    std::map<int, Sprite*> _letters;

    // Retained: a script may take every listener off the dispatcher, and the
    // label removes its own when it dies.
    RefPtr<EventListenerCustom> _purgeTextureListener;
    RefPtr<EventListenerCustom> _resetTextureListener;
    // Where those two were registered: a script may give the label another
    // dispatcher, or none, before it dies.
    WeakPtr<EventDispatcher> _atlasListenerDispatcher;

    bool _enableWrap = true;
    float _bmFontSize = -1;
    float _bmfontScale = 1.0f;
    Overflow _overflow = Overflow::NONE;
    float _originalFontSize = 0;

    bool _boldEnabled = false;
    RefPtr<DrawNode> _underlineNode;
    bool _strikethroughEnabled = false;
    bool _systemFontShadowSuppressed = false;
};

}  // namespace cairn
