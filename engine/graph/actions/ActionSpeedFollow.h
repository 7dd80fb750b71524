#pragma once
// The two actions that derive from Action directly: one that runs another
// at a multiple of the frame time, and one that keeps a node in the middle
// of the screen.

#include "base/Geometry.h"
#include "base/Vec2.h"
#include "scene2d/Action.h"

namespace cairn {

class ActionInterval;
class Node;

// Runs an interval action at a multiple of the frame time.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool initWithAction(ActionInterval* action, float speed);

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _innerAction; }
    // Null leaves the speed action with nothing to run: it is then done.
    void setInnerAction(ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    bool runsAction(const Action* action) const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

    Speed() = default;
    ~Speed() override;

protected:
    float _speed = 0;
    ActionInterval* _innerAction = nullptr;
};

// Keeps the followed node at the middle of the screen by moving the target
// (usually the layer that holds it), within a world rectangle when one is
// given.
class Follow : public Action {
public:
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
    static Follow* createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);
    bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);
    bool initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);

    bool isBoundarySet() const { return _boundarySet; }
    void setBoundarySet(bool value) { _boundarySet = value; }

    Follow* clone() const override;
    Follow* reverse() const override { return clone(); }
    void step(float dt) override;
    // Done once the followed node has left the running scene.
    bool isDone() const override;
    void stop() override;

    Follow() = default;
    ~Follow() override;

protected:
    Node* _followedNode = nullptr;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    Vec2 _halfScreenSize;
    Vec2 _fullScreenSize;
    float _leftBoundary = 0;
    float _rightBoundary = 0;
    float _topBoundary = 0;
    float _bottomBoundary = 0;
    float _offsetX = 0;
    float _offsetY = 0;
    Rect _worldRect;
};

}  // namespace cairn
