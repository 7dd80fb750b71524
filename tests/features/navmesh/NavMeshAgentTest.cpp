// Agents and obstacles in scene frames of a fixed dt: walking to a goal,
// around an obstacle, over the off-mesh link (also held on it), pause and
// resume, the facing rule, the sync flags, the slot lists, obstacles that
// move every step, and a mesh destroyed under live agents and obstacles.
#include <DetourCrowd.h>
#include <DetourTileCache.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NavMeshTestSupport.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"

using namespace cairn;

namespace navmeshagenttest {

// Measures on the ground plane and leaves height out, so a node standing slightly above or below
// its goal still counts as there.
float navAgentFlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Gives each test a running scene with a mesh, and helpers that put agents and obstacles into it.
// Both pointers are borrowed.
class NavMeshAgentTest : public navtest::NavMeshTest {
protected:
    // The node gets its position before it enters the scene, because entering is when the agent
    // joins the crowd and takes its starting place. The pointer returned is borrowed: use it only
    // while the node stays in the scene or something else holds the agent.
    NavMeshAgent* addAgent(const Vec3& at, const NavMeshAgentParam& param = NavMeshAgentParam()) {
        Node* node = Node::create();
        node->setPosition3D(at);
        NavMeshAgent* agent = NavMeshAgent::create(param);
        node->addComponent(agent);
        scene->addChild(node);
        return agent;
    }
    // Follows the same order as for agents, so the cylinder is first requested at the place given.
    NavMeshObstacle* addObstacle(const Vec3& at, float radius, float height) {
        Node* node = Node::create();
        node->setPosition3D(at);
        NavMeshObstacle* obstacle = NavMeshObstacle::create(radius, height);
        node->addComponent(obstacle);
        scene->addChild(node);
        return obstacle;
    }
    void SetUp() override {
        // The base set-up has to come first; the scene is started on top of it.
        NavMeshTest::SetUp();
        scene = runScene();
        ASSERT_NE(scene, nullptr);
        mesh = scene->getNavMesh();
    }
    // Runs frames until the agent's node is within `tolerance` of the goal;
    // false when `limit` frames pass first.
    bool walkTo(NavMeshAgent* agent, const Vec3& goal, int limit, float tolerance = 0.3f) {
        for (int i = 0; i < limit; ++i) {
            director->mainLoop(navtest::kNavDt);
            if (navAgentFlatDistance(agent->getOwner()->getPosition3D(), goal) < tolerance) return true;
        }
        return false;
    }

    Scene* scene = nullptr;
    // Valid only while the scene holds the mesh. Once a test sets the scene's mesh to null or
    // replaces the scene, this pointer must not be used.
    NavMesh* mesh = nullptr;
};

TEST_F(NavMeshAgentTest, CreateGivesTheDefaults) {
    // Never attached to a node, so the id, velocity and link checks below show what an agent
    // answers outside a crowd.
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
    const NavMeshAgentParam& p = agent->getParam();
    EXPECT_FLOAT_EQ(p.radius, 0.6f);
    EXPECT_FLOAT_EQ(p.height, 2.0f);
    EXPECT_FLOAT_EQ(p.maxAcceleration, 8.0f);
    EXPECT_FLOAT_EQ(p.maxSpeed, 3.5f);
    EXPECT_FLOAT_EQ(p.collisionQueryRange, 7.2f);
    EXPECT_FLOAT_EQ(p.pathOptimizationRange, 18.0f);
    EXPECT_FLOAT_EQ(p.separationWeight, 2.0f);
    EXPECT_EQ(p.updateFlags, 27);
    EXPECT_EQ(p.obstacleAvoidanceType, 3);
    EXPECT_EQ(p.queryFilterType, 0);
    EXPECT_EQ(agent->getSyncFlag(), NavMeshAgent::NODE_AND_AGENT);
    EXPECT_EQ(agent->getState(), 1);
    EXPECT_EQ(agent->getName(), "___NavMeshAgentComponent___");
    EXPECT_EQ(agent->getAgentID(), -1);
    EXPECT_EQ(agent->getVelocity(), Vec3::ZERO);
    const OffMeshLinkData link = agent->getCurrentOffMeshLinkData();
    EXPECT_EQ(link.startPosition, Vec3::ZERO);
    EXPECT_EQ(link.endPosition, Vec3::ZERO);

    NavMeshObstacle* obstacle = NavMeshObstacle::create(1, 2);
    EXPECT_FLOAT_EQ(obstacle->getRadius(), 1);
    EXPECT_FLOAT_EQ(obstacle->getHeight(), 2);
    EXPECT_EQ(obstacle->getSyncFlag(), NavMeshObstacle::NODE_AND_OBSTACLE);
    EXPECT_EQ(obstacle->getName(), "___NavMeshObstacleComponent___");
    // Made with new, so the test owns the reference and releases it. The plain constructor leaves
    // the radius at 0 and the name empty; these are filled in by create.
    auto* bare = new NavMeshObstacle();
    EXPECT_FLOAT_EQ(bare->getRadius(), 0);
    EXPECT_EQ(bare->getName(), "");
    bare->release();
}

TEST_F(NavMeshAgentTest, ReachesItsGoalCallingBackEveryStep) {
    NavMeshAgent* agent = addAgent(Vec3(2, 0, 3));
    frames(1);
    ASSERT_GE(agent->getAgentID(), 0);
    std::vector<float> elapsed;
    const Vec3 goal(8, 0, 16);
    // The callback writes to a local vector by reference, so it may run only while this test does.
    // The later move to a far point takes its place.
    agent->move(goal, [&](NavMeshAgent* a, float t) {
        EXPECT_EQ(a, agent);
        elapsed.push_back(t);
    });
    ASSERT_TRUE(walkTo(agent, goal, 600));
    // The step that issues the move calls back before elapsed starts over.
    ASSERT_GE(elapsed.size(), 3u);
    EXPECT_GT(elapsed[0], 0.0f);
    // Elapsed time starts over after the first call, so the second reports exactly one step,
    // whatever the first had gathered before the order.
    EXPECT_FLOAT_EQ(elapsed[1], navtest::kNavDt);
    // Five more frames must give five more calls, although the agent has already arrived.
    const size_t before = elapsed.size();
    frames(5);
    EXPECT_EQ(elapsed.size(), before + 5) << "called also after the goal is reached";
    // A destination off the mesh is consumed without moving the agent away.
    const Vec3 here = agent->getOwner()->getPosition3D();
    agent->move(Vec3(500, 0, 500));
    frames(30);
    EXPECT_LT(navAgentFlatDistance(agent->getOwner()->getPosition3D(), here), 0.5f);
}

TEST_F(NavMeshAgentTest, GoesRoundAnObstacleInItsWay) {
    NavMeshObstacle* obstacle = addObstacle(Vec3(5, 0, 5), 1.0f, 2.0f);
    NavMeshAgent* agent = addAgent(Vec3(2, 0, 5));
    frames(10);  // the tile cache cuts the obstacle in
    const dtTileCacheObstacle* ob = mesh->getTileCache()->getObstacleByRef(obstacle->getObstacleID());
    ASSERT_NE(ob, nullptr);
    // The processed state means that the tiles touched by the obstacle have been rebuilt. Ordering
    // the move earlier could give a path straight through it.
    EXPECT_EQ(ob->state, DT_OBSTACLE_PROCESSED);
    const Vec3 goal(8, 0, 5);
    agent->move(goal);
    // Starts above any distance possible here, then keeps the smallest one seen over the walk, so
    // a brief cut through the cylinder isn't missed.
    float closest = 100;
    bool reached = false;
    for (int i = 0; i < 900 && !reached; ++i) {
        frames(1);
        const Vec3 p = agent->getOwner()->getPosition3D();
        closest = std::min(closest, navAgentFlatDistance(p, Vec3(5, 0, 5)));
        reached = navAgentFlatDistance(p, goal) < 0.3f;
    }
    EXPECT_TRUE(reached);
    // The straight line runs through the centre; the path keeps the agent's
    // centre outside the cylinder.
    EXPECT_GT(closest, 1.0f);
}

TEST_F(NavMeshAgentTest, CrossesTheOffMeshLinkOrWaitsOnIt) {
    // Each pass uses a new agent. The first leaves automatic crossing at its default; the second
    // switches it off once the agent is on the link.
    for (const bool autoTraverse : {true, false}) {
        NavMeshAgent* agent = addAgent(Vec3(5, 0, 10));
        frames(1);
        const Vec3 goal(15, 0, 10);
        agent->move(goal);
        // Bounds the wait, so an agent that never gets to the link fails the check below instead
        // of looping forever.
        int frame = 0;
        while (!agent->isOnOffMeshLink() && frame++ < 600) frames(1);
        ASSERT_TRUE(agent->isOnOffMeshLink()) << "the wall leaves only the link";
        const OffMeshLinkData link = agent->getCurrentOffMeshLinkData();
        EXPECT_NEAR(link.startPosition.x, 8, 0.5f);
        EXPECT_NEAR(link.endPosition.x, 12, 0.5f);
        if (!autoTraverse) {
            agent->setAutoTraverseOffMeshLink(false);
            const Vec3 held = agent->getOwner()->getPosition3D();
            // Long enough for an automatic crossing to show, and the position must stay exactly
            // the same, not just close.
            frames(120);
            EXPECT_TRUE(agent->isOnOffMeshLink());
            EXPECT_EQ(agent->getOwner()->getPosition3D(), held) << "held on the link";
            // Takes the place of the automatic crossing: after it the agent leaves the link and
            // can walk on to the goal.
            agent->completeOffMeshLink();
        }
        ASSERT_TRUE(walkTo(agent, goal, 900)) << autoTraverse;
        EXPECT_FALSE(agent->isOnOffMeshLink());
        // An agent left standing at the goal would be in the way of the next pass, which has to
        // come within 0.3 of the same point.
        agent->getOwner()->removeFromParent();
        frames(1);
    }
}

TEST_F(NavMeshAgentTest, PauseHoldsAndResumeContinues) {
    NavMeshAgent* agent = addAgent(Vec3(2, 0, 2));
    frames(1);
    const Vec3 goal(8, 0, 18);
    agent->move(goal);
    // Lets the agent get under way, so that the pause has a movement to stop.
    frames(60);
    agent->pause();
    frames(2);  // the crowd brakes to a stop within a step
    const Vec3 held = agent->getOwner()->getPosition3D();
    frames(60);
    EXPECT_EQ(agent->getState(), 0);
    EXPECT_EQ(agent->getOwner()->getPosition3D(), held);
    agent->stop();
    agent->pause();
    EXPECT_EQ(agent->getState(), 0) << "stopping a stopped agent changes nothing";
    // A move while paused waits for resume.
    const Vec3 other(2, 0, 18);
    // The order is kept, not dropped: nothing moves for 30 frames, and after the resume the agent
    // walks to this goal and not to the first one.
    agent->move(other);
    frames(30);
    EXPECT_EQ(agent->getOwner()->getPosition3D(), held);
    agent->resume();
    EXPECT_TRUE(walkTo(agent, other, 900));
}

TEST_F(NavMeshAgentTest, AgentToNodeOnlyReadsTheStateBack) {
    NavMeshAgent* agent = addAgent(Vec3(2, 0, 2));
    // With this flag the crowd writes to the node but the agent's own changes aren't written to
    // the crowd. A move still takes effect, but a pause does not.
    agent->setSyncFlag(NavMeshAgent::AGENT_TO_NODE);
    frames(1);
    const Vec3 goal(8, 0, 18);
    agent->move(goal);
    frames(30);
    agent->pause();
    const Vec3 before = agent->getOwner()->getPosition3D();
    frames(30);
    // The pause set the agent's own state to 0; the next read from the crowd put it back to 1.
    EXPECT_EQ(agent->getState(), 1) << "never written to the crowd, read back from it";
    EXPECT_GT(navAgentFlatDistance(agent->getOwner()->getPosition3D(), before), 1.0f);
}

TEST_F(NavMeshAgentTest, FacesItsDirectionOfTravel) {
    NavMeshAgent* agent = addAgent(Vec3(4, 0, 4));
    frames(1);
    // The test writes velocities straight into the crowd's agent. No frame may run inside the
    // loop, since a crowd update would replace them.
    dtCrowdAgent* ag = mesh->getCrowd()->getEditableAgent(agent->getAgentID());
    ASSERT_NE(ag, nullptr);
    Node* node = agent->getOwner();
    // Turning needs a speed above 0.3: exactly 0.3 leaves the node alone, and 0.31 turns it. The
    // diagonal velocity (-1, 0, 1) has length 1.414, so the forward axis ends at -0.707, 0.707.
    struct Case {
        Vec3 velocity;
        bool turns;
        Vec3 forward;  // where the reference axis (0, 0, 1) ends up
    } cases[] = {
        {Vec3(0.3f, 0, 0), false, Vec3(0, 0, 1)},
        {Vec3(0.31f, 0, 0), true, Vec3(1, 0, 0)},
        {Vec3(0, 0, 2), true, Vec3(0, 0, 1)},
        {Vec3(0, 0, -2), true, Vec3(0, 0, -1)},  // against the reference axis
        {Vec3(-1, 0, 1), true, Vec3(-0.70710678f, 0, 0.70710678f)},
    };
    for (const Case& c : cases) {
        // Each case starts unturned, so a rotation left by the one before can't pass for a result.
        node->setRotationQuat(Quaternion::identity());
        ag->vel[0] = c.velocity.x;
        ag->vel[1] = c.velocity.y;
        ag->vel[2] = c.velocity.z;
        agent->syncToNode();
        Vec3 f;
        // Transforms a direction, not a point, so the node's position has no part in the result.
        node->getNodeToParentTransform().transformVector(Vec3(0, 0, 1), &f);
        EXPECT_NEAR(f.x, c.forward.x, 1e-4f) << c.velocity.x << " " << c.velocity.z;
        EXPECT_NEAR(f.y, c.forward.y, 1e-4f) << c.velocity.x << " " << c.velocity.z;
        EXPECT_NEAR(f.z, c.forward.z, 1e-4f) << c.velocity.x << " " << c.velocity.z;
        // Facing straight back is the delicate case: the cross product of opposite vectors is zero
        // and gives no axis, and normalising it could fill the quaternion with NaN.
        const Quaternion q = node->getRotationQuat();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
        if (!c.turns) {
            EXPECT_EQ(q, Quaternion::identity());
        }
    }
}

// Calls the mesh's add and remove functions directly and watches the reference counts, since being
// listed means being retained once. The mesh has 128 agent slots.
TEST_F(NavMeshAgentTest, SlotListsIgnoreDuplicatesAndOverflow) {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 129; ++i) {
        NavMeshAgent* a = NavMeshAgent::create(NavMeshAgentParam());
        Node* node = Node::create();
        // Eight to a row, one unit apart, which places the last at x = 1, z = 17.
        node->setPosition3D(Vec3(1 + (i % 8), 0, 1 + static_cast<float>(i / 8)));
        node->addComponent(a);
        agents.push_back(a);
        // The test's own reference keeps each agent alive, whether the mesh lists it or not, until
        // the release at the end.
        a->retain();
        const unsigned int before = a->getReferenceCount();
        mesh->addNavMeshAgent(a);
        EXPECT_EQ(a->getReferenceCount(), i < 128 ? before + 1 : before) << "the 129th is not retained";
    }
    EXPECT_EQ(agents[128]->getAgentID(), -1) << "nor placed in the crowd";
    mesh->removeNavMeshAgent(agents[5]);
    // Taken while agent 0 is listed, so a second add that retained again would show as one more.
    const unsigned int listed = agents[0]->getReferenceCount();
    mesh->addNavMeshAgent(agents[0]);
    EXPECT_EQ(agents[0]->getReferenceCount(), listed) << "an agent already listed is ignored";
    // The agent refused before is accepted now, because removing agent 5 left a gap.
    mesh->addNavMeshAgent(agents[128]);
    EXPECT_EQ(mesh->getAgents()[5], agents[128]) << "the freed slot is reused";
    EXPECT_GE(agents[128]->getAgentID(), 0);
    mesh->removeNavMeshAgent(agents[5]);  // not listed any more: nothing
    frames(2);
    for (NavMeshAgent* a : agents) {
        // Agent 5 is no longer listed, and this call leaves it alone. The release then pairs with
        // the retain made in the first loop.
        mesh->removeNavMeshAgent(a);
        a->release();
    }

    // A file allowing two obstacles: the third is ignored.
    navmeshfixture::Options small;
    small.maxObstacles = 2;
    ASSERT_TRUE(dir.write("small.bin", navmeshfixture::buildTileCacheFile(small)));
    NavMesh* two = NavMesh::create(dir.file("small.bin"), geomPath());
    ASSERT_NE(two, nullptr);
    // The list is already two long with nothing added: it holds one place for each obstacle
    // allowed, so its size isn't the number in use.
    ASSERT_EQ(two->getObstacles().size(), 2u);
    std::vector<NavMeshObstacle*> obstacles;
    for (int i = 0; i < 3; ++i) {
        NavMeshObstacle* o = NavMeshObstacle::create(0.5f, 1);
        o->retain();
        obstacles.push_back(o);
        const unsigned int before = o->getReferenceCount();
        two->addNavMeshObstacle(o);
        // The second add covers both rules at once: a listed obstacle isn't retained again, and
        // the third finds no free slot either time.
        two->addNavMeshObstacle(o);
        EXPECT_EQ(o->getReferenceCount(), i < 2 ? before + 1 : before) << "once, and only while slots are free";
    }
    EXPECT_EQ(obstacles[2]->getObstacleID(), NavMeshObstacle::INVALID_REF);
    for (NavMeshObstacle* o : obstacles) {
        two->removeNavMeshObstacle(o);
        o->release();
    }
}

TEST_F(NavMeshAgentTest, ObstaclesMovingEveryStepStayInTheTileCache) {
    // 40 obstacles ask for 80 changes a step, more than the tile cache's
    // request queue holds: refused changes wait for the next step.
    for (const int count : {16, 40}) {
        // Moving an obstacle takes two requests, a removal and an addition. The first pass
        // therefore asks for 32 a step, the second for 80.
        std::vector<NavMeshObstacle*> obstacles;
        for (int i = 0; i < count; ++i)
            obstacles.push_back(addObstacle(Vec3(1.0f + (i % 8), 0, 1.0f + static_cast<float>(i / 8) * 2), 0.3f, 1));
        for (int step = 0; step < 30; ++step) {
            for (NavMeshObstacle* o : obstacles) {
                Node* n = o->getOwner();
                n->setPosition3D(n->getPosition3D() + Vec3(0.02f, 0, 0));
            }
            frames(1);
            // Counts obstacles that are in the cache or waiting to get in. One that is in neither
            // state has been lost between its removal and its addition.
            int present = 0;
            for (NavMeshObstacle* o : obstacles)
                if (mesh->getTileCache()->getObstacleByRef(o->getObstacleID()) || o->isWaitingForTileCache()) ++present;
            ASSERT_EQ(present, count) << count << " step " << step;
        }
        frames(60);  // let every request through
        for (NavMeshObstacle* o : obstacles) {
            const dtTileCacheObstacle* ob = mesh->getTileCache()->getObstacleByRef(o->getObstacleID());
            ASSERT_NE(ob, nullptr) << count;
            // Shows that the last position got through, not one from a step whose request was put
            // off.
            EXPECT_FLOAT_EQ(ob->cylinder.pos[0], o->getOwner()->getPosition3D().x) << count;
        }
        for (NavMeshObstacle* o : obstacles) o->getOwner()->removeFromParent();
        // Gives the cache time to work through the removals before the next pass fills it again.
        frames(30);
    }
}

TEST_F(NavMeshAgentTest, ObstacleFollowsOrLeadsItsNode) {
    NavMeshObstacle* obstacle = addObstacle(Vec3(3, 0, 3), 0.5f, 1);
    frames(3);
    // The cache can't move a cylinder in place, so a move gives the obstacle a new id. An
    // unchanged id therefore proves that no request was made.
    const unsigned int first = obstacle->getObstacleID();
    frames(3);
    EXPECT_EQ(obstacle->getObstacleID(), first) << "no change, no new request";
    obstacle->getOwner()->setPosition3D(Vec3(3, 0, 4));
    frames(1);
    EXPECT_NE(obstacle->getObstacleID(), first);
    EXPECT_EQ(obstacle->getOwner()->getPosition3D(), Vec3(3, 0, 4)) << "not pulled back";

    // Reverses the direction: the cache's position now wins, so moving the node makes no request
    // and the next frame puts it back.
    obstacle->setSyncFlag(NavMeshObstacle::OBSTACLE_TO_NODE);
    const unsigned int held = obstacle->getObstacleID();
    obstacle->getOwner()->setPosition3D(Vec3(6, 0, 6));
    frames(1);
    EXPECT_EQ(obstacle->getObstacleID(), held);
    EXPECT_EQ(obstacle->getOwner()->getPosition3D(), Vec3(3, 0, 4)) << "put back where the cache holds it";
}

TEST_F(NavMeshAgentTest, MeshDestroyedUnderLiveAgentsAndObstacles) {
    NavMeshAgent* agent = addAgent(Vec3(2, 0, 2));
    NavMeshObstacle* obstacle = addObstacle(Vec3(6, 0, 6), 0.5f, 1);
    frames(2);
    agent->move(Vec3(8, 0, 8));
    frames(2);
    ASSERT_GE(agent->getAgentID(), 0);
    scene->setNavMesh(nullptr);  // the scene held the last reference
    // Checked before any frame runs, so the mesh has to clear the ids while it is being destroyed;
    // a later sync would be too late.
    EXPECT_EQ(agent->getAgentID(), -1);
    EXPECT_EQ(obstacle->getObstacleID(), NavMeshObstacle::INVALID_REF);
    // The components go on without reaching freed Detour objects.
    agent->syncToAgent();
    agent->syncToNode();
    agent->setAutoTraverseOffMeshLink(false);
    EXPECT_EQ(agent->getVelocity(), Vec3::ZERO);
    obstacle->syncToObstacle();
    obstacle->syncToNode();
    frames(3);
    // Leaving the scene must also work when there is no crowd or tile cache left to leave.
    agent->getOwner()->removeFromParent();
    obstacle->getOwner()->removeFromParent();
    frames(1);
}

TEST_F(NavMeshAgentTest, MoveCallbackMayRemoveItsNodeOrTheMesh) {
    NavMeshAgent* leaving = addAgent(Vec3(2, 0, 2));
    NavMeshAgent* other = addAgent(Vec3(4, 0, 4));
    frames(1);
    // The callback takes the agent out of the list while the mesh is stepping through its agents,
    // so the step has to cope with a slot that empties under it.
    leaving->move(Vec3(6, 0, 6), [](NavMeshAgent* a, float) { a->getOwner()->removeFromParent(); });
    frames(3);
    // This agent was added first and so had slot 0, which must be empty again.
    EXPECT_EQ(mesh->getAgents()[0], nullptr);
    // Goes further: the mesh itself loses its last reference inside its own update. Only the scene
    // and the agent, which outlive it, are looked at afterwards.
    other->move(Vec3(6, 0, 6), [this](NavMeshAgent*, float) { scene->setNavMesh(nullptr); });
    frames(3);
    EXPECT_EQ(scene->getNavMesh(), nullptr);
    EXPECT_EQ(other->getAgentID(), -1);
}

TEST_F(NavMeshAgentTest, MoveCallbackMayGiveTheNextOrder) {
    NavMeshAgent* agent = addAgent(Vec3(2, 0, 3));
    frames(1);
    // A capture too big for the function's own buffer lives on the heap: a
    // callback freed by the order it gives would read freed memory after it.
    const std::string tag(64, 'x');
    int first = 0, second = 0;
    size_t seen = 0;
    agent->move(Vec3(6, 0, 6), [agent, tag, &first, &second, &seen](NavMeshAgent*, float) {
        ++first;
        // Replaces the callback that is running at this moment.
        agent->move(Vec3(8, 0, 8), [&second](NavMeshAgent*, float) { ++second; });
        // Reads a capture after the nested order, which works only if the running callback is
        // still alive.
        seen = tag.size();
    });
    frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(seen, 64u);
    // Of the three frames, the first runs the old callback and the other two the new one: 1 + 2.
    EXPECT_EQ(second, 2) << "the next order's callback takes over at the next step";
    EXPECT_FLOAT_EQ(agent->getDestination().x, 8);
}

TEST_F(NavMeshAgentTest, NodeEnteringBeforeTheMeshJoinsOnReentry) {
    Scene* bare = Scene::create();
    Node* node = Node::create();
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
    node->addComponent(agent);
    bare->addChild(node);
    // The fixture's own scene is replaced here, so its scene and mesh pointers aren't used in the
    // rest of this test.
    director->replaceScene(bare);
    frames(2);
    EXPECT_EQ(agent->getAgentID(), -1) << "no mesh, no crowd";
    // Giving the scene a mesh doesn't collect the agents already in it; an agent joins when its
    // node enters.
    bare->setNavMesh(loadMesh());
    frames(1);
    EXPECT_EQ(agent->getAgentID(), -1);
    // Holds the node, and with it the agent, between leaving the scene and coming back, when no
    // parent does.
    node->retain();
    node->removeFromParent();
    bare->addChild(node);
    node->release();
    // No frame has run since the node came back, so joining the crowd happens during the add
    // itself.
    EXPECT_GE(agent->getAgentID(), 0);
}

}  // namespace navmeshagenttest
