#pragma once
// Shared pieces of the sprite tests: a GL context with a Director whose
// window and 2D projection match the 64 x 64 surface, the sprite fixtures
// on the search path, and a frame that visits a node and renders it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "SceneGraphTestSupport.h"
#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/AnimationCache.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace spritetest {

class SpriteGLTest : public test::GLTest {
protected:
    void SetUp() override {
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        test::GLTest::SetUp();
        glstate::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
        director = Director::getInstance();
        sgtest::installView(director, static_cast<float>(surfaceWidth()), static_cast<float>(surfaceHeight()));
        director->setProjection(Director::Projection::_2D);
        FileUtils::getInstance()->addSearchPath(test::fixturePath("sprites"), true);
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        AnimationCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        glstate::invalidateStateCache();
        test::GLTest::TearDown();
    }

    // Clears to black, visits `node` as a scene would, renders.
    test::Pixels render(Node* node) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Renderer* renderer = director->getRenderer();
        renderer->clearDrawStats();
        node->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        return readAll();
    }

    Director* director = nullptr;
};

// Pixel (x, y) of rows from the top, within `tolerance` per channel.
inline ::testing::AssertionResult pixelIs(const test::Pixels& p, int x, int y, const Color4B& c, int tolerance = 2) {
    const uint8_t* px = p.at(x, y);
    if (std::abs(px[0] - c.r) <= tolerance && std::abs(px[1] - c.g) <= tolerance &&
        std::abs(px[2] - c.b) <= tolerance && std::abs(px[3] - c.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p.hex(x, y) << ", expected "
                                         << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}

}  // namespace spritetest
}  // namespace cairn
