#pragma once
// Float-valued functions of a time value that emitters and affectors
// evaluate every frame: fixed, random, curved and oscillating. Also the
// small Hermite spline of the curves and two direction helpers.
#include <vector>

#include "base/Mat4.h"
#include "base/Ref.h"
#include "base/Vec2.h"
#include "base/Vec3.h"

namespace cairn {

class PUSimpleSpline {
public:
    PUSimpleSpline();

    void addPoint(const Vec3& p);
    const Vec3& getPoint(unsigned short index) const;
    unsigned short getNumPoints() const { return static_cast<unsigned short>(_points.size()); }
    void clear();
    void updatePoint(unsigned short index, const Vec3& value);
    void recalcTangents();
    void setAutoCalculate(bool autoCalc) { _autoCalculate = autoCalc; }
    const std::vector<Vec3>& getTangents() const { return _tangents; }

    // t is clamped to [0, 1] (NaN reads as 0): outside it the segment index
    // would leave the point list.
    Vec3 interpolate(float t) const;
    // `fromIndex` past the last point gives the last point; `t` is clamped
    // like above.
    Vec3 interpolate(unsigned int fromIndex, float t) const;

private:
    bool _autoCalculate = true;
    std::vector<Vec3> _points;
    std::vector<Vec3> _tangents;
    Mat4 _coeffs;
};

class PUDynamicAttribute : public Ref {
public:
    enum DynamicAttributeType : int { DAT_FIXED = 0, DAT_RANDOM = 1, DAT_CURVED = 2, DAT_OSCILLATE = 3 };

    ~PUDynamicAttribute() override {}
    virtual float getValue(float x = 0.0f) = 0;
    virtual void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) = 0;
    // A new attribute owned by the caller (not autoreleased).
    virtual PUDynamicAttribute* clone() = 0;

    DynamicAttributeType getType() const { return _type; }
    void setType(DynamicAttributeType type) { _type = type; }
    bool isFixed() const { return _type == DAT_FIXED; }

protected:
    DynamicAttributeType _type = DAT_FIXED;
};

class PUDynamicAttributeFixed : public PUDynamicAttribute {
public:
    PUDynamicAttributeFixed() { _type = DAT_FIXED; }
    float getValue(float x = 0.0f) override;
    virtual void setValue(float value) { _value = value; }
    void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
    PUDynamicAttributeFixed* clone() override;

private:
    float _value = 0.0f;
};

class PUDynamicAttributeRandom : public PUDynamicAttribute {
public:
    PUDynamicAttributeRandom() { _type = DAT_RANDOM; }
    float getValue(float x = 0.0f) override;
    void setMin(float min) { _min = min; }
    float getMin() const { return _min; }
    void setMax(float max) { _max = max; }
    float getMax() const { return _max; }
    void setMinMax(float min, float max) {
        _min = min;
        _max = max;
    }
    void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
    PUDynamicAttributeRandom* clone() override;

private:
    float _min = 0.0f;
    float _max = 0.0f;
};

class PUDynamicAttributeCurved : public PUDynamicAttribute {
public:
    enum InterpolationType : int { IT_LINEAR = 0, IT_SPLINE = 1 };

    PUDynamicAttributeCurved() { _type = DAT_CURVED; }
    explicit PUDynamicAttributeCurved(InterpolationType interpolationType);

    void setInterpolationType(InterpolationType interpolationType);
    InterpolationType getInterpolationType() const { return _interpolationType; }
    float getValue(float x = 0.0f) override;
    virtual void addControlPoint(float x, float y);
    const std::vector<Vec2>& getControlPoints() const { return _controlPoints; }
    void processControlPoints();
    size_t getNumControlPoints() const { return _controlPoints.size(); }
    void removeAllControlPoints() { _controlPoints.clear(); }
    float getRange() const { return _range; }
    void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
    PUDynamicAttributeCurved* clone() override;

private:
    float _range = 0.0f;
    PUSimpleSpline _spline;
    InterpolationType _interpolationType = IT_LINEAR;
    std::vector<Vec2> _controlPoints;
};

class PUDynamicAttributeOscillate : public PUDynamicAttribute {
public:
    enum OscillationType : int { OSCT_SINE = 0, OSCT_SQUARE = 1 };

    PUDynamicAttributeOscillate() { _type = DAT_OSCILLATE; }
    float getValue(float x = 0.0f) override;
    OscillationType getOscillationType() const { return _oscillationType; }
    void setOscillationType(OscillationType t) { _oscillationType = t; }
    float getFrequency() const { return _frequency; }
    void setFrequency(float f) { _frequency = f; }
    float getPhase() const { return _phase; }
    void setPhase(float p) { _phase = p; }
    float getBase() const { return _base; }
    void setBase(float b) { _base = b; }
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float a) { _amplitude = a; }
    void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
    PUDynamicAttributeOscillate* clone() override;

private:
    OscillationType _oscillationType = OSCT_SINE;
    float _frequency = 1.0f;
    float _phase = 0.0f;
    float _base = 0.0f;
    float _amplitude = 1.0f;
};

class PUDynamicAttributeEvaluator {
public:
    static float calculate(PUDynamicAttribute* dynAttribute, float x, float defaultValue = 0.0f) {
        return dynAttribute ? dynAttribute->getValue(x) : defaultValue;
    }
};

namespace PUUtil {
// v × X normalised, or v × Y when v lies along X.
Vec3 perpendicular(const Vec3& vec);
// v turned by `angle` (radians) away from itself in a random direction
// about v; a zero `up` is replaced by the perpendicular of v.
Vec3 randomDeviant(const Vec3& vec, float angle, const Vec3& up = Vec3::ZERO);
}  // namespace PUUtil

// The two random sources of the particle code: the C library's rand()
// mapped onto [0, 1), and one draw of the engine generator times 2^-32.
float puUnitRandom();
float puEngineRandom();

}  // namespace cairn
