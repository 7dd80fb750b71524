// Dynamic attributes, the Hermite spline, the direction helpers and the
// dynamic-attribute blocks of particle scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "PUScriptTestSupport.h"
#include "base/ccRandom.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3DTranslator.h"

namespace cairn {
namespace pudynamicattributetest {

// The curves here are used as built, without clone(), so their points are given in ascending
// order.
TEST(PUDynamicAttribute, ValuesOfEachKind) {
    PUDynamicAttributeFixed fixed;
    EXPECT_EQ(fixed.getValue(123.0f), 0.0f);
    fixed.setValue(7.5f);
    EXPECT_EQ(fixed.getValue(-4.0f), 7.5f);

    PUDynamicAttributeCurved line;
    // A curve without points gives 0 instead of reading a first point that is not there.
    EXPECT_EQ(line.getValue(0.5f), 0.0f);
    line.addControlPoint(0.0f, 0.0f);
    line.addControlPoint(1.0f, 10.0f);
    PUDynamicAttributeCurved single;
    single.addControlPoint(3.0f, 4.0f);

    PUDynamicAttributeOscillate sine;
    PUDynamicAttributeOscillate square;
    square.setOscillationType(PUDynamicAttributeOscillate::OSCT_SQUARE);
    PUDynamicAttributeOscillate other;
    // A value outside the enumeration, for which getValue() has to fall back to 0.
    other.setOscillationType(static_cast<PUDynamicAttributeOscillate::OscillationType>(7));

    struct Case {
        PUDynamicAttribute* attribute;
        float x;
        float expected;
    };
    // The line holds its last value past the end (x 2 gives 10) but goes on along its first
    // segment before the start (x -1 gives -10). A single point gives its value everywhere. The
    // sine has a period of 1, so x 0.25 is its peak.
    const Case cases[] = {
        {&line, 0.5f, 5.0f},    {&line, 2.0f, 10.0f},   {&line, -1.0f, -10.0f},       {&line, 1.0f, 10.0f},
        {&single, -5.0f, 4.0f}, {&single, 50.0f, 4.0f}, {&sine, 0.25f, 1.0f},         {&sine, 0.0f, 0.0f},
        {&square, 0.0f, -1.0f}, {&square, 0.25f, 1.0f}, {&square, 0.1f, 0.58778524f}, {&other, 0.25f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.attribute->getValue(c.x), c.expected, 1e-5f) << c.x;
}

TEST(PUDynamicAttribute, RandomStaysBetweenItsBoundsEitherWayRound) {
    RandomHelper::getEngine().seed(5);
    PUDynamicAttributeRandom r;
    // Equal bounds leave an empty range and must give exactly that value.
    r.setMinMax(4.0f, 4.0f);
    EXPECT_EQ(r.getValue(), 4.0f);
    // The bounds are given the wrong way round on purpose: values still have to lie from 2 to 5.
    r.setMinMax(5.0f, 2.0f);
    for (int i = 0; i < 200; ++i) {
        const float v = r.getValue();
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 5.0f);
    }
}

TEST(PUDynamicAttribute, ClonesAreIndependentAndCopyIgnoresOtherKinds) {
    // The points are added in descending order, so the clone has to sort them before it can
    // interpolate.
    PUDynamicAttributeCurved curve;
    curve.addControlPoint(2.0f, 20.0f);
    curve.addControlPoint(0.0f, 0.0f);
    std::unique_ptr<PUDynamicAttributeCurved> copy(curve.clone());
    // The copy is sorted and knows its range; the original keeps its order.
    EXPECT_EQ(copy->getRange(), 2.0f);
    EXPECT_EQ(copy->getControlPoints().front().x, 0.0f);
    // Halfway between the points (0, 0) and (2, 20).
    EXPECT_NEAR(copy->getValue(1.0f), 10.0f, 1e-5f);
    // The range is worked out when the points are processed, which cloning does for the copy only.
    // A curve just filled by addControlPoint() still reports 0.
    EXPECT_EQ(curve.getRange(), 0.0f);

    PUDynamicAttributeFixed fixed;
    fixed.setValue(3.0f);
    PUDynamicAttributeOscillate osc;
    // The target is of another kind, so nothing is copied and its amplitude stays at 1. A null
    // target is ignored as well.
    fixed.copyAttributesTo(&osc);
    fixed.copyAttributesTo(nullptr);
    EXPECT_EQ(osc.getAmplitude(), 1.0f);
    std::unique_ptr<PUDynamicAttributeFixed> fixedCopy(fixed.clone());
    fixed.setValue(9.0f);
    EXPECT_EQ(fixedCopy->getValue(), 3.0f);
}

TEST(PUDynamicAttribute, SplineCurveBeyondItsRangeGivesTheLastPoint) {
    PUDynamicAttributeCurved source(PUDynamicAttributeCurved::IT_SPLINE);
    source.addControlPoint(0.0f, 1.0f);
    source.addControlPoint(1.0f, 3.0f);
    source.addControlPoint(2.0f, 2.0f);
    // Goes through clone() because that processes the points; the source itself has no range yet
    // to map x with.
    std::unique_ptr<PUDynamicAttributeCurved> curve(source.clone());
    EXPECT_EQ(curve->getValue(5.0f), 2.0f);
    EXPECT_EQ(curve->getValue(2.0f), 2.0f);
    EXPECT_EQ(curve->getValue(0.0f), 1.0f);
    // With a range of 2, x 1 is halfway along the spline, which is the middle one of the three
    // points.
    EXPECT_NEAR(curve->getValue(1.0f), 3.0f, 1e-5f);
}

TEST(PUSimpleSpline, TangentsOpenAndClosed) {
    PUSimpleSpline open;
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 4, 0)}) open.addPoint(p);
    ASSERT_EQ(open.getTangents().size(), 3u);
    // An inner tangent is half the way between its neighbours: (P2 - P0) / 2 = (1, 2, 0). An open
    // end has only one neighbour and uses half of its single segment, so T0 = (P1 - P0) / 2 = (1,
    // 0, 0).
    EXPECT_EQ(open.getTangents()[0], Vec3(1, 0, 0));
    EXPECT_EQ(open.getTangents()[1], Vec3(1, 2, 0));
    EXPECT_EQ(open.getTangents()[2], Vec3(0, 2, 0));

    PUSimpleSpline closed;
    // Repeating the first point at the end is all that closes the spline. Here P1 is (2, 0, 0) and
    // P[n-2] is (2, 4, 0), so the tangent is (0, -4, 0) / 2.
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 4, 0), Vec3(0, 0, 0)}) closed.addPoint(p);
    // T0 = (P1 - P[n-2]) / 2 and the last tangent repeats it.
    EXPECT_EQ(closed.getTangents()[0], Vec3(0, -2, 0));
    EXPECT_EQ(closed.getTangents()[3], Vec3(0, -2, 0));
}

TEST(PUSimpleSpline, InterpolateHitsPointsExactlyAndClampsItsParameter) {
    PUSimpleSpline spline;
    EXPECT_EQ(spline.interpolate(0.5f), Vec3::ZERO);
    const Vec3 points[] = {Vec3(0.1f, 0.2f, 0.3f), Vec3(1.7f, -2.3f, 0.9f), Vec3(3.3f, 4.1f, -5.7f)};
    for (const Vec3& p : points) spline.addPoint(p);
    // The parameter is shared out evenly over the segments, whatever their length: three points
    // sit at 0, 0.5 and 1. The comparison is exact, so the points must come back without rounding.
    EXPECT_EQ(spline.interpolate(1.0f), points[2]);
    EXPECT_EQ(spline.interpolate(0.0f), points[0]);
    EXPECT_EQ(spline.interpolate(0.5f), points[1]);
    // Hermite midpoint of the first segment: (P0 + P1) / 2 + (T0 - T1) / 8.
    const Vec3 t0 = (points[1] - points[0]) * 0.5f;
    const Vec3 t1 = (points[2] - points[0]) * 0.5f;
    const Vec3 mid = (points[0] + points[1]) * 0.5f + (t0 - t1) * 0.125f;
    // 0.25 over two segments is 0.5 within the first. There the Hermite weights are 1/2 for both
    // points and 1/8 and -1/8 for the tangents.
    const Vec3 got = spline.interpolate(0.25f);
    EXPECT_NEAR(got.x, mid.x, 1e-5f);
    EXPECT_NEAR(got.y, mid.y, 1e-5f);
    EXPECT_NEAR(got.z, mid.z, 1e-5f);
    // Outside [0, 1] (a zero range, a zero life) the index would leave the
    // point list.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(spline.interpolate(-3.0f), points[0]);
    // NaN fails every comparison, so a clamp that only tests for below 0 and above 1 would let it
    // through to the index.
    EXPECT_EQ(spline.interpolate(nan), points[0]);
    EXPECT_EQ(spline.interpolate(7.0f), points[2]);
    EXPECT_EQ(spline.interpolate(inf), points[2]);
    // The overload that takes a segment index is bounded too: 9 is past the last point, 2.
    EXPECT_EQ(spline.interpolate(9u, 0.5f), points[2]);
}

TEST(PUUtil, PerpendicularAndRandomDeviantKeepTheAngle) {
    // This is the cross product of the vector with the x axis. For a vector along x that product
    // is zero, so the next case needs another axis and must still come out with length 1.
    EXPECT_EQ(PUUtil::perpendicular(Vec3(0, 1, 0)), Vec3(0, 0, -1));
    const Vec3 alongX = PUUtil::perpendicular(Vec3(2, 0, 0));
    EXPECT_NEAR(alongX.length(), 1.0f, 1e-6f);
    EXPECT_NEAR(alongX.x, 0.0f, 1e-6f);

    std::srand(11);
    const Vec3 dirs[] = {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0.3f, -0.4f, 0.866f)};
    for (const Vec3& v : dirs) {
        for (float angle : {0.1f, 0.5f, 1.2f}) {
            // The turn about v is random, so several draws are checked. Each must keep the same
            // angle to v and the same length.
            for (int i = 0; i < 5; ++i) {
                const Vec3 d = PUUtil::randomDeviant(v, angle);
                const float cosine = (d.x * v.x + d.y * v.y + d.z * v.z) / (d.length() * v.length());
                // Rounding can push the cosine just over 1, where acos gives NaN; the min keeps it
                // in range.
                EXPECT_NEAR(std::acos(std::min(1.0f, cosine)), angle, 2e-3f);
                EXPECT_NEAR(d.length(), v.length(), 1e-4f);
            }
        }
    }
}

// Blocks as an emitter translator hands them on: "<property> <type> {...}".
PUDynamicAttribute* puDynTranslate(puscripttest::ScriptFiles& files, const std::string& block) {
    // The block needs a property in front of it to parse as a node. The name emission_rate only
    // fills that place; the kind is chosen by the word after it.
    const PUAbstractNodeList* nodes = files.compile("emission_rate " + block + "\n", "d.pu");
    if (!nodes || nodes->empty()) return nullptr;
    PUDynamicAttributeTranslator translator;
    translator.translate(&files.compiler(), nodes->front());
    // The translator leaves its result in the context of the node as an untyped pointer. The
    // callers take ownership by putting it in a unique_ptr.
    return static_cast<PUDynamicAttribute*>(nodes->front()->context);
}

TEST(PUDynamicAttributeTranslator, BlocksBuildTheirKind) {
    RandomHelper::getEngine().seed(3);
    // The range allowed for the value at x. Only the random rows have room between low and high;
    // for the others both are the one value expected.
    struct Case {
        const char* block;
        PUDynamicAttribute::DynamicAttributeType type;
        float x;
        float low, high;
    };
    // A property of another kind, such as oscillate_base in a random block, is ignored. A control
    // point with one number is dropped, which leaves only (0, 0) and so the value 0. The square
    // row gives 2 + 3 * -1 = -1. An unknown or absent type becomes a fixed attribute of 0, and its
    // min has no effect.
    const Case cases[] = {
        {"dyn_random\n{\n min 2\n max 5\n}", PUDynamicAttribute::DAT_RANDOM, 0.0f, 2.0f, 5.0f},
        {"dyn_random\n{\n min 2\n max 5\n oscillate_base 100\n}", PUDynamicAttribute::DAT_RANDOM, 0.0f, 2.0f, 5.0f},
        {"dyn_curved_linear\n{\n control_point 0 0\n control_point 1 10\n}", PUDynamicAttribute::DAT_CURVED, 0.5f, 5.0f,
         5.0f},
        {"dyn_curved_linear\n{\n control_point 0 0\n control_point 1\n min 3\n}", PUDynamicAttribute::DAT_CURVED, 0.5f,
         0.0f, 0.0f},
        {"dyn_oscillate\n{\n oscillate_type triangle\n oscillate_frequency 0.5\n}", PUDynamicAttribute::DAT_OSCILLATE,
         0.5f, 1.0f, 1.0f},
        {"dyn_oscillate\n{\n oscillate_type square\n oscillate_base 2\n oscillate_amplitude 3\n}",
         PUDynamicAttribute::DAT_OSCILLATE, 0.0f, -1.0f, -1.0f},
        {"dyn_sawtooth\n{\n min 4\n}", PUDynamicAttribute::DAT_FIXED, 9.0f, 0.0f, 0.0f},
        {"\n{\n}", PUDynamicAttribute::DAT_FIXED, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        puscripttest::ScriptFiles files;
        std::unique_ptr<PUDynamicAttribute> a(puDynTranslate(files, c.block));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getType(), c.type);
        // Repeated for the sake of the random rows; the other kinds give the same value each time.
        for (int i = 0; i < 20; ++i) {
            const float v = a->getValue(c.x);
            EXPECT_GE(v, c.low - 1e-5f);
            EXPECT_LE(v, c.high + 1e-5f);
        }
    }
}

TEST(PUDynamicAttributeTranslator, CurvedSplineSelectsSplineWithPointsProcessed) {
    puscripttest::ScriptFiles files;
    std::unique_ptr<PUDynamicAttribute> a(
        puDynTranslate(files, "dyn_curved_spline\n{\n control_point 2 4\n control_point 0 0\n}"));
    ASSERT_NE(a, nullptr);
    // The cast does not check the kind. It relies on dyn_curved_spline having built a curve.
    auto* curve = static_cast<PUDynamicAttributeCurved*>(a.get());
    EXPECT_EQ(curve->getInterpolationType(), PUDynamicAttributeCurved::IT_SPLINE);
    // The points were given as 2 then 0, so a range of 2 and the right values at both ends show
    // that the translator already sorted and processed them, with no clone() needed.
    EXPECT_EQ(curve->getRange(), 2.0f);
    EXPECT_EQ(curve->getValue(0.0f), 0.0f);
    EXPECT_EQ(curve->getValue(2.0f), 4.0f);
}

}  // namespace pudynamicattributetest
}  // namespace cairn
