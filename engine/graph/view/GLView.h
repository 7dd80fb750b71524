#pragma once
// The engine's abstract render surface: the surface size in pixels, the
// design resolution the game is laid out in and the policy that maps one
// onto the other, with the scale, viewport and visible area that follow.
// Platform views supply the abstract operations; the platform view hands
// its raw touches to the four touch entries.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "base/Vec2.h"
#include "core/EventTouch.h"

namespace cairn {

class Renderer;
class Scene;
class Touch;
class GLView;

enum class ResolutionPolicy {
    STRETCH = 0,
    COVER = 1,
    CONTAIN = 2,
    MATCH_HEIGHT = 3,
    MATCH_WIDTH = 4,
    UNSET = 5,
};

// A renderer that draws the scene in place of the normal path. No such
// renderer exists in this system; the view only keeps the hook.
class VRIRenderer {
public:
    virtual ~VRIRenderer() = default;
    virtual void setup(GLView* glview) = 0;
    virtual void cleanup() = 0;
    virtual void render(Scene* scene, Renderer* renderer) = 0;
};

struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
    int multisamplingCount;
};

class GLView : public Ref {
public:
    GLView();
    ~GLView() override;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }

    static void setGLContextAttrs(GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    virtual void pollInputEvents() { pollEvents(); }
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Sizes, scales and view rectangles must be finite: a setter given a
    // value that is not keeps the old one (the first refusal is logged).
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float /*zoomFactor*/) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool /*isVisible*/) {}
    virtual int getRetinaFactor() const { return 1; }
    // False, the old factor kept, for a factor that is not finite and positive.
    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The platform view object, or null.
    virtual void* getEAGLView() const { return nullptr; }

    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    virtual Rect getSafeAreaRect() const;

    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // The scissor box in pixels saturates at the limits of GL's integers.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    const std::string& getViewName() const { return _viewName; }

    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // One render of the scene, once per camera.
    void renderScene(Scene* scene, Renderer* renderer);
    VRIRenderer* getVR() const { return _vrImpl; }
    // Owns the renderer; the one it replaces is cleaned up and deleted.
    void setVR(VRIRenderer* impl);

    // Touch entries of the platform view (GLViewTouch.cpp): points in
    // surface pixels, origin top left; ids are the platform's. Listeners
    // see the touch slot (0 to 14) as the id and design coordinates.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);
    // The live touches in slot order.
    std::vector<Touch*> getAllTouches() const;

protected:
    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[], float ys[]);
    void updateDesignResolutionSize();
    void applyResolutionPolicy() { updateDesignResolutionSize(); }

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;
    VRIRenderer* _vrImpl = nullptr;
};

}  // namespace cairn
