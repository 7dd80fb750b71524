#pragma once
// A layer that shows a window (the view rectangle) onto a larger container
// node: drag, fling with per-frame deceleration, elastic bounds, pinch zoom,
// animated offsets, and clipping to the view with the GL scissor (narrowed
// to an enclosing scissor so views nest).
//
// Limits and contracts:
// - The drag threshold is 7/160 inch, measured with the GL view's scale
//   and Device::getDPI; beyond the container offsets a drag moves at 0.35.
// - Deceleration is per frame (dt unused): the last drag step decays by
//   0.95 each frame until both axes are at most 1 point or an inset is met.
// - Animated offsets and the bounce back last 0.15 s; the zoom tween runs
//   on this node under the key "zoomScale".
// - The delegate is weak. The container is retained: after
//   removeAllChildren it stays ours (detached) until setContainer; a view
//   made without init has none, and then every operation that needs one
//   does nothing.
// - At most three touches are claimed; claimed touches are retained until
//   they end, are cancelled or touch is switched off.
#include <string>
#include <vector>

#include "actions/ActionTween.h"
#include "base/Geometry.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Layer.h"

namespace cairn {

class Action;
class EventListenerTouchOneByOne;

namespace extension {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
    virtual void scrollViewFinishedScroll(ScrollView* /*view*/) {}
};

class ScrollView : public Layer, public ActionTweenDelegate {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    static constexpr float kBounceDuration = 0.15f;
    static constexpr float kInsetRatio = 0.2f;
    static constexpr float kDecelerateRate = 0.95f;
    static constexpr float kDecelerateStop = 1.0f;
    static constexpr float kOverflowDamping = 0.35f;
    static constexpr float kMoveInch = 7.0f / 160.0f;

    ScrollView();

    static ScrollView* create(Size size, Node* container = nullptr);
    static ScrollView* create();
    bool init() override;
    bool initWithViewSize(const Size& size, Node* container = nullptr);

    void setViewSize(const Size& size);
    Size getViewSize() const { return _viewSize; }
    // The container's size; the view's own content size is the view size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    // A clipping view's scissor is its frame in the window met with the
    // scissor in force; a frame apart from that one shows nothing.
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    void setMinScale(float s) { _minScale = s; }
    void setMaxScale(float s) { _maxScale = s; }
    float getMinScale() const { return _minScale; }
    float getMaxScale() const { return _maxScale; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }
    Node* getContainer() const { return _container; }
    void setContainer(Node* container);

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchListener != nullptr; }
    void setSwallowTouches(bool swallow);

    Vec2 getContentOffset() const;
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float dt);
    void stopAnimatedContentOffset();
    float getZoomScale() const;
    void setZoomScale(float s);
    void setZoomScale(float s, bool animated);
    void setZoomScaleInDuration(float s, float dt);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    void updateInset();

    bool isNodeVisible(Node* node) const;
    bool hitTest(const Vec2& worldPoint) const;
    bool hasVisibleParents() const;

    using Node::pause;
    using Node::resume;
    void pause(Ref* sender);
    void resume(Ref* sender);

    void updateTweenAction(float value, const std::string& key) override;

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The view rectangle in world space, scales of every ancestor applied
    // (a negative scale flips the origin to keep the size positive).
    Rect getViewRectInWorld() const;

protected:
    ~ScrollView() override;

    void clampContainerToBounds(bool animated);
    void decelerateScroll(float dt);
    void onAnimatedScrollTick(float dt);
    void onAnimatedScrollStopped(Node* node);
    void queueClipBegin(Renderer* renderer);
    void beginClipScissor();
    void queueClipEnd(Renderer* renderer);
    void endClipScissor();
    bool isClaimed(Touch* touch) const;
    void releaseTouches();
    void dropTouch(Touch* touch);

    ScrollViewDelegate* _delegate = nullptr;
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    Node* _container = nullptr;
    bool _touchMoved = false;
    Vec2 _maxInset;
    Vec2 _minInset;
    bool _bounceable = false;
    bool _clippingToBounds = false;
    Vec2 _scrollDistance;
    Vec2 _touchPoint;
    float _touchLength = 0;
    std::vector<Touch*> _touches;
    Size _viewSize;
    float _minScale = 1.0f;
    float _maxScale = 1.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
    Action* _animatedScrollAction = nullptr;
};

}  // namespace extension
}  // namespace cairn
