#pragma once
// The engine's GL view on this platform: it wraps the platform view and
// supplies the abstract operations of GLView.
#include <string>

#include "view/GLView.h"

namespace cairn {

class CCEAGLView;

class GLViewImpl : public GLView {
public:
    // The view is not retained: its owner (the root view controller) keeps it.
    static GLViewImpl* createWithEAGLView(CCEAGLView* eaglview);
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f);
    static GLViewImpl* createWithFullScreen(const std::string& viewName);

    // The context attributes as the platform view's colour and depth
    // formats (below).
    static void convertAttrs();
    static const std::string& getPixelFormat();
    static unsigned getDepthFormat();

    bool isOpenGLReady() override;
    void end() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    bool setContentScaleFactor(float contentScaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }
    void* getEAGLView() const override { return _eaglview; }
    Rect getSafeAreaRect() const override;

    CCEAGLView* eaglView() const { return _eaglview; }

protected:
    GLViewImpl() = default;
    ~GLViewImpl() override;
    bool initWithEAGLView(CCEAGLView* eaglview);
    bool initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor);
    bool initWithFullScreen(const std::string& viewName);

    CCEAGLView* _eaglview = nullptr;
    // Views this object made itself (not through a controller) are its own.
    bool _ownsView = false;
};

}  // namespace cairn
