#pragma once
// The bindings fixture on a real headless GL context (Mesa), for scripts
// whose results only GL can show: compiled shaders, uniform values, pixels.
#include <memory>

#include "BindingsTestSupport.h"
#include "platform/GLSurface.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"

namespace cairn {
namespace bindingstest {

class GLBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        // Programs that earlier tests left behind belong to a context that
        // is gone; they go while the null table is installed.
        BindingsTest::SetUp();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        _surface = os::GLSurface::createHeadless(64, 64);
        ASSERT_TRUE(_surface) << "headless GL surface could not be created";
        // The view was given under the null table: the renderer's batch
        // buffers and vertex array got names no real context made, which
        // this one later hands out to others (a scene camera's brush), and
        // the renderer would draw through an object someone else deletes.
        // A view given again makes them here.
        director->setOpenGLView(test::NullGLView::create(480, 320));
    }
    void TearDown() override {
        // The Director's end drops the program caches with the context current.
        BindingsTest::TearDown();
        _surface.reset();
    }

    std::unique_ptr<os::GLSurface> _surface;
};

}  // namespace bindingstest
}  // namespace cairn
