#pragma once
// The scrollable container: a Layout that owns a second Layout, the inner
// container, which holds every child added to the view and moves under the
// finger. The view keeps the container inside its rectangle (or lets it
// overshoot and spring back with bounce on), continues a flick as an
// inertial auto-scroll on the quintic ease-out curve, scrolls or jumps to
// edges, corners and percentages on request, reports every step to its
// listener (EventType), and takes over the touches of the widgets inside it
// once they have travelled far enough along the scroll axis.
//
// Auto-scrolls advance in `update`; the release velocity is estimated from
// the last five drag steps and the millisecond clock.
#include <functional>
#include <list>

#include "ui/Layout.h"
#include "base/RefPtr.h"

namespace cairn {
namespace ui {

class ScrollViewBar;

class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        SCROLLING_BEGAN = 10,
        SCROLLING_ENDED = 11,
        AUTOSCROLL_ENDED = 12
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    ScrollView();
    static ScrollView* create();
    static Ref* createInstance();

    std::string getDescription() const override { return "ScrollView"; }
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // ---- children (all on the inner container)
    using Layout::addChild;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // ---- inner container
    Layout* getInnerContainer() const { return _innerContainer; }
    // What this view's child calls reach even once it is no longer a
    // protected child: what would hold the view is refused there.
    Node* linkedNode() const override;
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // ---- settings
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    void setTouchTotalTimeThreshold(float seconds) { _touchTotalTimeThreshold = seconds; }
    float getTouchTotalTimeThreshold() const { return _touchTotalTimeThreshold; }
    bool isScrolling() const { return _scrolling; }
    bool isAutoScrolling() const { return _autoScrolling; }
    virtual void addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }

    // ---- scrolling on request
    virtual void stopScroll();
    virtual void stopAutoScroll();
    virtual void stopOverallScroll();
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);
    // 0 at the top (left) edge, 100 at the bottom (right) edge; 0 on an axis
    // along which the container is no larger than the view.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    Vec2 getScrolledPercentBothDirection() const;

    // ---- scroll bars
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    // The single-bar forms do nothing (setters) or answer (0, 0) (getters)
    // while that bar does not exist.
    void setScrollBarPositionFromCorner(const Vec2& position);
    void setScrollBarPositionFromCornerForVertical(const Vec2& position);
    Vec2 getScrollBarPositionFromCornerForVertical() const;
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& position);
    Vec2 getScrollBarPositionFromCornerForHorizontal() const;
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarColor(const Color3B& color);
    const Color3B& getScrollBarColor() const;
    void setScrollBarOpacity(uint8_t opacity);
    uint8_t getScrollBarOpacity() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    bool isScrollBarAutoHideEnabled() const;
    void setScrollBarAutoHideTime(float seconds);
    float getScrollBarAutoHideTime() const;
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }

    // ---- touch
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // ---- the machinery the list and page views build on
    virtual Vec2 getOutOfBoundaryAmount(const Vec2& addition);
    virtual void moveInnerContainerBy(const Vec2& delta, bool canStartBounceBack);
    Vec2 flattenByDirection(const Vec2& v) const;
    // side: 0 top, 1 bottom, 2 left, 3 right.
    bool isOutOfBoundaryAt(int side);
    void beginAutoScroll(const Vec2& delta, float timeInSec, bool attenuated);
    void beginAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated);
    virtual void startAttenuatingAutoScroll(const Vec2& delta, const Vec2& initialVelocity);
    void processAutoScrolling(float dt);
    bool checkAutoScrollBraking();
    bool startBounceBackIfNeeded();
    virtual float getAutoScrollStopEpsilon() const;
    void jumpInnerContainerTo(const Vec2& destination);
    virtual void scrollChildren(const Vec2& delta);
    void dispatchScrollEvent(EventType type);
    virtual void beginTouchScroll(Touch* touch);
    virtual void moveTouchScroll(Touch* touch);
    virtual void endTouchScroll(Touch* touch);
    bool touchPointsInNodeSpace(Touch* touch, Vec3* current, Vec3* previous);
    void gatherTouchMove(const Vec2& delta);
    Vec2 computeTouchMoveVelocity() const;
    float pointsToInches(const Vec2& distance) const;

protected:
    ~ScrollView() override;

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    virtual void createScrollBars();
    virtual void removeScrollBars();

    // The out-of-boundary amount against the given view edges; the cache
    // holds the zero-addition answer until the container moves.
    Vec2 outOfBoundaryAgainst(const Vec2& addition, float left, float right, float top, float bottom);
    void raiseScrollingEvents();
    void updateScrollBars(const Vec2& outOfBoundary);

    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0;
    float _bottomBoundary = 0;
    float _leftBoundary = 0;
    float _rightBoundary = 0;
    bool _bePressed = false;
    float _childFocusCancelOffsetInInch = 0.04375f;
    std::list<Vec2> _touchMoveDisplacements;
    std::list<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;
    bool _scrolling = false;
    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0;
    float _autoScrollAccumulatedTime = 0;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;
    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;
    bool _scrollBarEnabled = false;
    RefPtr<ScrollViewBar> _verticalScrollBar;
    RefPtr<ScrollViewBar> _horizontalScrollBar;
    ccScrollViewCallback _eventCallback;
};

}  // namespace ui
}  // namespace cairn
