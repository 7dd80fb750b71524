#pragma once
#include "base/Ref.h"
#include "base/Vec2.h"

namespace cairn {

// One finger. Points are kept in view coordinates (origin top left, design
// units as the GL view delivers them); the getLocation family converts to
// GL coordinates through the Director at the moment of the call.
class Touch : public Ref {
public:
    // How a layer wants its touches delivered.
    enum class DispatchMode {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    Touch();

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation minus getPreviousLocation.
    Vec2 getDelta() const;

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The three-argument form means the platform gave no force.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    int getID() const { return _id; }
    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

private:
    int _id;
    bool _startPointCaptured;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce;
    float _maxForce;
};

}  // namespace cairn
