/*
 * Declares timed actions that displace the vertices of a grid. They share one shape: a static
 * create() takes the parameters, an init method takes the same list, and update(time) is the
 * override that moves vertices. Effect parameters sit in protected fields with default values, so
 * an object that has been constructed but not initialised holds defined numbers. Inline setters
 * change most of them between two updates without a new init. Lens3D departs from the pattern by
 * skipping updates until something marks it dirty.
 */
#pragma once
// The vertex-grid effects. Each update recomputes every vertex it visits
// from the grid's original vertices. Shaky3D draws from the C library's
// rand(); a range <= 0 shakes nothing.

#include "actions/ActionGrid.h"

namespace cairn {

class Waves3D : public Grid3DAction {
public:
    // waves is an unsigned int between two floats, and C++ converts silently: 2.5 arrives as 2,
    // and swapped arguments still compile.
    static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) { _amplitudeRate = rate; }

    Waves3D* clone() const override;
    void update(float time) override;

protected:
    unsigned int _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

class FlipX3D : public Grid3DAction {
public:
    // There is no grid size parameter, unlike in the wave effects, because the flip works on one
    // fixed grid size.
    static FlipX3D* create(float duration);
    bool initWithDuration(float duration);
    // Only a 1 x 1 grid can be flipped.
    virtual bool initWithSize(const Size& gridSize, float duration);

    FlipX3D* clone() const override;
    void update(float time) override;
};

// Inherits both init methods from FlipX3D and replaces the vertex work in update(). It needs a
// create() of its own: without it, FlipY3D::create(1) would find the inherited one and return a
// FlipX3D.
class FlipY3D : public FlipX3D {
public:
    static FlipY3D* create(float duration);

    FlipY3D* clone() const override;
    void update(float time) override;
};

// Recomputes only after init or a change of position.
class Lens3D : public Grid3DAction {
public:
    static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);

    float getLensEffect() const { return _lensEffect; }
    // Stores the value without touching _dirty, and the same holds for setConcave(). Set both
    // before the first update, or follow them with a change of position, for the new value to
    // show.
    void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
    void setConcave(bool concave) { _concave = concave; }
    const Vec2& getPosition() const { return _position; }
    // Not a plain inline store like Ripple3D::setPosition(), since a new centre must also bring
    // about a recomputation.
    void setPosition(const Vec2& position);

    Lens3D* clone() const override;
    void update(float time) override;

protected:
    Vec2 _position;
    float _radius = 0;
    float _lensEffect = 0.7f;
    bool _concave = false;
    // Starts true so that the first update computes the lens even if setPosition() is never
    // called.
    bool _dirty = true;
};

class Ripple3D : public Grid3DAction {
public:
    static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                            unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned int waves,
                          float amplitude);

    // Returns a reference into the action, so copy the value if it has to outlive the action or a
    // later setPosition().
    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) { _amplitudeRate = rate; }

    Ripple3D* clone() const override;
    void update(float time) override;

protected:
    Vec2 _position;
    float _radius = 0;
    unsigned int _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

class Shaky3D : public Grid3DAction {
public:
    static Shaky3D* create(float duration, const Size& gridSize, int range, bool shakeZ);
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);

    Shaky3D* clone() const override;
    void update(float time) override;

protected:
    // Half-width of the shake. gridRandomOffset(3) yields one of -3, -2, -1, 0, 1 and 2: the lower
    // bound can occur, the upper cannot. As rand() has process-wide state, the sequence depends on
    // the seed and on other callers.
    int _randrange = 0;
    bool _shakeZ = false;
};

// Moves the inner vertices only; the border stays in place.
class Liquid : public Grid3DAction {
public:
    static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) { _amplitudeRate = rate; }

    Liquid* clone() const override;
    void update(float time) override;

protected:
    unsigned int _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

class Waves : public Grid3DAction {
public:
    // The two flags are adjacent bools, horizontal first and then vertical, which is the reverse
    // of the field order below. A swapped pair compiles without a warning.
    static Waves* create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                          bool vertical);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) { _amplitudeRate = rate; }

    Waves* clone() const override;
    void update(float time) override;

protected:
    unsigned int _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
    bool _vertical = false;
    bool _horizontal = false;
};

class Twirl : public Grid3DAction {
public:
    static Twirl* create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                         float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                          float amplitude);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }
    float getAmplitude() const { return _amplitude; }
    // Amplitude and rate are stored apart, so setting one leaves the other as it was.
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) { _amplitudeRate = rate; }

    Twirl* clone() const override;
    void update(float time) override;

protected:
    Vec2 _position;
    unsigned int _twirls = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

// A whole-number offset in [-range, range) from rand(); 0 for range <= 0,
// where the remainder would be taken by zero or a negative span.
float gridRandomOffset(int range);

}  // namespace cairn
