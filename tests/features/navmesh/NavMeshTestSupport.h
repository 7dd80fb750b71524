#pragma once
// The navigation files of the tests (built once per process by the fixture
// generator) and a fixture that runs real Director frames of a fixed dt
// over a scene holding a navigation mesh.
#include <gtest/gtest.h>

#include <string>

#include "NavMeshFixture.h"
#include "SceneGraphTestSupport.h"
#include "TestSupport.h"
#include "navmesh/NavMesh.h"
#include "scene2d/Scene.h"

namespace cairn {
namespace navtest {

constexpr float kNavDt = 1.0f / 60;

inline const std::string& tileCacheBytes() {
    static const std::string bytes = navmeshfixture::buildTileCacheFile();
    return bytes;
}

class NavMeshTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        useView(480, 320);
        ASSERT_FALSE(tileCacheBytes().empty()) << "the fixture generator failed";
        ASSERT_TRUE(dir.write("scene.bin", tileCacheBytes()));
        ASSERT_TRUE(dir.write("scene.gset", navmeshfixture::geometryFile()));
    }
    std::string navPath() const { return dir.file("scene.bin"); }
    std::string geomPath() const { return dir.file("scene.gset"); }
    NavMesh* loadMesh() { return NavMesh::create(navPath(), geomPath()); }

    // A running scene that holds a freshly loaded mesh.
    Scene* runScene() {
        Scene* scene = Scene::create();
        NavMesh* mesh = loadMesh();
        if (!mesh) return nullptr;
        scene->setNavMesh(mesh);
        director->runWithScene(scene);
        director->mainLoop(kNavDt);
        return scene;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(kNavDt);
    }

    test::TempDir dir;
};

}  // namespace navtest
}  // namespace cairn
