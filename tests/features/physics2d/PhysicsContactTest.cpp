// Contacts: the listeners' answers, their filters, the contact data, and
// the world's joint, group and mask rules.
#include "PhysicsTestSupport.h"

using namespace cairn;
using namespace cairn::physicstest;

namespace {

class PhysicsContactTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // The ground lies at y = 100. The box is 20 high and centred at 112, so its lower side
        // starts at 102, a gap of 2 to fall through.
        ground = PhysicsBody::createEdgeSegment(Vec2(0, 100), Vec2(480, 100));
        // Both bodies ask for contact tests with every category; a 0 on one of them would keep the
        // listeners from being called.
        ground->setContactTestBitmask(-1);
        put(ground, Vec2::ZERO);
        box = PhysicsBody::createBox(Size(20, 20));
        box->setContactTestBitmask(-1);
        boxNode = put(box, Vec2(240, 112));
    }
    // Just above the ground, so that the pair touches within a few frames;
    // it may bounce, so a pair can begin more than once.
    bool rests() const { return boxNode->getPositionY() > 105; }
    // The handler keeps the pointer, not the count, so the counter must outlive every frame the
    // listener takes part in. Its answer decides whether the pair collides.
    EventListenerPhysicsContact* counting(EventListenerPhysicsContact* l, int* begins, bool answer = true) {
        l->onContactBegin = [begins, answer](PhysicsContact&) {
            ++*begins;
            return answer;
        };
        listen(l);
        return l;
    }

    PhysicsBody* ground = nullptr;
    PhysicsBody* box = nullptr;
    Node* boxNode = nullptr;
};

TEST_F(PhysicsContactTest, BeginFalseLetsThePairPassThrough) {
    int begins = 0;
    counting(EventListenerPhysicsContact::create(), &begins, false);
    frames(60);
    EXPECT_GE(begins, 1);
    // A box lying on the ground has its centre near 110, so a centre at 105 or lower means it has
    // sunk through.
    EXPECT_FALSE(rests());
}

TEST_F(PhysicsContactTest, FiltersMatchEitherOrder) {
    int any = 0, bodies = 0, shapes = 0, group = 0, otherGroup = 0;
    counting(EventListenerPhysicsContact::create(), &any);
    counting(EventListenerPhysicsContactWithBodies::create(ground, box), &bodies);
    counting(EventListenerPhysicsContactWithShapes::create(ground->getFirstShape(), box->getFirstShape()), &shapes);
    // Only the box joins group 5 and the ground does not, so a group listener has to match when
    // one side of the pair is in its group. The groups differ, so the masks still let the pair
    // collide.
    box->setGroup(5);
    counting(EventListenerPhysicsContactWithGroup::create(5), &group);
    counting(EventListenerPhysicsContactWithGroup::create(6), &otherGroup);
    frames(60);
    EXPECT_GE(any, 1);
    EXPECT_GE(bodies, 1);
    EXPECT_GE(shapes, 1);
    EXPECT_GE(group, 1);
    EXPECT_EQ(otherGroup, 0);
    EXPECT_TRUE(rests());
}

TEST_F(PhysicsContactTest, LastListenerWritesTheAnswer) {
    int begins = 0, separates = 0;
    counting(EventListenerPhysicsContact::create(), &begins, false);
    // This listener has no begin handler, yet it still counts as answering true and so overrides
    // the first one's false: the box stays up.
    auto* second = EventListenerPhysicsContact::create();
    second->onContactSeparate = [&](PhysicsContact&) { ++separates; };
    listen(second);
    frames(60);
    EXPECT_GE(begins, 1);
    EXPECT_TRUE(rests());
}

TEST_F(PhysicsContactTest, ContactDataCapturedByBeginAndPreSolve) {
    auto* l = EventListenerPhysicsContact::create();
    const PhysicsContactData* beginData = nullptr;
    int preSolves = 0;
    l->onContactBegin = [&](PhysicsContact& c) {
        EXPECT_EQ(c.getEventCode(), PhysicsContact::EventCode::BEGIN);
        // At begin there is no earlier contact to compare with.
        EXPECT_EQ(c.getPreContactData(), nullptr);
        beginData = c.getContactData();
        EXPECT_NE(beginData, nullptr);
        if (beginData) {
            EXPECT_GT(beginData->count, 0);
            // The normal may point up or down depending on which shape comes first in the pair, so
            // its sign is ignored.
            EXPECT_NEAR(std::fabs(beginData->normal.y), 1.0f, 1e-3);
        }
        return true;
    };
    l->onContactPreSolve = [&](PhysicsContact& c, PhysicsContactPreSolve& solve) {
        // Only the first pre-solve follows begin directly, so only there is the previous data the
        // data begin saw. The pointers are compared, not read through.
        if (preSolves++ == 0) {
            EXPECT_EQ(c.getPreContactData(), beginData);
        }
        EXPECT_NEAR(solve.getFriction(), 0.5f * 0.5f, 1e-6);  // the product of the two
        return true;
    };
    listen(l);
    frames(60);
    // Pre-solve runs again in each step while the pair touches, unlike begin.
    EXPECT_GT(preSolves, 1);
}

TEST_F(PhysicsContactTest, GroupAndMaskRules) {
    struct Case {
        const char* name;
        // groupA goes to the ground and groupB to the box. The mask is set on the box alone, so a
        // 0 on one side is enough to stop the collision.
        int groupA, groupB, collisionMask;
        bool collides;
    } cases[] = {
        {"same positive group ignores the masks", 2, 2, 0, true},
        {"group 0 falls back to the masks", 0, 0, 0, false},
        {"same negative group never collides", -2, -2, -1, false},
        {"different groups use the masks", 1, 2, -1, true},
        {"leaving a negative group collides again", 0, 0, -1, true},
    };
    // The cases share one pair of bodies, so each has to overwrite both groups and the mask left
    // by the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ground->setGroup(c.groupA);
        box->setGroup(c.groupB);
        box->setCollisionBitmask(c.collisionMask);
        boxNode->setPosition(Vec2(240, 112));
        // Moving the node does not stop the body: without this the box would start with the speed
        // of its last fall.
        box->setVelocity(Vec2::ZERO);
        frames(60);
        EXPECT_EQ(rests(), c.collides);
        // Leave the pair apart before the next case.
        boxNode->setPosition(Vec2(240, 300));
        // The move counts only once frames have run; they let the world see the pair part before
        // the box is put back.
        frames(10);
    }
}

TEST_F(PhysicsContactTest, MasksWithoutContactTestsCollideSilently) {
    // The ground still asks for tests, so a 0 on one side is enough to silence the pair. The
    // listener would answer false, so a resting box also shows that it was never asked.
    box->setContactTestBitmask(0);
    int begins = 0;
    counting(EventListenerPhysicsContact::create(), &begins, false);
    frames(60);
    EXPECT_EQ(begins, 0);
    EXPECT_TRUE(rests());
}

TEST_F(PhysicsContactTest, ListenerNeedsAHandlerAndClonesIt) {
    auto* l = EventListenerPhysicsContactWithGroup::create(4);
    EXPECT_FALSE(l->checkAvailable());
    int begins = 0;
    l->onContactBegin = [&](PhysicsContact&) {
        ++begins;
        return true;
    };
    // Cloned after the handler is set, and only the copy is registered. The handler refers to the
    // local counter, so calls through the copy still reach it, and the copy must have kept group 4
    // to match.
    auto* copy = l->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->checkAvailable());
    box->setGroup(4);
    listen(copy);
    frames(60);
    EXPECT_GE(begins, 1);
}

}  // namespace
