#pragma once
// A running Director with an empty scene on the GL table that makes no
// calls, for benchmarks of what the engine does on the CPU side: `frame()`
// runs one main loop at 60 fps; the destructor ends the Director.
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/Scene.h"
#include "view/GLView.h"

namespace cairn {
namespace bench {

class NullGLView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

struct NullGLWorld {
    Director* director = nullptr;
    Scene* scene = nullptr;

    NullGLWorld() {
        gl::install(gl::nullTable());
        director = Director::getInstance();
        auto* view = new NullGLView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        scene = Scene::create();
        scene->retain();
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
    }
    ~NullGLWorld() {
        director->getEventDispatcher()->removeAllEventListeners();
        scene->removeAllChildren();
        scene->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    NullGLWorld(const NullGLWorld&) = delete;
    NullGLWorld& operator=(const NullGLWorld&) = delete;
    void frame() { director->mainLoop(1.0f / 60); }
};

}  // namespace bench
}  // namespace cairn
