/*
 * Lays out and draws a text in one of four ways: TrueType, bitmap font and character map labels
 * place quads from a shared FontAtlas, while a system-font label is rendered whole into one
 * sprite. Setters record a value and mark the content dirty, and updateContent does the work
 * later, when a size or line count is asked for or the label is next updated. Choosing a font of
 * another kind switches _currentLabelType, which many of the methods branch on. A label holds a
 * reference to its atlas, and for TrueType it gives that up and takes a new one when the purge and
 * reset events arrive.
 */
#include "text/Label.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Log.h"
#include "base/MathBase.h"
#include "base/StringUtils.h"
#include "core/EventCustom.h"
#include "core/EventListenerCustom.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/DrawNode.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/SceneHost.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/FontAtlasCache.h"
#include "text/FontFNT.h"

namespace cairn {

namespace label_cpp {

// The outline and shadow the Director's system-font switch gives labels.
constexpr Color4B kSystemFontEffectColor(39, 38, 52, 255);
// Seconds between a label's first layout and the effect that updateContent schedules.
constexpr float kSystemFontEffectDelay = 0.2f;
// Quads a new batch node starts with. When the text needs only one page, alignText reserves room
// for its full length.
constexpr int kBatchCapacity = 29;

// Common end of the factories: a label whose setup failed is released here and the caller gets
// null, otherwise it is returned autoreleased and the caller must retain it to keep it.
template <typename T>
T* finish(T* label, bool ok) {
    if (!label) return nullptr;
    if (!ok) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

}  // namespace label_cpp

// ------------------------------------------------------------------ creation

Label* Label::create() {
    auto* label = new (std::nothrow) Label();
    return label_cpp::finish(label, true);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // reset, run by the constructor, has already made this a system-font label, so setters that
    // find their value unchanged can return early without harm. The sprite itself is rendered
    // later, by updateContent.
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (!label) return nullptr;
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return label_cpp::finish(label, true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (!label) return nullptr;
    return label_cpp::finish(label,
                             label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment));
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    auto* label = new (std::nothrow) Label(hAlignment);
    if (!label) return nullptr;
    return label_cpp::finish(label, label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth));
}

// Only a missing file makes this fail. If the file exists but gives no atlas, the result is still
// true and the label stays as reset left it: an empty system-font label aligned left and top. The
// alignments are not used here, since the constructor already took them.
bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment /*hAlignment*/, TextVAlignment /*vAlignment*/) {
    if (!FileUtils::getInstance()->isFileExist(fontFilePath)) return false;
    TTFConfig ttfConfig(fontFilePath, fontSize, GlyphCollection::DYNAMIC);
    if (setTTFConfig(ttfConfig)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    return true;
}

// Unlike the overload above, this one also fails when the font file exists but cannot be used, and
// the factory then returns null.
bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment /*hAlignment*/,
                        int maxLineWidth) {
    if (!FileUtils::getInstance()->isFileExist(ttfConfig.fontFilePath) || !setTTFConfig(ttfConfig)) return false;
    setMaxLineWidth(static_cast<float>(maxLineWidth));
    setString(text);
    return true;
}

// With the system-font switch on and a filter set, a font whose path does not contain the filter
// text is replaced by a system-font label. An empty filter turns the replacement off. Otherwise
// the bitmap font is loaded, and a failure gives null.
Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, const TextHAlignment& hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    SceneHost* host = SceneHost::get();
    const std::string& filter = host->getUseBMFFilter();
    if (host->getUseSystemFont() && !filter.empty() && bmfontPath.find(filter) == std::string::npos) {
        auto* label = new (std::nothrow) Label(hAlignment, TextVAlignment::TOP);
        if (!label) return nullptr;
        label->setSystemFontName("arial");
        label->setSystemFontSize(static_cast<float>(host->getTTFFontSzie()));
        // The replacement gets half as much width again, so a limit of 200 becomes 300. The height
        // is still 0 from reset, which leaves it open.
        label->setDimensions(static_cast<float>(maxLineWidth) * 1.5f, label->_labelHeight);
        label->setString(text);
        return label_cpp::finish(label, true);
    }
    auto* label = new (std::nothrow) Label(hAlignment);
    if (!label) return nullptr;
    if (!label->setBMFontFilePath(bmfontPath, imageOffset)) return label_cpp::finish(label, false);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return label_cpp::finish(label, true);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    auto* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    return label_cpp::finish(label, label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    auto* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    return label_cpp::finish(label, label->setCharMap(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& plistFile) {
    auto* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    return label_cpp::finish(label, label->setCharMap(plistFile));
}

// ------------------------------------------------------ construction, reset

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    declareDrawnRect<Label>(DrawnRect::OWN);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Must come before the alignments are stored, because reset puts them back to LEFT and TOP.
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    if (!eventDispatcher()) return;
    // Both listeners capture this label, so the destructor has to remove them. The purge listener
    // has priority 1 and the reset listener 2.
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
        onPurge(static_cast<FontAtlas*>(event->getUserData()));
    });
    eventDispatcher()->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
    _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
        onReset(static_cast<FontAtlas*>(event->getUserData()));
    });
    eventDispatcher()->addEventListenerWithFixedPriority(_resetTextureListener, 2);
    // Remembered so that the destructor unregisters from the dispatcher the listeners were added
    // to, even if the current one has changed by then.
    _atlasListenerDispatcher = eventDispatcher();
}

Label::~Label() {
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    // Children, the reused letter and the batch nodes draw from the atlas pages, so they go before
    // the label's hold on the atlas is given up.
    if (_fontAtlas) {
        Node::removeAllChildrenWithCleanup(true);
        CC_SAFE_RELEASE_NULL(_reusedLetter);
        _batchNodes.clear();
        releaseAtlas();
    }
    if (EventDispatcher* dispatcher = _atlasListenerDispatcher) {
        if (_purgeTextureListener) dispatcher->removeEventListener(_purgeTextureListener);
        if (_resetTextureListener) dispatcher->removeEventListener(_resetTextureListener);
    }
    CC_SAFE_RELEASE_NULL(_textSprite);
    CC_SAFE_RELEASE_NULL(_shadowNode);
    CC_SAFE_RELEASE_NULL(_reusedLetter);
}

void Label::releaseAtlas() {
    if (!_fontAtlas) return;
    // After a purge the cache may have dropped the atlas while this label
    // still holds its own reference.
    if (!_atlasReturned && !FontAtlasCache::releaseFontAtlas(_fontAtlas)) _fontAtlas->release();
    _atlasReturned = false;
    _fontAtlas = nullptr;
}

// Returns the label to an empty system-font label with default settings. The constructor uses it
// for the first setup, and a failed font change uses it as well, so such a failure also loses the
// text, colours, dimensions and effects. Listeners are left registered.
void Label::reset() {
    CC_SAFE_RELEASE_NULL(_textSprite);
    CC_SAFE_RELEASE_NULL(_shadowNode);
    Node::removeAllChildrenWithCleanup(true);
    CC_SAFE_RELEASE_NULL(_reusedLetter);
    _letters.clear();
    _batchNodes.clear();
    _lettersInfo.clear();
    _underlineNode = nullptr;  // removed with the children above
    releaseAtlas();

    _currentLabelType = LabelType::SYSTEM_FONT;
    _currLabelEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf32Text.clear();
    _utf8Text.clear();

    _fontConfig = TTFConfig();
    _customGlyphs.clear();
    _outlineSize = 0.f;
    _bmFontPath.clear();
    _systemFontDirty = false;
    _systemFont = "arial";
    _systemFontSize = static_cast<float>(SceneHost::get()->getTTFFontSzie());

    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    _additionalKerning = 0.f;
    _lineHeight = 0.f;
    _lineSpacing = 0.f;
    _maxLineWidth = 0.f;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0.f;
    _labelHeight = 0.f;
    _lineBreakWithoutSpaces = false;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;

    _effectColorF = Color4F::BLACK;
    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);

    _shadowDirty = false;
    _shadowEnabled = false;
    _shadowBlurRadius = 0.f;
    _uniformEffectColor = -1;
    _uniformEffectType = -1;
    _uniformTextColor = -1;
    _useDistanceField = false;
    _useA8Shader = false;
    _clipEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _insideBounds = true;
    _isOpacityModifyRGB = false;
    _enableWrap = true;
    _bmFontSize = -1.f;
    _bmfontScale = 1.0f;
    _overflow = Overflow::NONE;
    // Zero means that no base size is known, and setDimensions then does not try to restore one
    // for shrinking.
    _originalFontSize = 0.0f;
    _boldEnabled = false;
    _strikethroughEnabled = false;
    setRotationSkewX(0);
}

// ------------------------------------------------------------------- fonts

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    _originalFontSize = ttfConfig.fontSize;
    return applyTTFConfig(ttfConfig);
}

bool Label::applyTTFConfig(const TTFConfig& ttfConfig) {
    // Keep the glyph set before anything can reset the label: `ttfConfig`
    // may be this label's own config.
    std::string customGlyphs = ttfConfig.customGlyphs ? std::string(ttfConfig.customGlyphs) : std::string();
    TTFConfig config = ttfConfig;
    config.customGlyphs = ttfConfig.customGlyphs ? customGlyphs.c_str() : nullptr;

    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasTTF(&config);
    if (!newAtlas) {
        reset();
        return false;
    }
    // Set before setFontAtlas, which reads the type: for other kinds it resets the effect and
    // picks the shader itself, while for TrueType both are left to the code below.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(newAtlas, config.distanceFieldEnabled, true);

    _customGlyphs = std::move(customGlyphs);
    _fontConfig = config;
    // The config still points into the local string that was just moved from, so that pointer
    // serves only as a null test here and the stored config is aimed at the member instead.
    _fontConfig.customGlyphs = config.customGlyphs ? _customGlyphs.c_str() : nullptr;
    // An outline and a distance field exclude each other, because outlined glyphs are stored as
    // two channels. The outline wins and the stored config is changed to match.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();

    if (config.italics) enableItalics();
    if (config.bold) enableBold();
    if (config.underline) enableUnderline();
    if (config.strikethrough) enableStrikethrough();
    return true;
}

// A font size of 0 takes the size from the configuration file, converted from pixels to points: 32
// at a content scale of 2 gives 16. A positive size is used as given, and a negative one leaves
// the earlier value in place.
bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize) {
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!newAtlas) {
        reset();
        return false;
    }
    if (std::fabs(fontSize) < FLT_EPSILON) {
        auto* fnt = dynamic_cast<FontFNT*>(newAtlas->getFont());
        if (fnt) _bmFontSize = static_cast<float>(fnt->getFileFontSize()) / SceneHost::get()->getContentScaleFactor();
    }
    if (fontSize > 0.0f) _bmFontSize = fontSize;
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(newAtlas);
    return true;
}

// As in the two overloads below, a map that cannot be loaded resets the whole label, its text
// included, and not just its font. Factories turn that result into null.
bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!newAtlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!newAtlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile) {
    FontAtlas* newAtlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (!newAtlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(newAtlas);
    return true;
}

// Swaps the atlas and everything that depends on it. The same atlas again is a quick exit that
// leaves the batch nodes, line height and shader as they are.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    if (atlas) _systemFontDirty = false;
    if (atlas == _fontAtlas) return;
    // The new atlas is retained before the old one is let go, so the new one cannot vanish during
    // the swap.
    if (atlas) atlas->retain();
    if (_fontAtlas) {
        _batchNodes.clear();
        releaseAtlas();
    }
    _fontAtlas = atlas;
    if (!_reusedLetter) {
        // One sprite serves as a tool for computing letter quads. It is anchored at its top left,
        // and it is retained because it is not added as a child.
        _reusedLetter = Sprite::create();
        if (_reusedLetter) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->retain();
            _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
        }
    }
    if (_fontAtlas) {
        // Replaces any line height set by hand, which is why onReset saves the old value and sets
        // it again.
        _lineHeight = _fontAtlas->getLineHeight();
        markContentDirty();
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// Switches the label to system-font mode but leaves an atlas in place for now. updateContent sees
// _systemFontDirty and lets go of it then, and a call to setFontAtlas in between cancels the
// switch.
void Label::setSystemFontName(const std::string& systemFont) {
    if (systemFont == _systemFont) return;
    _systemFont = systemFont;
    _currentLabelType = LabelType::SYSTEM_FONT;
    _systemFontDirty = true;
    noteDrawnBoundsChange();
}

void Label::setSystemFontSize(float fontSize) {
    if (_systemFontSize == fontSize) return;
    _systemFontSize = fontSize;
    _originalFontSize = fontSize;
    _currentLabelType = LabelType::SYSTEM_FONT;
    _systemFontDirty = true;
    noteDrawnBoundsChange();
}

// ------------------------------------------------------ text and properties

void Label::setString(const std::string& text) {
    // Compares the encoded bytes, so setting the same text again costs no layout.
    if (text == _utf8Text) return;
    _utf8Text = text;
    markContentDirty();
    StringUtils::UTF8ToUTF32(_utf8Text, _utf32Text);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    markContentDirty();
}

void Label::setMaxLineWidth(float maxLineWidth) {
    // A fixed width takes precedence: once setDimensions has set one, the wrap width follows it
    // and calls here have no effect.
    if (_labelWidth == 0 && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        markContentDirty();
    }
}

void Label::setDimensions(float width, float height) {
    // With RESIZE_HEIGHT the height comes from the text, so setDimensions(200, 50) stores 200 x 0.
    if (_overflow == Overflow::RESIZE_HEIGHT) height = 0;
    if (height == _labelHeight && width == _labelWidth) return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions.width = width;
    _labelDimensions.height = height;
    _maxLineWidth = width;
    markContentDirty();
    // A new box may allow a larger size than the last shrink left, so shrinking starts again from
    // the base font size.
    if (_overflow == Overflow::SHRINK && _originalFontSize > 0) restoreFontSize();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == _lineBreakWithoutSpaces) return;
    _lineBreakWithoutSpaces = breakWithoutSpace;
    markContentDirty();
}

void Label::setLineHeight(float height) {
    if (_lineHeight == height) return;
    _lineHeight = height;
    markContentDirty();
}

// A system-font label has no line height of its own once its sprite exists, so it reports 0. For
// the other kinds the stored height is scaled by the bitmap-font scale, which is 1 by default.
float Label::getLineHeight() const { return _textSprite ? 0.0f : _lineHeight * _bmfontScale; }

void Label::setLineSpacing(float height) {
    if (_lineSpacing == height) return;
    _lineSpacing = height;
    markContentDirty();
}

void Label::setAdditionalKerning(float space) {
    if (_currentLabelType == LabelType::SYSTEM_FONT || _additionalKerning == space) return;
    _additionalKerning = space;
    markContentDirty();
}

void Label::enableWrap(bool enable) {
    // RESIZE_HEIGHT needs wrapping, so while it is active the setting cannot be changed.
    if (enable == _enableWrap || _overflow == Overflow::RESIZE_HEIGHT) return;
    _enableWrap = enable;
    rescaleWithBaseFontSize();
    markContentDirty();
}

void Label::setOverflow(Overflow overflow) {
    if (_overflow == overflow) return;
    if (_currentLabelType == LabelType::CHARMAP && overflow == Overflow::SHRINK) return;
    if (overflow == Overflow::RESIZE_HEIGHT) {
        // The height is cleared and wrapping is turned on while the old mode is still stored.
        // After the assignment below, enableWrap would refuse the change.
        setDimensions(_labelDimensions.width, 0);
        enableWrap(true);
    }
    _overflow = overflow;
    rescaleWithBaseFontSize();
    markContentDirty();
}

// Reloads the same configuration with a new size; a size of 0 goes back to the one in the file.
// The base size is set here because setBMFontFilePath does not touch it.
void Label::setBMFontSize(float fontSize) {
    if (_currentLabelType == LabelType::BMFONT) {
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
        markContentDirty();
    }
    _originalFontSize = fontSize;
}

// Counts code points and not bytes, so an accented letter that takes two bytes in UTF-8 counts as
// one.
int Label::getStringLength() {
    _lengthOfString = static_cast<int>(_utf32Text.length());
    return _lengthOfString;
}

int Label::getStringNumLines() {
    // Any pending layout must run first, since _numberOfLines is a result of it. For a system font
    // the number comes from the line breaks in the text instead, and lines wrapped by width are
    // not counted.
    if (_contentDirty) updateContent();
    if (_currentLabelType == LabelType::SYSTEM_FONT) computeStringNumLines();
    return _numberOfLines;
}

void Label::setTextColor(const Color4B& color) {
    // A system font has its colour rendered into the texture, so a change needs a new rendering.
    // Glyph labels only need the stored values.
    if (_currentLabelType == LabelType::SYSTEM_FONT && _textColor != color) markContentDirty();
    _textColor = color;
    _textColorF = Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// The size is known only after layout, so this const getter may run the whole update, creating
// nodes and textures. Later calls are cheap until something marks the label dirty.
const Size& Label::getContentSize() const {
    if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

float Label::getTrailingSpaceAdvance() const {
    // Called for its side effect: it brings the layout up to date, so that the advance or the
    // sprite read below belongs to the current text.
    getContentSize();
    if (_currentLabelType != LabelType::SYSTEM_FONT) return _trailingSpaceAdvance;
    return _textSprite ? Texture2D::getTrailingSpaceOfString(_utf8Text.c_str(), makeSystemFontDefinition()) : 0.0f;
}

Rect Label::getBoundingBox() const {
    getContentSize();
    return Node::getBoundingBox();
}

std::string Label::getDescription() const {
    return StringUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

// ------------------------------------------------------------ font events

void Label::onPurge(FontAtlas* atlas) {
    if (!_fontAtlas || _atlasReturned || atlas != _fontAtlas || _currentLabelType != LabelType::TTF) return;
    for (auto& item : _letters) item.second->setTexture(nullptr);
    _batchNodes.clear();
    // Handed back now; the pointer stays until the reset event so that the
    // event can still be matched to this label.
    if (!FontAtlasCache::releaseFontAtlas(_fontAtlas)) _fontAtlas->release();
    _atlasReturned = true;
}

// Second half of the replacement, which loads the same config again to get a fresh atlas.
void Label::onReset(FontAtlas* atlas) {
    if (!_fontAtlas || atlas != _fontAtlas || _currentLabelType != LabelType::TTF) return;
    // Clears the pointer too, so that setFontAtlas cannot take a new atlas for the old one and
    // return early. If onPurge already gave the reference back, nothing more is released.
    releaseAtlas();
    _batchNodes.clear();
    const float lineHeight = _lineHeight;
    // The config carries a pointer to this label's own glyph set, which
    // applyTTFConfig copies before anything can change it.
    const TTFConfig config = _fontConfig;
    setTTFConfig(config);
    // A failed reload has reset the label to the system font, and the old line height then no
    // longer applies.
    if (_currentLabelType != LabelType::SYSTEM_FONT) setLineHeight(lineHeight);
    // The indices are copied first so that the loop does not walk the map while getLetter, which
    // may change it, is running. After a failed reload the map is empty and nothing is fetched.
    std::vector<int> indices;
    indices.reserve(_letters.size());
    for (auto& item : _letters) indices.push_back(item.first);
    for (int index : indices) getLetter(index);
}

// ---------------------------------------------------------- content update

void Label::computeHorizontalKernings(const std::u32string& stringToRender) {
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    _horizontalKerningsCount = 0;
    int letterCount = 0;
    _horizontalKernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF32(stringToRender, letterCount);
    // The count is taken only together with an array, so it stays 0 when the font has no kerning
    // to give, and code that checks it does not read a null pointer. The array comes from new[]
    // and belongs to the label.
    if (_horizontalKernings) _horizontalKerningsCount = letterCount;
}

void Label::updateContent() {
    // Carries out a switch to the system font that a setter asked for earlier: the atlas and
    // everything drawn from it go, and the branch below then takes the sprite path.
    if (_systemFontDirty) {
        if (_fontAtlas) {
            _batchNodes.clear();
            CC_SAFE_RELEASE_NULL(_reusedLetter);
            releaseAtlas();
        }
        _systemFontDirty = false;
    }
    // These sprites hold a finished rendering of the old text, so they are dropped and made again
    // on each update.
    CC_SAFE_RELEASE_NULL(_textSprite);
    CC_SAFE_RELEASE_NULL(_shadowNode);

    bool updateFinished = true;
    if (_fontAtlas) {
        // setString keeps _utf32Text decoded from _utf8Text (a text that
        // does not decode leaves the last one, as decoding it again would).
        computeHorizontalKernings(_utf32Text);
        updateFinished = alignText();
    } else {
        const FontDefinition fontDef = makeSystemFontDefinition();
        createSpriteForSystemFont(fontDef);
        if (_shadowEnabled) createShadowSpriteForSystemFont(fontDef);
    }

    if (_underlineNode) {
        _underlineNode->clear();
        // Draws one line under, or through, each text line, counted from the bottom up. For two
        // lines with a total height of 60, each is 30 high and the stroke is 5 thick, at y = 30
        // and y = 0; strikethrough adds half a line, giving 45 and 15.
        if (_numberOfLines) {
            const float charheight = _textDesiredHeight / static_cast<float>(_numberOfLines);
            _underlineNode->setLineWidth(charheight / 6);
            for (int i = 0; i < _numberOfLines; ++i) {
                if (i >= static_cast<int>(_linesWidth.size()) || i >= static_cast<int>(_linesOffsetX.size())) break;
                const float offsety = _strikethroughEnabled ? charheight / 2 : 0;
                const float y = static_cast<float>(_numberOfLines - i - 1) * charheight + offsety;
                _underlineNode->drawLine(Vec2(_linesOffsetX[i], y), Vec2(_linesWidth[i] + _linesOffsetX[i], y),
                                         Color4F(_displayedColor, 1.0f));
            }
        } else if (_textSprite) {
            const Size spriteSize = _textSprite->getContentSize();
            _underlineNode->setLineWidth(spriteSize.height / 6);
            const float y = _strikethroughEnabled ? spriteSize.height / 2 : 0;
            _underlineNode->drawLine(Vec2(0, y), Vec2(spriteSize.width, y),
                                     Color4F(_textSprite->getDisplayedColor(), 1.0f));
        }
    }

    // When alignText returns false, the flag is left as it is, so a layout that is still being
    // shrunk can be finished by a later update.
    if (updateFinished) _contentDirty = false;

    if ((_currentLabelType == LabelType::TTF || _currentLabelType == LabelType::SYSTEM_FONT) &&
        SceneHost::get()->getUseSystemFont() && !_systemFontShadowSuppressed) {
        // Set before the action is scheduled: the outline and shadow it turns on cause further
        // updates, and those must not schedule it again.
        _systemFontShadowSuppressed = true;
        auto* call = CallFunc::create([this]() {
            enableOutline(label_cpp::kSystemFontEffectColor, 2);
            enableShadow(label_cpp::kSystemFontEffectColor, Size(0, -2), 0);
        });
        auto* delay = DelayTime::create(label_cpp::kSystemFontEffectDelay);
        if (call && delay) runAction(Sequence::create(delay, call, nullptr));
    }
}

// Lays out the text and fills the batch nodes. The order is fixed: glyphs must be in the atlas
// before its pages are known, batch nodes must exist before quads go into them, and lines must be
// measured before they are aligned. It returns false when the quads did not fit.
bool Label::alignText() {
    _trailingSpaceAdvance = 0;
    if (!_fontAtlas || _utf32Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }

    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    const auto& textures = _fontAtlas->getTextures();
    const auto pageCount = static_cast<ssize_t>(textures.size());
    // Existing nodes are kept and only pages that appeared since are added. With one node and
    // three pages, the loop adds nodes for pages 1 and 2.
    for (ssize_t i = _batchNodes.size(); i < pageCount; ++i) {
        auto it = textures.find(i);
        Texture2D* texture = it == textures.end() ? nullptr : it->second;
        if (!texture) break;
        SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(texture, label_cpp::kBatchCapacity);
        if (!batchNode) continue;
        _isOpacityModifyRGB = batchNode->getTexture()->hasPremultipliedAlpha();
        _blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2(0.0f, 1.0f));
        batchNode->setPosition(Vec2::ZERO);
        _batchNodes.pushBack(batchNode);
    }
    // Without a page there is nowhere to put a quad, so the text counts as laid out and nothing is
    // drawn.
    if (_batchNodes.empty()) return true;
    if (_batchNodes.size() == 1) _batchNodes.at(0)->reserveCapacity(static_cast<ssize_t>(_utf32Text.size()));
    if (_reusedLetter) _reusedLetter->setBatchNode(_batchNodes.at(0));

    _lengthOfString = 0;
    _textDesiredHeight = 0.f;
    _linesWidth.clear();
    layoutByRule();
    computeAlignmentOffset();

    if (_overflow == Overflow::SHRINK) {
        const float fontSize = getRenderingFontSize();
        // Height is checked before any quads are made, so a text too tall for its box is shrunk
        // first and the quads below are built from the reduced size.
        if (fontSize > 0 && isVerticalClamp()) shrinkLabelToContentSize([this]() { return isVerticalClamp(); });
    }

    if (!updateQuads()) {
        // Quads that cannot be placed mean that the text is too wide. In SHRINK mode the font is
        // reduced until the horizontal check passes; in other modes only the false result is
        // reported.
        if (_overflow == Overflow::SHRINK) shrinkLabelToContentSize([this]() { return isHorizontalClamp(); });
        return false;
    }

    updateLetters();
    updateColor();
    return true;
}

void Label::layoutByRule() {
    // Lines break between words only if there is a width limit and breaking inside words is not
    // allowed. Otherwise each character is a unit of its own.
    if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces)
        layoutLines(&Label::firstWordLength);
    else
        layoutLines(&Label::firstCharLength);
}

// ----------------------------------------------------------- system font

FontDefinition Label::makeSystemFontDefinition() const {
    FontDefinition fontDef;
    fontDef._fontName = _systemFont;
    fontDef._fontSize = saturatingInt(_systemFontSize);
    fontDef._alignment = _hAlignment;
    fontDef._vertAlignment = _vAlignment;
    fontDef._dimensions.width = _labelWidth;
    fontDef._dimensions.height = _labelHeight;
    fontDef._fontFillColor.r = _textColor.r;
    fontDef._fontFillColor.g = _textColor.g;
    fontDef._fontFillColor.b = _textColor.b;
    fontDef._fontAlpha = _textColor.a;
    // The shadow is never drawn into the text's own texture; createShadowSpriteForSystemFont makes
    // a separate sprite, which can be moved by the shadow offset.
    fontDef._shadow._shadowEnabled = false;
    fontDef._enableWrap = _enableWrap;
    fontDef._overflow = static_cast<int>(_overflow);
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
        fontDef._stroke._strokeEnabled = true;
        fontDef._stroke._strokeSize = _outlineSize;
        // Effect colours are kept as fractions from 0 to 1, so 1 becomes 255. The saturating cast
        // keeps values outside that range from wrapping around.
        fontDef._stroke._strokeColor.r = saturatingCast<uint8_t>(_effectColorF.r * 255);
        fontDef._stroke._strokeColor.g = saturatingCast<uint8_t>(_effectColorF.g * 255);
        fontDef._stroke._strokeColor.b = saturatingCast<uint8_t>(_effectColorF.b * 255);
        fontDef._stroke._strokeAlpha = saturatingCast<uint8_t>(_effectColorF.a * 255);
    } else {
        fontDef._stroke._strokeEnabled = false;
    }
    return fontDef;
}

void Label::createSpriteForSystemFont(const FontDefinition& fontDef) {
    _currentLabelType = LabelType::SYSTEM_FONT;
    auto* texture = new (std::nothrow) Texture2D;
    if (!texture) return;
    // A text the service cannot render leaves an empty texture: the label
    // then shows nothing and measures zero.
    texture->initWithString(_utf8Text.c_str(), fontDef);
    _textSprite = Sprite::createWithTexture(texture);
    // The sprite now holds the texture, so the reference from new is given up. If the sprite could
    // not be made, this frees the texture.
    texture->release();
    if (!_textSprite) return;
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty) _textSprite->setBlendFunc(_blendFunc);
    // Retained because the sprite is kept as a member and not added as a child here. The displayed
    // colour and opacity are also handed over directly for this reason.
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDef) {
    if (!_textSprite) return;
    // A shadow with the same colour and opacity as the text, and no stroke, would have identical
    // pixels, so it shares the text's texture and saves a second rendering.
    if (!fontDef._stroke._strokeEnabled && fontDef._fontFillColor == _shadowColor3B &&
        fontDef._fontAlpha == _shadowOpacity) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowFontDefinition = fontDef;
        shadowFontDefinition._fontFillColor = _shadowColor3B;
        shadowFontDefinition._fontAlpha = _shadowOpacity;
        // The stroke takes the shadow's colour as well, so that the outlined text casts a shadow
        // of one colour.
        shadowFontDefinition._stroke._strokeColor = shadowFontDefinition._fontFillColor;
        shadowFontDefinition._stroke._strokeAlpha = shadowFontDefinition._fontAlpha;
        auto* texture = new (std::nothrow) Texture2D;
        if (!texture) return;
        texture->initWithString(_utf8Text.c_str(), shadowFontDefinition);
        _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode) return;
    if (_blendFuncDirty) _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ZERO);
    _shadowNode->setPosition(_shadowOffset);
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

void Label::computeStringNumLines() {
    if (_utf32Text.empty()) {
        _numberOfLines = 0;
        return;
    }
    int quantityOfLines = 1;
    const size_t stringLen = _utf32Text.length();
    // The last character is left out, so a line break at the very end adds no line: "a\nb\n"
    // counts as 2. Comparing i + 1 instead of subtracting from the length avoids unsigned
    // wrap-around.
    for (size_t i = 0; i + 1 < stringLen; ++i)
        if (_utf32Text[i] == U'\n') quantityOfLines++;
    _numberOfLines = quantityOfLines;
}

}  // namespace cairn
