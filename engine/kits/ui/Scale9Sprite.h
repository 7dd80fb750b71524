#pragma once
// A sprite cut into nine slices by cap insets: the corners keep their size,
// the edges stretch along one axis, the centre along both. The slicing
// itself is the sprite's slice-9 mode; this class keeps the insets in the
// coordinates of the untrimmed image, takes them from nine-patch textures,
// switches slicing on and off and selects the normal or grey program.
#include <string>

#include "scene2d/Sprite.h"

namespace cairn {

class SpriteBatchNode;
class SpriteFrame;

namespace ui {

class Scale9Sprite : public Sprite {
public:
    enum class State { NORMAL = 0, GRAY = 1 };
    enum class RenderingType { SIMPLE = 0, SLICE = 1 };

    Scale9Sprite();

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // Logs when the frame cannot be used.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);

    std::string getDescription() const override { return "Scale9Sprite"; }

    // ---- the sprite's initialisers, keeping the current cap insets
    bool init() override;
    bool initWithSpriteFrameName(const std::string& name) override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;

    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // False for a null sprite. Rect, offset and size are points; the frame is
    // built in pixels.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    using Sprite::initWithSpriteFrame;
    using Sprite::setSpriteFrame;

    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

    // Zero insets mean the middle third; oversize ones are clamped.
    void setCapInsets(const Rect& rect);
    // (left, top, W - left - right, H - top - bottom) of the untrimmed size.
    Rect getCapInsets() const;
    void setInsetLeft(float value);
    void setInsetTop(float value);
    void setInsetRight(float value);
    void setInsetBottom(float value);
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }

    void setState(State state);
    State getState() const { return _brightState; }

    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _renderingType == RenderingType::SLICE; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const { return _originalContentSize; }

    Sprite* getSprite() { return this; }
    void resetRender() {}
    bool isNinePatch() const { return _isPatch9; }

    // A null copy is left alone.
    void copyTo(Scale9Sprite* copy) const;

protected:
    ~Scale9Sprite() override = default;

    void applyTextureCapInsets(Texture2D* texture, const Rect& capInsets);
    Rect insetRect() const;

    bool _isPatch9 = false;
    float _insetLeft = 0;
    float _insetRight = 0;
    float _insetTop = 0;
    float _insetBottom = 0;
    State _brightState = State::NORMAL;
    RenderingType _renderingType = RenderingType::SLICE;
};

}  // namespace ui
}  // namespace cairn
