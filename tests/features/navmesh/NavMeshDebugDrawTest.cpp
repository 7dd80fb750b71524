// The debug view: what the sink collects, what one frame uploads and draws
// (lines and triangles only, depth writes per primitive), indices past
// 65,535 vertices, and the mesh and scene that queue it.
#include <DebugDraw.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "NavMeshTestSupport.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshDebugDraw.h"
#include "navmesh/NavMeshObstacle.h"
#include "platform/GLRecorder.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"

using namespace cairn;

namespace navmeshdebugdrawtest {

// Vertices go into a NavMeshDebugDraw between begin and end, draw queues a command on the
// renderer, and the GL calls follow when render runs it. The tests check both halves: the
// collected vertices and primitives directly, and the GL traffic through a gl::Recorder that is
// alive around render. The first two tests fill a sink by hand, the later two reach it through
// NavMesh::debugDraw and through a scene that has a debug camera. A draw shows up as
// glDrawArrays(mode, first, count), where mode 1 is GL_LINES and 4 is GL_TRIANGLES.
class NavMeshDebugDrawTest : public navtest::NavMeshTest {};

int navDebugCount(const std::vector<std::string>& texts, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        texts.begin(), texts.end(), [&](const std::string& t) { return t.compare(0, prefix.size(), prefix) == 0; }));
}

TEST_F(NavMeshDebugDrawTest, CollectsAndDrawsOneCallPerLineOrTrianglePrimitive) {
    auto* dd = new NavMeshDebugDraw();
    dd->vertex(0, 0, 0, 0xffffffffu);  // no primitive open: ignored
    dd->end();
    dd->begin(DU_DRAW_LINES, 3.0f);
    dd->begin(DU_DRAW_TRIS);  // inside a primitive: ignored
    dd->vertex(1, 2, 3, duRGBA(192, 0, 128, 192));
    const float p[3] = {4, 5, 6};
    dd->vertex(p, duRGBA(255, 255, 255, 255));
    const float uv[2] = {0, 1};
    dd->vertex(p, 0xffffffffu, uv);  // textured: dropped
    dd->vertex(7, 8, 9, 0xffffffffu, 0.5f, 0.5f);
    // Set while the lines are still open, so it applies from the next begin: primitive 0 keeps
    // depthMask true and primitive 1, the triangles, starts with false.
    dd->depthMask(false);
    dd->end();
    dd->begin(DU_DRAW_TRIS);
    dd->depthMask(true);  // the primitive keeps the setting it began with
    for (int i = 0; i < 3; ++i) dd->vertex(static_cast<float>(i), 0, 0, 0xff0000ffu);
    dd->end();
    dd->begin(DU_DRAW_POINTS, 5);
    dd->vertex(0, 0, 0, 0);
    dd->end();
    // There is no quad type among the collected primitives; the four corners are kept, but under
    // GL_POINTS, which the draw step skips.
    dd->begin(DU_DRAW_QUADS);
    for (int i = 0; i < 4; ++i) dd->vertex(0, 0, 0, 0);
    dd->end();

    // Two line ends, three triangle corners, one point and four quad corners. The vertex before
    // the first begin and the two textured ones add nothing, otherwise the ranges of later
    // primitives would shift.
    ASSERT_EQ(dd->getVertices().size(), 2u + 3 + 1 + 4);
    const NavMeshDebugDraw::Vertex& v = dd->getVertices()[0];
    // Each 8-bit channel of the packed colour becomes a float from 0 to 1, so 192 is stored as
    // about 0.753.
    EXPECT_FLOAT_EQ(v.color[0], 192.0f / 255);
    EXPECT_FLOAT_EQ(v.color[1], 0.0f);
    EXPECT_FLOAT_EQ(v.color[2], 128.0f / 255);
    EXPECT_FLOAT_EQ(v.color[3], 192.0f / 255);
    EXPECT_EQ(v.position[2], 3.0f);
    const auto& prims = dd->getPrimitives();
    ASSERT_EQ(prims.size(), 4u);
    EXPECT_EQ(prims[0]->type, static_cast<uint32_t>(GL_LINES));
    EXPECT_TRUE(prims[0]->depthMask);
    EXPECT_FLOAT_EQ(prims[0]->size, 3.0f);
    EXPECT_EQ(prims[1]->type, static_cast<uint32_t>(GL_TRIANGLES));
    EXPECT_FALSE(prims[1]->depthMask);
    EXPECT_EQ(prims[2]->type, static_cast<uint32_t>(GL_POINTS));
    EXPECT_EQ(prims[3]->type, static_cast<uint32_t>(GL_POINTS)) << "quads are collected as points";

    Renderer* renderer = director->getRenderer();
    // Resets the counters so that the batch and vertex totals checked below come from this one
    // frame.
    renderer->clearDrawStats();
    {
        gl::Recorder rec;
        dd->draw(renderer);
        renderer->render();
        const auto draws = rec.texts("glDrawArrays");
        ASSERT_EQ(draws.size(), 2u) << "points and quads are never drawn";
        // Both draws index the one shared vertex array: the lines take vertices 0 and 1, so the
        // triangles begin at 2 and take 3.
        EXPECT_EQ(draws[0], "glDrawArrays(1, 0, 2)");
        EXPECT_EQ(draws[1], "glDrawArrays(4, 2, 3)");
        EXPECT_EQ(rec.texts("glLineWidth"), std::vector<std::string>{"glLineWidth(3)"});
        // One upload serves both draws; the primitives differ only in the range they read.
        EXPECT_EQ(rec.count("glBufferData"), 1u);
        // Depth writes on for the lines, off for the triangles.
        std::vector<std::string> order;
        // Keeps just the depth and draw calls, in the order they were issued, so that their
        // relative position can be tested.
        for (const gl::Call& c : rec.calls())
            if (c.name == "glDepthMask" || c.name == "glDrawArrays") order.push_back(c.text());
        const auto tris = std::find(order.begin(), order.end(), "glDrawArrays(4, 2, 3)");
        // Must stop the test here: with no triangle draw, tris would be the end of the list and
        // the next search would cover every call instead of those before the draw.
        ASSERT_NE(tris, order.end());
        // The search ends at the triangle draw and returns that position when nothing is found, so
        // inequality means depth writes were turned off earlier.
        EXPECT_NE(std::find(order.begin(), tris, "glDepthMask(0)"), tris);
        EXPECT_EQ(renderer->getDrawnBatches(), 2u);
        // 2 line vertices plus 3 triangle vertices; the 5 collected for points and quads are not
        // counted as drawn.
        EXPECT_EQ(renderer->getDrawnVertices(), 5u);
    }
    {
        // Nothing changed: no upload; an empty frame draws nothing but is
        // still queued.
        gl::Recorder rec;
        dd->draw(renderer);
        renderer->render();
        EXPECT_EQ(rec.count("glBufferData"), 0u);
        dd->clear();
        // Drops the calls of the unchanged frame, leaving only those of the emptied sink to be
        // counted.
        rec.clear();
        dd->draw(renderer);
        renderer->render();
        EXPECT_EQ(rec.count("glDrawArrays"), 0u);
        EXPECT_GT(rec.count("glUseProgram") + rec.count("glBindBuffer"), 0u) << "the command ran";
    }
    // Deleted only after the last render, when no queued command that came from it is still
    // waiting.
    delete dd;
}

TEST_F(NavMeshDebugDrawTest, DrawsTheRightRangesPast65535Vertices) {
    NavMeshDebugDraw dd;
    dd.begin(DU_DRAW_LINES);
    // 70,000 vertices make 35,000 lines and push the next primitive's start beyond what 16 bits
    // hold.
    for (int i = 0; i < 70000; ++i) dd.vertex(static_cast<float>(i), 0, 0, 0xffffffffu);
    dd.end();
    dd.begin(DU_DRAW_TRIS);
    for (int i = 0; i < 3; ++i) dd.vertex(0, 0, static_cast<float>(i), 0xffffffffu);
    dd.end();
    EXPECT_EQ(dd.getPrimitives()[1]->start, 70000u);
    // The end is exclusive: 70003 - 70000 gives the 3 vertices of the triangle.
    EXPECT_EQ(dd.getPrimitives()[1]->end, 70003u);
    gl::Recorder rec;
    dd.draw(director->getRenderer());
    director->getRenderer()->render();
    // A start cut to 16 bits would appear here as 70000 - 65536 = 4464.
    EXPECT_EQ(rec.texts("glDrawArrays"),
              (std::vector<std::string>{"glDrawArrays(1, 0, 70000)", "glDrawArrays(4, 70000, 3)"}));
}

TEST_F(NavMeshDebugDrawTest, MeshQueuesItsViewOnlyWhenEnabled) {
    NavMesh* mesh = loadMesh();
    ASSERT_NE(mesh, nullptr);
    Renderer* renderer = director->getRenderer();
    {
        gl::Recorder rec;
        mesh->debugDraw(renderer);
        mesh->debugDraw(nullptr);
        mesh->setDebugDrawEnable(true);
        mesh->debugDraw(nullptr);  // nothing to queue into
        // Vertices are collected inside debugDraw itself, so an empty list shows that neither the
        // disabled calls nor the enabled one without a renderer built a view.
        EXPECT_TRUE(mesh->getDebugDraw().getVertices().empty());
        renderer->render();
        EXPECT_EQ(rec.count("glDrawArrays"), 0u);
    }
    mesh->debugDraw(renderer);
    const auto& dd = mesh->getDebugDraw();
    EXPECT_GT(dd.getVertices().size(), 100u) << "the tiles, the link";
    // The last primitive is the off-mesh link: ticks, circles and the arc in
    // lines of width 2; the arc has its own colour.
    const NavMeshDebugDraw::Primitive* link = dd.getPrimitives().back();
    EXPECT_EQ(link->type, static_cast<uint32_t>(GL_LINES));
    EXPECT_FLOAT_EQ(link->size, 2.0f);
    bool arcColour = false;
    // Walks the link's half-open range for one vertex coloured 192, 0, 128, 192. The tolerance
    // covers the division by 255; the green channel can be compared exactly because 0 / 255 is 0.
    for (uint32_t i = link->start; i < link->end; ++i) {
        const float* c = dd.getVertices()[i].color;
        arcColour = arcColour || (std::fabs(c[0] - 192.0f / 255) < 1e-6f && c[1] == 0 &&
                                  std::fabs(c[2] - 128.0f / 255) < 1e-6f && std::fabs(c[3] - 192.0f / 255) < 1e-6f);
    }
    EXPECT_TRUE(arcColour);
    gl::Recorder rec;
    renderer->render();
    // Quads are stored as GL_POINTS too, so this one test leaves out both kinds that are not
    // drawn.
    size_t drawable = 0;
    for (const auto* p : dd.getPrimitives())
        if (p->type != GL_POINTS) ++drawable;
    EXPECT_EQ(rec.count("glDrawArrays"), drawable);
}

TEST_F(NavMeshDebugDrawTest, SceneDrawsTheViewInItsDebugCamerasPass) {
    Scene* scene = runScene();
    ASSERT_NE(scene, nullptr);
    NavMesh* mesh = scene->getNavMesh();
    mesh->setDebugDrawEnable(true);
    // Agents and obstacles add their volumes.
    Node* node = Node::create();
    node->setPosition3D(Vec3(3, 0, 3));
    node->addComponent(NavMeshAgent::create(NavMeshAgentParam()));
    node->addComponent(NavMeshObstacle::create(0.5f, 1));
    scene->addChild(node);
    frames(2);
    {
        gl::Recorder rec;
        frames(1);
        // The line width is set for debug lines, which makes a count of 0 the sign that the view
        // stayed out of the frame although the mesh has it enabled.
        EXPECT_EQ(rec.count("glLineWidth"), 0u) << "no debug camera, no debug view";
    }
    const size_t before = mesh->getDebugDraw().getVertices().size();
    // Without a debug camera the view is not even collected, so the enabled flag alone fills no
    // vertices.
    EXPECT_EQ(before, 0u);
    // The scene's ordinary camera doubles as the debug camera, so its pass is where the view now
    // has to appear.
    scene->setNavMeshDebugCamera(scene->getDefaultCamera());
    {
        gl::Recorder rec;
        frames(1);
        EXPECT_GT(rec.count("glLineWidth"), 0u);
    }
    EXPECT_GT(mesh->getDebugDraw().getVertices().size(), 0u);
    scene->setNavMeshDebugCamera(nullptr);
    scene->setNavMesh(mesh);  // the same mesh: nothing changes
    EXPECT_EQ(scene->getNavMesh(), mesh);
}

}  // namespace navmeshdebugdrawtest
