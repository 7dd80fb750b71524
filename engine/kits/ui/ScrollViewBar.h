#pragma once
// The thin rounded bar a scroll view shows along its right edge (vertical)
// or bottom edge (horizontal): its length tells how much of the content is
// visible, its place where the visible part lies; it shrinks fast while the
// content is pulled beyond an edge and fades out shortly after scrolling
// stops. Two half-disc caps and a stretched body, from images embedded in
// the program and cached in the texture cache.
#include "scene2d/ProtectedNode.h"
#include "base/RefPtr.h"
#include "base/WeakPtr.h"

namespace cairn {

class Sprite;

namespace ui {

class ScrollView;

class ScrollViewBar : public ProtectedNode {
public:
    // direction: 1 vertical, 2 horizontal.
    ScrollViewBar(ScrollView* parent, int direction);
    static ScrollViewBar* create(ScrollView* parent, int direction);

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // The opacity the bar shows at when visible; what is on screen now does
    // not change.
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }
    uint8_t getOpacity() const override { return _opacity; }

    // Vertical: (distance of the centre line from the right edge, space kept
    // at each end of the track); horizontal: the other way round.
    void setPositionFromCorner(const Vec2& position);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }

    void notifyTouchBegan();
    void notifyTouchEnded();
    virtual void updateForScroll(const Vec2& outOfBoundary);

    int getDirection() const { return _direction; }
    Sprite* getBody() const { return _body; }
    Sprite* getUpperHalfCircle() const { return _upperHalfCircle; }
    Sprite* getLowerHalfCircle() const { return _lowerHalfCircle; }

protected:
    ~ScrollViewBar() override = default;

    // The bar's scroll view: not retained, null once it is gone.
    WeakPtr<ScrollView> _scrollView;
    int _direction;
    RefPtr<Sprite> _upperHalfCircle;
    RefPtr<Sprite> _lowerHalfCircle;
    RefPtr<Sprite> _body;
    uint8_t _opacity = 102;
    float _marginFromBoundary = 20;
    float _marginForLength = 20;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0;
};

}  // namespace ui
}  // namespace cairn
