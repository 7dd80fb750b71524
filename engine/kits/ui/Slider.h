/*
 * Declares the widget that turns a drag along a bar into a whole number and reports it to one
 * listener. The value and its maximum are the state that touch handling and callers share. Each of
 * the five images has its renderer, its file name and its resource type in separate fields that
 * belong together. The inline setters only store a value, and the refit bits say which of the two
 * bar renderers has to be fitted again.
 */
#pragma once
// A horizontal slider: a bar, a progress bar drawn over it from the left
// edge, and a ball of three sprites (normal, pressed, disabled) that the
// finger drags. The value is an integer from 0 to a positive maximum. A
// touch on the ball or the bar jumps the ball there; listeners hear ball
// down (1) at the touch, percent changed (0) at every move and at the
// release, then ball up (2), or ball cancel (3). The studio callback always
// hears 0.
#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "ui/Widget.h"

namespace cairn {

class Sprite;

namespace ui {

class Scale9Sprite;

class Slider : public Widget {
public:
    // The numbers are written out, so reordering the entries can't change what a listener
    // comparing plain integers sees.
    enum class EventType {
        ON_PERCENTAGE_CHANGED = 0,
        ON_SLIDEBALL_DOWN = 1,
        ON_SLIDEBALL_UP = 2,
        ON_SLIDEBALL_CANCEL = 3
    };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    Slider();
    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureResType resType = TextureResType::LOCAL);
    static Ref* createInstance();

    void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType = TextureResType::LOCAL);

    void setScale9Enabled(bool able);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    // A reference into the slider itself: it shows later changes of the insets and must not
    // outlive the slider.
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    void setCapInsetProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRenderer() const { return _capInsetsProgressBarRenderer; }

    // Clamped to 0..maximum; values below 1 give 0.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // The maximum must be positive: other values are refused and logged.
    void setMaxPercent(int percent);
    int getMaxPercent() const { return _maxPercent; }
    // Only stores the number. The call rescales nothing by itself.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // There is one listener slot, so a second call replaces the first listener and an empty
    // function clears it.
    void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }

    // The renderer getters lend a pointer to which the slider keeps its own reference. A caller
    // that needs a renderer for longer than the slider lives has to retain it.
    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
    Sprite* getSlidBallPressedRenderer() const { return _slidBallPressedRenderer; }
    Sprite* getSlidBallDisabledRenderer() const { return _slidBallDisabledRenderer; }
    Node* getSlidBallRenderer() const { return _slidBallRenderer; }
    Scale9Sprite* getBarRenderer() const { return _barRenderer; }
    Scale9Sprite* getProgressBarRenderer() const { return _progressBarRenderer; }

    RenderFileInfo getBackFile() const;
    RenderFileInfo getProgressBarFile() const;
    RenderFileInfo getBallNormalFile() const;
    RenderFileInfo getBallPressedFile() const;
    RenderFileInfo getBallDisabledFile() const;

    std::string getDescription() const override { return "Slider"; }
    // Overriding this overload alone would hide the other hitTest overloads of Widget, hence the
    // using line below.
    bool hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const override;
    using Widget::hitTest;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // The renderers it refits (Widget::markRefit).
    enum : std::uint16_t {
        // One bit for each bar renderer, so a mask can name either or both: 1, 2, and 1 | 2 = 3.
        // Another renderer would take the next free bit, 1 << 2.
        REFIT_BAR = 1 << 0,
        REFIT_PROGRESS_BAR = 1 << 1,
        REFIT_BOTH = REFIT_BAR | REFIT_PROGRESS_BAR,
    };

    // Protected, so outside code can't delete a slider or put one on the stack. Defined out of
    // line because Sprite and Scale9Sprite are only forward declared here, and releasing a RefPtr
    // may need the full types.
    ~Slider() override;

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    // Reports the object's own bytes as one span, so a field added to Slider is covered with no
    // change here. Data that its pointers refer to lies outside the span, and so do fields added
    // by a subclass.
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

    // The value under a screen point, within 0..maximum.
    float percentAtTouch(const Vec2& pt) const;
    void notifySliderEvent(EventType type);
    void applyBarTexture();
    void applyProgressBarTexture();
    void fitBarRenderer();
    void fitProgressBarRenderer();

    // Counted references keep the renderers valid for the slider even if one is taken out of the
    // node tree.
    RefPtr<Scale9Sprite> _barRenderer;
    RefPtr<Scale9Sprite> _progressBarRenderer;
    Size _barTextureSize;
    Rect _originalBarRect;
    Size _progressBarTextureSize;
    Rect _originalProgressBarRect;
    RefPtr<Sprite> _slidBallNormalRenderer;
    RefPtr<Sprite> _slidBallPressedRenderer;
    RefPtr<Sprite> _slidBallDisabledRenderer;
    RefPtr<Node> _slidBallRenderer;
    float _barLength = 0;
    // Both numbers are int: 25 / 100 is 0, so a share of the bar has to be worked out in float.
    // The positive maximum keeps that division defined.
    int _percent = 0;
    int _maxPercent = 100;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    float _zoomScale = 0.1f;
    bool _isSliderBallPressedTextureLoaded = false;
    bool _isSliderBallDisabledTexturedLoaded = false;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    ccSliderCallback _eventCallback;
    // One resource type for each of the five file names below, in the same order. A name and its
    // type have to change together.
    TextureResType _barTexType = TextureResType::LOCAL;
    TextureResType _progressBarTexType = TextureResType::LOCAL;
    TextureResType _ballNTexType = TextureResType::LOCAL;
    TextureResType _ballPTexType = TextureResType::LOCAL;
    TextureResType _ballDTexType = TextureResType::LOCAL;
    std::string _textureFile;
    std::string _progressBarTextureFile;
    std::string _slidBallNormalTextureFile;
    std::string _slidBallPressedTextureFile;
    std::string _slidBallDisabledTextureFile;
};

}  // namespace ui
}  // namespace cairn
