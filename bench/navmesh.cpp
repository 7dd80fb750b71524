// 128 agents walking across a 40 × 40 floor while 16 obstacles move every
// step, on the GL table that does nothing. Reported: the time of one
// NavMesh::update (the agents' and obstacles' syncs around the crowd and
// tile-cache steps) and its ratio ("vs_detour") to the same work done on the
// Detour objects directly: the obstacles re-added, dtCrowd::update and
// dtTileCache::update.
#include "navmesh/NavMesh.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../tools/navmesh_fixture/NavMeshFixture.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"
#include "platform/GL.h"
#include "scene2d/Node.h"

using namespace cairn;

namespace {

// Runs the same crowd scenario twice, first on the Detour objects and then through NavMesh with
// agents and obstacles on nodes, and compares the mean time of a step. The functions below fix
// starts, goals and obstacle paths by index and step, so both runs follow one script. Each run
// creates its own NavMesh from the same two files, so the first leaves no agents or obstacles
// behind for the second.
constexpr int kNavBenchAgents = 128;
constexpr int kNavBenchObstacles = 16;
constexpr float kNavBenchDt = 1.0f / 60;

// Sixteen columns by eight rows: x runs from 2 to 35 and z from 2 to 6.2.
Vec3 agentStart(int i) { return Vec3(2.0f + (i % 16) * 2.2f, 0, 2.0f + static_cast<float>(i / 16) * 0.6f); }
// Even rounds mirror the start across the floor, so z = 2 goes to 38 and z = 6.2 to 33.8. Odd
// rounds lead back to the start.
Vec3 agentGoal(int i, int round) {
    const Vec3 s = agentStart(i);
    return round % 2 ? s : Vec3(s.x, 0, 38.0f - (s.z - 2.0f));
}
// A 4 × 4 grid with z from 14 to 26, between the start rows and the goals, so agents have to get
// past it. Each obstacle swings 1.5 either way along x, and adding i to the angle keeps them out
// of step.
Vec3 obstacleAt(int i, int step) {
    return Vec3(4.0f + (i % 4) * 9.0f + 1.5f * std::sin(step * 0.05f + i), 0, 14.0f + static_cast<float>(i / 4) * 4);
}

std::string writeFiles() {
    navmeshfixture::Options o;
    o.worldSize = 40;
    o.wall = false;
    // A prefix for the file names rather than a directory; callers append "mesh.bin" directly.
    const std::string dir = "/tmp/cairn-bench-navmesh-";
    std::ofstream(dir + "mesh.bin", std::ios::binary) << navmeshfixture::buildTileCacheFile(o);
    std::ofstream(dir + "mesh.gset") << "v 0 0 0\n";
    return dir;
}

// A crowd target needs a polygon as well as a point, so the goal is first snapped to the nearest
// polygon. If none is in reach, ref stays 0 and Detour turns the request down.
void moveTo(dtCrowd* crowd, dtNavMeshQuery* query, int index, const Vec3& goal) {
    const float p[3] = {goal.x, goal.y, goal.z};
    dtPolyRef ref = 0;
    float nearest[3];
    query->findNearestPoly(p, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, nearest);
    crowd->requestMoveTarget(index, ref, nearest);
}

double detourStepNs(const std::string& dir, int steps) {
    NavMesh* mesh = NavMesh::create(dir + "mesh.bin", dir + "mesh.gset");
    mesh->retain();
    dtCrowd* crowd = mesh->getCrowd();
    dtTileCache* cache = mesh->getTileCache();
    dtNavMeshQuery* query = mesh->getNavMeshQuery();
    // Zeroed first, so the fields not set below hold no garbage.
    dtCrowdAgentParams params{};
    // The same defaults the NavMesh run gives its agents. Different values would make the two
    // crowds do different work and spoil the ratio.
    const NavMeshAgentParam defaults;
    params.radius = defaults.radius;
    params.height = defaults.height;
    params.maxAcceleration = defaults.maxAcceleration;
    params.maxSpeed = defaults.maxSpeed;
    params.collisionQueryRange = defaults.collisionQueryRange;
    params.pathOptimizationRange = defaults.pathOptimizationRange;
    params.separationWeight = defaults.separationWeight;
    params.updateFlags = defaults.updateFlags;
    params.obstacleAvoidanceType = defaults.obstacleAvoidanceType;
    for (int i = 0; i < kNavBenchAgents; ++i) {
        const Vec3 s = agentStart(i);
        const float p[3] = {s.x, s.y, s.z};
        crowd->addAgent(p, &params);
        // Uses i as the agent's index: a new crowd hands out its slots in order from 0.
        moveTo(crowd, query, i, agentGoal(i, 0));
    }
    std::vector<dtObstacleRef> refs(kNavBenchObstacles);
    for (int i = 0; i < kNavBenchObstacles; ++i) {
        const Vec3 o = obstacleAt(i, 0);
        const float p[3] = {o.x, o.y, o.z};
        cache->addObstacle(p, 0.5f, 1.0f, &refs[static_cast<size_t>(i)]);
    }
    double total = 0;
    for (int step = 1; step <= steps; ++step) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kNavBenchObstacles; ++i) {
            const Vec3 o = obstacleAt(i, step);
            const float p[3] = {o.x, o.y, o.z};
            // The tile cache queues these requests and refuses them when the queue is full. A
            // refused removal leaves the old obstacle and its ref in place, so no second one is
            // added beside it.
            if (dtStatusSucceed(cache->removeObstacle(refs[static_cast<size_t>(i)])))
                cache->addObstacle(p, 0.5f, 1.0f, &refs[static_cast<size_t>(i)]);
        }
        crowd->update(kNavBenchDt, nullptr);
        cache->update(kNavBenchDt, mesh->getDetourNavMesh());
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        // Every 240 steps, 4 seconds of simulated time, the agents get new goals: step 240 starts
        // round 1 and sends them back. The clock has stopped by then, in this run and in the
        // other.
        if (step % 240 == 0)
            for (int i = 0; i < kNavBenchAgents; ++i) moveTo(crowd, query, i, agentGoal(i, step / 240));
    }
    mesh->release();
    return total / steps;
}

void BM_NavMeshUpdate(benchmark::State& state) {
    gl::install(gl::nullTable());
    Director::getInstance();
    const std::string dir = writeFiles();
    const double detour = detourStepNs(dir, 1200);

    NavMesh* mesh = NavMesh::create(dir + "mesh.bin", dir + "mesh.gset");
    // Nothing else here owns the mesh or the nodes, so they are retained to survive the pool clear
    // below and released at the end.
    mesh->retain();
    std::vector<Node*> nodes;
    std::vector<NavMeshAgent*> agents;
    std::vector<Node*> obstacleNodes;
    for (int i = 0; i < kNavBenchAgents; ++i) {
        Node* node = Node::create();
        node->retain();
        node->setPosition3D(agentStart(i));
        NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam());
        node->addComponent(agent);
        mesh->addNavMeshAgent(agent);
        agent->move(agentGoal(i, 0));
        nodes.push_back(node);
        agents.push_back(agent);
    }
    for (int i = 0; i < kNavBenchObstacles; ++i) {
        Node* node = Node::create();
        node->retain();
        node->setPosition3D(obstacleAt(i, 0));
        NavMeshObstacle* obstacle = NavMeshObstacle::create(0.5f, 1.0f);
        node->addComponent(obstacle);
        mesh->addNavMeshObstacle(obstacle);
        obstacleNodes.push_back(node);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();

    double total = 0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int i = 0; i < kNavBenchObstacles; ++i)
            obstacleNodes[static_cast<size_t>(i)]->setPosition3D(obstacleAt(i, step));
        // The clock starts after the nodes have moved, so their setters are not counted, while the
        // work update does to pick up the new positions is.
        const auto start = std::chrono::steady_clock::now();
        mesh->update(kNavBenchDt);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        if (step % 240 == 0)
            for (int i = 0; i < kNavBenchAgents; ++i) agents[static_cast<size_t>(i)]->move(agentGoal(i, step / 240));
    }
    const double perUpdate = total / static_cast<double>(state.iterations());
    state.counters["ns_per_update"] = perUpdate;
    state.counters["ns_detour_step"] = detour;
    // Above 1 is the extra cost of the engine's layer: 1.2 means 20 percent over plain Detour.
    state.counters["vs_detour"] = perUpdate / detour;

    mesh->release();
    for (Node* n : nodes) n->release();
    for (Node* n : obstacleNodes) n->release();
}
// Keep this count equal to the 1200 steps passed to detourStepNs, so that both means cover the
// same obstacle path and the same goal changes.
BENCHMARK(BM_NavMeshUpdate)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace
