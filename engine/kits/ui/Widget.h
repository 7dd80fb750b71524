#pragma once
// The base of every widget: a protected node whose pictures (renderers) are
// protected children and whose ordinary children are the user's content.
// It takes one touch at a time through its own listener, keeps the enabled,
// bright and highlighted states that subclasses turn into pictures, sizes
// and places itself absolutely or in percent of its parent, carries the
// layout parameters its container reads, clones itself, and holds the
// keyboard focus (one widget in the process at a time).
//
// Touch: began is declined unless the widget and every ancestor are visible,
// it and every Widget ancestor are enabled, the point hits the widget (its
// hit rectangle, through the camera) and every clipping Layout above it.
// Every phase is first offered to the enclosing widgets through
// interceptTouchEvent, then delivered to the callbacks; each delivery keeps
// the widget alive until it returns, so a callback may drop the widget.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "base/RefPtr.h"
#include "base/WeakPtr.h"
#include "core/EventKeyboard.h"
#include "scene2d/ProtectedNode.h"
#include "ui/LayoutParameter.h"

namespace cairn {

class Camera;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class GLProgramState;
class Texture2D;
class Touch;

namespace ui {

class Layout;

class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

// What the texture-file getters of the widgets answer.
struct RenderFileInfo {
    int type = 0;
    std::string file;
    std::string plist;
};

// Plays the click sound of buttons. Filled with the audio engine's play2d;
// tests put a spy in its place. Returns the previous player.
using ClickSoundPlayer = std::function<void(const std::string& path)>;
ClickSoundPlayer setClickSoundPlayer(ClickSoundPlayer player);

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;
    // The old-style listener: a member function of the target.
    using SEL_TouchEvent = void (Ref::*)(Ref*, int);

    // Listens to the keyboard while D-pad navigation is on and moves the
    // focus on the release of the four direction keys.
    class FocusNavigationController {
    public:
        FocusNavigationController() = default;
        ~FocusNavigationController();
        FocusNavigationController(const FocusNavigationController&) = delete;
        FocusNavigationController& operator=(const FocusNavigationController&) = delete;

        void enableFocusNavigation(bool flag);
        void addKeyboardEventListener();
        void removeKeyboardEventListener();
        void onKeypadKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
        void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget = widget; }
        Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }

    private:
        // Retained: a script may take every listener off the dispatcher.
        RefPtr<EventListenerKeyboard> _keyboardListener;
        // Cleared by the widget when it dies.
        Widget* _firstFocusedWidget = nullptr;
        bool _enableFocusNavigation = false;
        const int _keyboardEventPriority = 1;
    };

    Widget();
    static Widget* create();

    std::string getDescription() const override { return "Widget"; }

    // ---- states
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    bool isHighlighted() const { return _highlight; }
    void setHighlighted(bool highlight);

    // ---- touch
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setPropagateTouchEvents(bool isPropagate) { _propagateTouchEvents = isPropagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // Reaches only an existing listener: without one the value is lost.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
    void addTouchEventListener(Ref* target, SEL_TouchEvent selector);
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventListener = callback; }
    virtual void addCCSEventListener(const ccWidgetEventCallback& callback) { _ccEventCallback = callback; }

    virtual bool hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const;
    bool hitTest(const Vec2& pt);
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    bool isClippingParentContainsPoint(const Vec2& pt);
    // How an ancestor that is no widget but clips its children (the
    // extension's scroll view, which installs it) answers a hit: true when
    // `node` clips, with whether `pt` falls inside in `hit`.
    using ClippingAncestorTest = bool (*)(Node* node, const Vec2& pt, bool* hit);
    static void setClippingAncestorTest(ClippingAncestorTest test);
    void setHitRect(const Rect& rect) {
        _hitRect = rect;
        _customHitRect = true;
    }
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // ---- sound
    void playSound(const std::string& path);
    void setSoundFilePath(const std::string& path) { _soundFilePath = path; }
    const std::string& getSoundFilePath() const { return _soundFilePath; }
    void disableSound() { _isSoundOn = false; }

    // ---- flips (applied through the sign of the node's scale)
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScaleX() const override;
    float getScaleY() const override;
    float getScale() const override { return getScaleX(); }

    // ---- size and position
    virtual void setSize(const Size& size) { setContentSize(size); }
    void setContentSize(const Size& contentSize) override;
    virtual void setSizePercent(const Vec2& percent);
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    const Size& getCustomSize() const { return _customSize; }
    virtual const Size& getLayoutSize() { return _contentSize; }
    const Vec2& getSizePercent();
    void setPosition(const Vec2& pos) override;
    using ProtectedNode::setPosition;
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent();
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    Vec2 getWorldPosition() const;
    void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    // While on, the percent size and position go through the node's layout
    // component (made on first use).
    void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }

    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // ---- layout parameters
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;

    Widget* getWidgetParent();
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }

    void reapplyColorAndOpacity();
    Widget* clone();

    // ---- looks
    void setGrey() override;
    void setDark() override;
    void restoreGrey() override;
    void restoreDark() override;
    GLProgramState* getNormalGLProgramState(Texture2D* texture) const;
    GLProgramState* getGrayGLProgramState(Texture2D* texture) const;

    // ---- focus
    bool isFocused() const { return _focused; }
    void setFocused(bool focus);
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    void requestFocus();
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    static Widget* getCurrentFocusedWidget();
    static void enableDpadNavigation(bool enable);
    static FocusNavigationController* getFocusNavigationController() { return _focusNavigationController; }

    std::function<void(Widget*, Widget*)> focusChangedCallback;
    std::function<Widget*(FocusDirection)> nextFocusedWidgetCallback;

    // ---- node
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    using ProtectedNode::visit;

    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

protected:
    ~Widget() override;

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    // A kind fits its renderers to its size, images and insets at its next
    // visit (adaptRenderers), not at each change. Each renderer waiting for
    // it is a bit of the kind's own (from bit 0; a kind that fits more than
    // its base takes the bits after the base's). Marking is the one way to
    // set one: it also leaves the stamp a caching container looks for, since
    // until the refit the visit changes more than what is drawn.
    void markRefit(std::uint16_t renderers) {
        _refitsPending |= renderers;
        noteDrawnBoundsChange();
    }
    bool refitPending(std::uint16_t renderer) const { return (_refitsPending & renderer) != 0; }
    void refitDone(std::uint16_t renderers) { _refitsPending &= static_cast<std::uint16_t>(~renderers); }
    bool visitChangesNothing() const override { return ProtectedNode::visitChangesNothing() && !_refitsPending; }
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);
    // Buttons answer true: of all widgets only they click audibly.
    virtual bool playsClickSound() const { return false; }

    void copyProperties(Widget* model);
    void pushDownEvent();
    void moveEvent();
    void fitContentSizeToRenderer(const Size& rendererSize);
    void cleanupWidget();
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;
    bool isAncestorsEnabled();
    Widget* getAncestorWidget(Node* node);
    bool isAncestorsVisible(Node* node);

    std::string _soundFilePath = "other/music/se_ui_btn_click.mp3";
    bool _isSoundOn = true;
    bool _usingLayoutComponent = false;
    // A widget made by a script's "new" has no renderers (nor inner
    // containers) until its init; every entry point of a subclass answers
    // without them: setters do nothing, getters give the empty value.
    bool _renderersMade = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    // Weak: a touch callback may remove the camera before the touch ends.
    WeakPtr<const Camera> _hittedByCamera;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _customHitRect = false;
    Rect _hitRect;
    bool _flippedX = false;
    bool _flippedY = false;
    std::map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    Ref* _touchEventListener = nullptr;
    SEL_TouchEvent _touchEventSelector = nullptr;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventListener;
    ccWidgetEventCallback _ccEventCallback;
    std::string _callbackType;
    std::string _callbackName;

    static Widget* _focusedWidget;
    static ClippingAncestorTest s_clippingAncestorTest;
    static FocusNavigationController* _focusNavigationController;

    friend class Layout;

private:
    std::uint16_t _refitsPending = 0;
};

}  // namespace ui
}  // namespace cairn
