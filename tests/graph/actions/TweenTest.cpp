// The easing curves at their special points, and the ease actions around
// real moves.
#include <cmath>
#include <typeinfo>

#include "TestSupport.h"
#include "ActionTestSupport.h"
#include "actions/ActionEase.h"
#include "actions/TweenFunction.h"

namespace cairn {
namespace {

using namespace tweenfunc;

// One value of a curve, worked out while the table is built, beside the value it should have. With
// exact set the two floats must be equal; otherwise they may differ by 0.001, for curves whose
// arithmetic rounds.
struct CurvePoint {
    const char* name;
    float value;
    float expected;
    bool exact;
};

TEST(TweenTest, CurvesAtTheirSpecialPoints) {
    // Eight floats form four pairs, and only the second of each pair shapes the curve: 0, 0.25, 1,
    // 1. The two arrays differ just in the first elements, so equal results show that those are
    // not read.
    float custom[8] = {9, 0, 9, 0.25f, 9, 1, 9, 1};
    float customOther[8] = {-3, 0, -3, 0.25f, -3, 1, -3, 1};
    // A period of 0 passed through the parameter array must be replaced like one passed directly,
    // and must not be mistaken for missing parameters, which select 0.3.
    float zeroPeriod[1] = {0};
    // Some values by hand: bounce at 0.5 is 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.015625 +
    // 0.75. Expo in ends at 2^0 - 0.001 = 0.999 and so never quite reaches 1. Quad in-out at 0.75
    // is 1 - 2 * 0.25^2 = 0.875. Type numbers outside the known range, and the end marker itself,
    // fall back to sine in-out.
    const std::vector<CurvePoint> points = {
        {"expo in at 0", expoEaseIn(0), 0, true},
        {"expo in ends at 0.999", expoEaseIn(1), 0.999f, false},
        {"expo out at 0", expoEaseOut(0), 0, true},
        {"expo out at 1", expoEaseOut(1), 1, true},
        {"expo in-out at 0.5", expoEaseInOut(0.5f), 0.5f, false},
        {"elastic in at 0, period 0", elasticEaseIn(0, 0), 0, true},
        {"elastic in at 1, period 0", elasticEaseIn(1, 0), 1, true},
        {"elastic out at 0", elasticEaseOut(0, 0.7f), 0, true},
        {"elastic out at 1", elasticEaseOut(1, 0.7f), 1, true},
        {"elastic in-out at 0", elasticEaseInOut(0, 0), 0, true},
        {"elastic in-out at 1", elasticEaseInOut(1, 0), 1, true},
        {"elastic in-out period 0 is 0.45000002", elasticEaseInOut(0.3f, 0), elasticEaseInOut(0.3f, 0.45000002f), true},
        {"elastic in-out period 0, upper half", elasticEaseInOut(0.8f, 0), elasticEaseInOut(0.8f, 0.45000002f), true},
        {"tweenTo elastic without parameters uses 0.3", tweenTo(0.4f, ElasticEaseIn, nullptr),
         elasticEaseIn(0.4f, 0.3f), true},
        {"tweenTo elastic reads a zero period", tweenTo(0.4f, ElasticEaseInOut, zeroPeriod),
         elasticEaseInOut(0.4f, 0.45000002f), true},
        {"bounce at 0", bounceCurve(0), 0, true},
        {"bounce at 1", bounceCurve(1), 1, false},
        {"bounce at the first bound", bounceCurve(1 / 2.75f), 1, false},
        {"bounce in its second arc", bounceCurve(0.5f), 0.765625f, false},
        {"bounce in-out at 0.5", bounceEaseInOut(0.5f), 0.5f, false},
        {"back in dips below 0", backEaseIn(0.42f), -0.1f, false},
        {"back out rises above 1", backEaseOut(0.58f), 1.1f, false},
        {"back in ends at 1", backEaseIn(1), 1, false},
        {"back in-out at 0.5", backEaseInOut(0.5f), 0.5f, false},
        {"custom without parameters", customEase(0.3f, nullptr), 0.3f, true},
        {"custom at 0", customEase(0, custom), 0, true},
        {"custom at 1", customEase(1, custom), 1, true},
        {"custom ignores the even elements", customEase(0.3f, custom), customEase(0.3f, customOther), true},
        {"type 31 is sine in-out", tweenTo(0.3f, static_cast<TweenType>(31), nullptr), sineEaseInOut(0.3f), true},
        {"type -2 is sine in-out", tweenTo(0.3f, static_cast<TweenType>(-2), nullptr), sineEaseInOut(0.3f), true},
        {"the end marker is sine in-out", tweenTo(0.3f, TweenEasingMax, nullptr), sineEaseInOut(0.3f), true},
        {"linear", tweenTo(0.3f, Linear, nullptr), 0.3f, true},
        {"quad in-out by type", tweenTo(0.75f, QuadEaseInOut, nullptr), 0.875f, true},
        {"sine in at 1", sineEaseIn(1), 1, false},
        {"rate in", easeIn(0.5f, 2), 0.25f, false},
        {"rate out", easeOut(0.25f, 2), 0.5f, false},
        {"rate in-out", easeInOut(0.25f, 2), 0.125f, false},
        {"bezier", bezierValue(0, 0.1f, 0.9f, 1, 0.5f), 0.5f, false},
        {"cubic in-out", cubicEaseInOut(0.75f), 0.9375f, false},
        {"quart out", quartEaseOut(0.5f), 0.9375f, false},
        {"quint in", quintEaseIn(0.5f), 0.03125f, false},
        {"circ out", circEaseOut(1), 1, false},
    };
    for (const CurvePoint& p : points) {
        // Exact rows guard ends and fallbacks, where the curve must return the very value or take
        // the very same path as the call it is compared with.
        if (p.exact)
            EXPECT_EQ(p.value, p.expected) << p.name;
        else
            EXPECT_NEAR(p.value, p.expected, 1e-3) << p.name;
    }
    // Outside 0..1 the circular curves have no value.
    EXPECT_TRUE(std::isnan(circEaseIn(1.5f)));
}

// Measures a curve through a real action. The move covers 1000 along x in one second and the node
// starts at 0, so a curve value v shows up as x = 1000 * v, and negative x means a reversed move
// or a curve below 0.
class EaseActionTest : public actiontest::ActionTest {
protected:
    // The x of a node after `ease` ran on it to progress t.
    float xAt(ActionInterval* ease, float t) {
        Node* node = Node::create();
        ease->startWithTarget(node);
        // The first step counts no time and is used up here. Without it the next step would be the
        // first tick, and the ease would stay at progress 0.
        ease->step(0);
        // Scaled by the duration, so that t stays a fraction of the whole for eases of other
        // lengths too.
        ease->step(t * ease->getDuration());
        return node->getPositionX();
    }
    // Makes a new move on every call, so no two eases in a test share an inner action.
    static MoveBy* move() { return MoveBy::create(1, Vec2(1000, 0)); }
};

TEST_F(EaseActionTest, EachEaseReversesToTheClassOfItsTable) {
    // Holding a reference to the type_info is enough, since these objects live until the program
    // ends.
    struct Row {
        ActionEase* ease;
        const std::type_info& reverse;
    };
    // The exponential, sine, elastic, bounce and back eases swap In and Out when reversed. The
    // other families, and the InOut forms, keep their class.
    const std::vector<Row> rows = {
        {EaseIn::create(move(), 2), typeid(EaseIn)},
        {EaseOut::create(move(), 2), typeid(EaseOut)},
        {EaseInOut::create(move(), 2), typeid(EaseInOut)},
        {EaseExponentialIn::create(move()), typeid(EaseExponentialOut)},
        {EaseExponentialOut::create(move()), typeid(EaseExponentialIn)},
        {EaseExponentialInOut::create(move()), typeid(EaseExponentialInOut)},
        {EaseSineIn::create(move()), typeid(EaseSineOut)},
        {EaseSineOut::create(move()), typeid(EaseSineIn)},
        {EaseSineInOut::create(move()), typeid(EaseSineInOut)},
        {EaseElasticIn::create(move()), typeid(EaseElasticOut)},
        {EaseElasticOut::create(move()), typeid(EaseElasticIn)},
        {EaseElasticInOut::create(move()), typeid(EaseElasticInOut)},
        {EaseBounceIn::create(move()), typeid(EaseBounceOut)},
        {EaseBounceOut::create(move()), typeid(EaseBounceIn)},
        {EaseBounceInOut::create(move()), typeid(EaseBounceInOut)},
        {EaseBackIn::create(move()), typeid(EaseBackOut)},
        {EaseBackOut::create(move()), typeid(EaseBackIn)},
        {EaseBackInOut::create(move()), typeid(EaseBackInOut)},
        {EaseBezierAction::create(move()), typeid(EaseBezierAction)},
        {EaseQuadraticActionIn::create(move()), typeid(EaseQuadraticActionIn)},
        {EaseQuadraticActionOut::create(move()), typeid(EaseQuadraticActionOut)},
        {EaseQuadraticActionInOut::create(move()), typeid(EaseQuadraticActionInOut)},
        {EaseQuarticActionIn::create(move()), typeid(EaseQuarticActionIn)},
        {EaseQuarticActionOut::create(move()), typeid(EaseQuarticActionOut)},
        {EaseQuarticActionInOut::create(move()), typeid(EaseQuarticActionInOut)},
        {EaseQuinticActionIn::create(move()), typeid(EaseQuinticActionIn)},
        {EaseQuinticActionOut::create(move()), typeid(EaseQuinticActionOut)},
        {EaseQuinticActionInOut::create(move()), typeid(EaseQuinticActionInOut)},
        {EaseCircleActionIn::create(move()), typeid(EaseCircleActionIn)},
        {EaseCircleActionOut::create(move()), typeid(EaseCircleActionOut)},
        {EaseCircleActionInOut::create(move()), typeid(EaseCircleActionInOut)},
        {EaseCubicActionIn::create(move()), typeid(EaseCubicActionIn)},
        {EaseCubicActionOut::create(move()), typeid(EaseCubicActionOut)},
        {EaseCubicActionInOut::create(move()), typeid(EaseCubicActionInOut)},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.ease, nullptr);
        ActionEase* reversed = row.ease->reverse();
        ASSERT_NE(reversed, nullptr) << typeid(*row.ease).name();
        // typeid on the dereferenced pointer gives the class of the object, not the ActionEase of
        // the pointer, so a reverse that built the wrong sibling is noticed.
        EXPECT_EQ(typeid(*reversed), row.reverse) << typeid(*row.ease).name();
        // Around the reversed move, never the same inner action.
        EXPECT_NE(reversed->getInnerAction(), row.ease->getInnerAction());
        // (The bezier's reversed parameters run it from the far end back.)
        if (typeid(*reversed) != typeid(EaseBezierAction)) {
            // The reversed move ends at -1000. The limit is a little looser because exponential in
            // stops at 0.999 of the way, which is -999.
            EXPECT_LT(xAt(reversed, 1), -990) << typeid(*row.ease).name();
        }
        ActionEase* copy = row.ease->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(typeid(*copy), typeid(*row.ease));
        EXPECT_EQ(copy->getDuration(), 1);
    }

    // Reversing a rate ease inverts the rate: 2 becomes 0.5, and a second reverse brings back 2.
    // An elastic ease keeps its period instead.
    EaseIn* twice = EaseIn::create(move(), 2)->reverse()->reverse();
    EXPECT_FLOAT_EQ(twice->getRate(), 2);
    EXPECT_FLOAT_EQ(static_cast<EaseIn*>(EaseIn::create(move(), 2)->reverse())->getRate(), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<EaseElastic*>(EaseElasticIn::create(move(), 0.7f)->reverse())->getPeriod(), 0.7f);
    EXPECT_FLOAT_EQ(EaseElasticIn::create(move())->getPeriod(), 0.3f);

    // The rate base class has no curve of its own: the progress goes to the inner move unchanged,
    // so the rate of 3 has no effect and half-way is 500. It cannot be cloned or reversed either.
    EaseRateAction* plain = EaseRateAction::create(move(), 3);
    EXPECT_EQ(plain->clone(), nullptr);
    EXPECT_EQ(plain->reverse(), nullptr);
    EXPECT_FLOAT_EQ(xAt(plain, 0.5f), 500);
}

// Besides single curves this covers nesting order. Sine in maps 0.5 to about 0.293, and back in
// turns that into about -0.078, so x is near -78; applied the other way round, the two would give
// a small positive x.
TEST_F(EaseActionTest, EasedMovesEndWhereTheirCurvesSay) {
    EXPECT_FLOAT_EQ(xAt(EaseExponentialIn::create(move()), 1), 999);
    // Back in is at its lowest near 0.42, about -0.1, so the inner move has to accept a negative
    // progress and carry the node behind its start.
    EXPECT_NEAR(xAt(EaseBackIn::create(move()), 0.42f), -100, 1);
    // Created without a period, the ease uses 0.3; the curve is about -0.0156 here, so x is near
    // -15.6.
    EXPECT_NEAR(xAt(EaseElasticIn::create(move()), 0.5f), elasticEaseIn(0.5f, 0.3f) * 1000, 1e-2);

    // The bezier ease: (0, 0.1, 0.9, 1) reverses to (1, 0.9, 0.1, 0), which
    // starts at the far end; the clone keeps the parameters.
    EaseBezierAction* bezier = EaseBezierAction::create(move());
    bezier->setBezierParamer(0, 0.1f, 0.9f, 1);
    // Two reversals meet: the curve now starts at 1 and the inner move runs to -1000, so progress
    // 0 already shows 1 * -1000.
    EXPECT_FLOAT_EQ(xAt(bezier->reverse(), 0), -1000);
    // By hand the curve is 0.0421875 + 0.1265625 + 0.015625 = 0.184375 at 0.25, so x is 184.375; a
    // clone that lost its parameters would give 250.
    EXPECT_FLOAT_EQ(xAt(bezier->clone(), 0.25f), bezierValue(0, 0.1f, 0.9f, 1, 0.25f) * 1000);
    // Before any parameters the curve is the identity.
    EXPECT_FLOAT_EQ(xAt(EaseBezierAction::create(move()), 0.25f), 250);

    // Nested eases: the inner one receives the outer curve's value.
    EXPECT_NEAR(xAt(EaseSineIn::create(EaseBackIn::create(move())), 0.5f), backEaseIn(sineEaseIn(0.5f)) * 1000, 1e-2);
}

// Covers the three ways an ease can lack a part: no inner action at creation, no target at the
// start, and an object that was never initialised.
TEST_F(EaseActionTest, AnEaseWithoutInnerOrTargetIsRefused) {
    test::LogCapture logs;
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(EaseElasticOut::create(nullptr), nullptr);
    // A reverse whose inner action has none fails as a whole.
    EXPECT_EQ(EaseSineIn::create(MoveTo::create(1, Vec2(1, 1)))->reverse(), nullptr);

    EaseSineOut* ease = EaseSineOut::create(move());
    // The start is given up with a log entry, and the ease must not be left holding a target.
    ease->startWithTarget(nullptr);
    EXPECT_TRUE(logs.contains("ActionEase::startWithTarget error: target or _inner is nullptr!"));
    EXPECT_EQ(ease->getTarget(), nullptr);

    // Made with new, never given an inner action: stepped and stopped safely.
    auto* bare = new EaseBounceIn();
    bare->startWithTarget(Node::create());
    bare->step(0.1f);
    bare->stop();
    // With nothing to copy or turn round, both calls give null instead of an ease around nothing.
    EXPECT_EQ(bare->clone(), nullptr);
    EXPECT_EQ(bare->reverse(), nullptr);
    bare->release();
}

}  // namespace
}  // namespace cairn
