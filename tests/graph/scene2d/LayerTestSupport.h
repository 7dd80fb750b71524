#pragma once
// A real GL context of 64x64 pixels under a Director with a 64x64 point
// window and the 2D projection, so node coordinates are pixel coordinates
// (origin at the bottom left). Scenes are drawn by one Director frame and
// read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "SceneGraphTestSupport.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Scene.h"

namespace cairn {
namespace layertest {

class PixelSceneTest : public test::GLTest {
protected:
    void SetUp() override {
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        test::GLTest::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        director = Director::getInstance();
        sgtest::installView(director, static_cast<float>(surfaceWidth()), static_cast<float>(surfaceHeight()));
        director->setProjection(Director::Projection::_2D);
        director->setClearColor(Color4F(0, 0, 0, 1));
    }
    void TearDown() override {
        sgtest::endDirector(director);
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        RenderState::finalize();
        test::GLTest::TearDown();
    }

    // Runs (or replaces) a scene holding `content` and draws one frame.
    test::Pixels render(Node* content) {
        Scene* scene = Scene::create();
        scene->addChild(content);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop(0);
        return readAll();
    }
    // Draws another frame of the running scene.
    test::Pixels frame(float dt = 0) {
        director->mainLoop(dt);
        return readAll();
    }

    // (x, y) counted from the bottom left, like node coordinates.
    static Color4B at(const test::Pixels& p, int x, int y) {
        const uint8_t* c = p.at(x, p.height - 1 - y);
        return Color4B(c[0], c[1], c[2], c[3]);
    }
    static ::testing::AssertionResult near(const test::Pixels& p, int x, int y, Color4B want, int tolerance = 3) {
        const Color4B got = at(p, x, y);
        const int g[4] = {got.r, got.g, got.b, got.a};
        const int w[4] = {want.r, want.g, want.b, want.a};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(g[i] - w[i]) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << g[0] << "," << g[1] << "," << g[2] << ", expected "
                       << w[0] << "," << w[1] << "," << w[2];
        }
        return ::testing::AssertionSuccess();
    }

    Director* director = nullptr;
};

}  // namespace layertest
}  // namespace cairn
