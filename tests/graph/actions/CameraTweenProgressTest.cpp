// Camera, tween and progress actions, stepped by hand through update so the
// progress values are exact.
#include <cfloat>
#include <cmath>

#include "TestSupport.h"
#include "ActionTestSupport.h"
#include "actions/ActionCamera.h"
#include "actions/ActionProgressTimer.h"
#include "actions/ActionTween.h"
#include "scene2d/ProgressTimer.h"
#include "scene2d/Sprite.h"

namespace cairn {
namespace {

using CameraTweenProgressTest = actiontest::ActionTest;

// Transforms a point from the node's own space to its parent's. The fourth component is 1, so the
// node's position takes part in the result.
Vec3 mapped(Node* node, float x, float y) {
    Vec3 p;
    node->getNodeToParentTransform().transformVector(x, y, 0, 1, &p);
    return p;
}

// The anchor lies at (50, 25) in node space and at (200, 100) in the parent. With no camera
// applied, (x, y) maps to (150 + x, 75 + y), so (10, 40) maps to (160, 115).
Node* anchoredNode() {
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(200, 100);
    return node;
}

TEST_F(CameraTweenProgressTest, DefaultEyeLeavesThePictureUnchanged) {
    Node* node = anchoredNode();
    const Vec3 before = mapped(node, 10, 40);
    ActionCamera* camera = ActionCamera::create();
    camera->startWithTarget(node);
    // The eye is set after the start, so it reaches the node's transform and is not just stored.
    camera->setEye(0, 0, FLT_EPSILON);
    const Vec3 after = mapped(node, 10, 40);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);

    // Setters before a target only store.
    ActionCamera* idle = ActionCamera::create();
    idle->setEye(5, 6, 7);
    EXPECT_EQ(idle->getEye(), Vec3(5, 6, 7));
    EXPECT_EQ(idle->clone()->getEye(), Vec3(0, 0, FLT_EPSILON)) << "a clone copies nothing";
}

TEST_F(CameraTweenProgressTest, OrbitHalfTurnMirrorsAboutTheAnchor) {
    Node* node = anchoredNode();
    // Radius stays 1 while the first angle runs from 0 by 180 degrees. At 0.5 the angle is 90 and
    // the eye lies on x; at 1 it lies on negative z. Eye lengths are the radius times FLT_EPSILON,
    // about 1.2e-7, hence the 1e-9 tolerance.
    OrbitCamera* orbit = OrbitCamera::create(1, 1, 0, 0, 180, 0, 0);
    orbit->startWithTarget(node);
    orbit->update(0.5f);
    EXPECT_NEAR(orbit->getEye().x, FLT_EPSILON, 1e-9);
    EXPECT_NEAR(orbit->getEye().z, 0, 1e-9);
    orbit->update(1);
    EXPECT_NEAR(orbit->getEye().z, -FLT_EPSILON, 1e-9);
    EXPECT_NEAR(orbit->getEye().x, 0, 1e-9);
    // The anchor (50, 25) stays; a point 40 left of it lands 40 right.
    const Vec3 anchor = mapped(node, 50, 25);
    EXPECT_NEAR(anchor.x, 200, 1e-3);
    EXPECT_NEAR(anchor.y, 100, 1e-3);
    // The point is 40 left of the anchor and 15 above it: x turns from 160 into 240, while y stays
    // 100 + 15 = 115.
    const Vec3 left = mapped(node, 10, 40);
    EXPECT_NEAR(left.x, 240, 1e-3);
    EXPECT_NEAR(left.y, 115, 1e-3);
}

TEST_F(CameraTweenProgressTest, OrbitWithNaNContinuesFromThePresentEye) {
    OrbitCamera* probe = OrbitCamera::create(1, 1, 0, 0, 0, 0, 0);
    // The outputs start at -1, a value none of the checks accept, so an output left unwritten
    // fails.
    float r = -1, zenith = -1, azimuth = -1;
    probe->sphericalRadius(&r, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(r, 1);
    EXPECT_FLOAT_EQ(zenith, 0);
    EXPECT_FLOAT_EQ(azimuth, 0) << "eye on the z axis: s falls back to FLT_EPSILON";

    Node* node = anchoredNode();
    const float nan = std::nanf("");
    // NaN stands for "take this from the eye". Radius and both angles are NaN, and only the first
    // angle changes, by 90 degrees.
    OrbitCamera* orbit = OrbitCamera::create(1, nan, 0, nan, 90, nan, 0);
    // The eye has to be set before the start, because the start fills in the NaN values from it.
    orbit->setEye(0, 0, 3 * FLT_EPSILON);
    orbit->startWithTarget(node);
    orbit->update(0);
    EXPECT_NEAR(orbit->getEye().z, 3 * FLT_EPSILON, 1e-9) << "radius 3 and zenith 0 taken from the eye";
    orbit->update(1);
    EXPECT_NEAR(orbit->getEye().x, 3 * FLT_EPSILON, 1e-9);
    // The original's eye now lies on x with z near 0. A copy that read that eye, or a default eye
    // of radius 1, could not begin at z = 3 * FLT_EPSILON.
    OrbitCamera* copy = orbit->clone();
    copy->startWithTarget(node);
    copy->update(0);
    EXPECT_NEAR(copy->getEye().z, 3 * FLT_EPSILON, 1e-9) << "the clone keeps the filled-in values";
}

// Both a node and a tween delegate, so it can be the target and also receive the values.
class RecordingTweenNode : public Node, public ActionTweenDelegate {
public:
    static RecordingTweenNode* create() {
        auto* node = new RecordingTweenNode();
        node->init();
        // The pool takes over the reference from new, so callers must not release the node.
        node->autorelease();
        return node;
    }
    void updateTweenAction(float value, const std::string& key) override {
        received.push_back(key + "=" + actiontest::fmt(value));
    }
    std::vector<std::string> received;
};

TEST_F(CameraTweenProgressTest, TweenFeedsTheDelegateUnderItsKey) {
    RecordingTweenNode* node = RecordingTweenNode::create();
    ActionTween* tween = ActionTween::create(1, "width", 0, 100);
    tween->startWithTarget(node);
    for (float t : {0.0f, 0.5f, 1.0f}) tween->update(t);
    EXPECT_EQ(node->received, (std::vector<std::string>{"width=0", "width=50", "width=100"}));

    ActionTween* back = tween->reverse();
    back->startWithTarget(node);
    // The reverse runs from 100 to 0, so a quarter of the way gives 100 - 25 = 75.
    back->update(0.25f);
    EXPECT_EQ(node->received.back(), "width=75");

    // A plain node has no interface: nothing happens.
    Node* plain = Node::create();
    tween->clone()->startWithTarget(plain);
}

TEST_F(CameraTweenProgressTest, ProgressActionsDriveTheTimer) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create());
    ASSERT_NE(timer, nullptr);
    timer->setPercentage(25);
    // The start value is the timer's percentage when the action starts: 25 + (100 - 25) * 0.5 =
    // 62.5.
    ProgressTo* to = ProgressTo::create(1, 100);
    to->startWithTarget(timer);
    to->update(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 62.5f);
    // Callers must expect null here, unlike with ProgressFromTo, which knows both ends and can be
    // reversed.
    EXPECT_EQ(to->reverse(), nullptr);

    ProgressFromTo* fromTo = ProgressFromTo::create(1, 0, 100);
    fromTo->startWithTarget(timer);
    fromTo->update(0.25f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 25) << "the present 62.5 is not read";
    ProgressFromTo* back = fromTo->reverse();
    back->startWithTarget(timer);
    back->update(0.25f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 75);
}

TEST_F(CameraTweenProgressTest, ProgressOnANodeThatIsNotATimerLogsAndDoesNothing) {
    Sprite* sprite = Sprite::create();
    sprite->setPosition(3, 4);
    for (ActionInterval* action : {static_cast<ActionInterval*>(ProgressTo::create(1, 100)),
                                   static_cast<ActionInterval*>(ProgressFromTo::create(1, 0, 100))}) {
        // A fresh capture per action, so each of the two has to log the message itself.
        test::LogCapture logs;
        action->startWithTarget(sprite);
        action->update(0.5f);
        EXPECT_TRUE(logs.contains("is not a ProgressTimer"));
    }
    EXPECT_EQ(sprite->getPosition(), Vec2(3, 4));
}

}  // namespace
}  // namespace cairn
