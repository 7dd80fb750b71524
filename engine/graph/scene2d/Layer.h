/*
 * Declares layer nodes that keep input state in Layer and drawing state in the subclasses. Touch,
 * key and acceleration events arrive at the virtual on* handlers, and each kind has its own flag
 * and retained listener. LayerColor keeps four corners with a colour each, and LayerGradient
 * reuses them by overriding updateColor. LayerRadialGradient derives from Layer directly and keeps
 * its own vertices, colours and draw command. LayerMultiplex declares no drawing of its own and
 * works on a list of layers and the index of the current one.
 */
#pragma once
// Layers: full-window nodes that take input and forward it to the node's
// script handlers, a solid colour rectangle, linear and radial gradients,
// and a holder that shows one of several layers at a time.

#include <vector>

#include "base/RefPtr.h"
#include "base/Types.h"
#include "core/EventKeyboard.h"
#include "core/Protocols.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Touch;

class Layer : public Node {
public:
    Layer();
    // The values match the integers that setTouchMode takes and _touchMode stores. An enum class
    // does not convert to int by itself, so a caller has to cast ONE_BY_ONE to pass 1.
    enum class TouchMode { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

    static Layer* create();
    bool init() override;
    std::string getDescription() const override;

    // Older input entry points kept for subclasses written against them.
    // The listeners never call them: input reaches a layer only through the
    // on* handlers below.
    virtual bool legacyTouchBegan(Touch*, Event*) { return false; }
    virtual void legacyTouchMoved(Touch*, Event*) {}
    virtual void legacyTouchEnded(Touch*, Event*) {}
    virtual void legacyTouchCancelled(Touch*, Event*) {}
    virtual void legacyTouchesBegan(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesMoved(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesEnded(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesCancelled(const std::vector<Touch*>&, Event*) {}

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyAccelerated(Acceleration*) {}
    virtual void onAcceleration(Acceleration* acc, Event* event);
    virtual void legacyRegisterWithTouchDispatcher() {}

    // 0 = all touches at once, 1 = one touch at a time.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void legacyKeyPressed(int /*keyCode*/) {}
    virtual void legacyKeyReleased(int /*keyCode*/) {}
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    // Keypad and keyboard are one switch: both getters read _keyboardEnabled and the keypad setter
    // forwards to setKeyboardEnabled, so turning one off turns off the other. An override of
    // setKeyboardEnabled covers both.
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void legacyKeyBackClicked() {}
    virtual void legacyKeyMenuClicked() {}

    // Hide the plain node's no-op switches.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

    EventListener* getTouchListener() const { return _touchListener; }
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }
    EventListenerAcceleration* getAccelerationListener() const { return _accelerationListener; }

protected:
    // Protected here and in the subclasses, so outside code can neither delete a layer nor place
    // one on the stack; it goes when its last reference is released.
    ~Layer() override;

    int executeScriptTouchHandler(int eventType, Touch* touch, Event* event);
    int executeScriptTouchesHandler(int eventType, const std::vector<Touch*>& touches, Event* event);

    // The getters for the three switches answer from these flags alone and do not look at the
    // listeners, so code that adds or drops a listener has to change its flag in the same step.
    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    // Retained: a script can take every listener off the dispatcher, and the
    // layer still removes, reconfigures or hands out the one it made.
    RefPtr<EventListener> _touchListener;
    RefPtr<EventListenerKeyboard> _keyboardListener;
    RefPtr<EventListenerAcceleration> _accelerationListener;
    int _touchMode = 0;
    bool _swallowsTouches = true;
};

class LayerColor : public Layer, public BlendProtocol {
public:
    LayerColor();
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, GLfloat width, GLfloat height);
    static LayerColor* create(const Color4B& color);

    bool init() override;
    bool initWithColor(const Color4B& color, GLfloat width, GLfloat height);
    bool initWithColor(const Color4B& color);

    void changeWidthAndHeight(GLfloat w, GLfloat h);
    void changeWidth(GLfloat w);
    void changeHeight(GLfloat h);

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool ownDrawnRect(CullView::Local* rect) const override;
    // sizeof is fixed by this class, not by the object's real type: the span takes in the
    // LayerColor fields, arrays and command included, and stops before fields that a subclass
    // adds.
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    void updateColor() override;
    std::string getDescription() const override;

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    const Color4F* getCornerColors() const { return _squareColors; }
    const Vec3* getTransformedCorners() const { return _noMVPVertices; }

protected:
    ~LayerColor() override;
    void onDraw(const Mat4& transform, uint32_t flags);

    // The default adds the source colour as it stands and scales what is behind by one minus
    // alpha, so it expects colours already multiplied by their alpha: white at half opacity has to
    // arrive as 0.5, 0.5, 0.5, 0.5.
    BlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
};

class LayerGradient : public LayerColor {
public:
    LayerGradient();
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& v);

    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);

    // The start colour is the node's own colour, not a field of this class: setColor on a gradient
    // changes its start, and getStartColor reads _realColor back. The end colour is stored here,
    // beside the two opacities.
    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(GLubyte opacity);
    GLubyte getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(GLubyte opacity);
    GLubyte getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& alongVector);
    const Vec2& getVector() const { return _alongVector; }
    void setCompressedInterpolation(bool compress);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

    void updateColor() override;
    std::string getDescription() const override;

protected:
    ~LayerGradient() override;

    Color3B _endColor = Color3B::BLACK;
    GLubyte _startOpacity = 255;
    GLubyte _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

class LayerRadialGradient : public Layer {
public:
    LayerRadialGradient();
    static LayerRadialGradient* create();
    static LayerRadialGradient* create(const Color4B& startColor, const Color4B& endColor, float radius,
                                       const Vec2& center, float expand);
    bool initWithColor(const Color4B& startColor, const Color4B& endColor, float radius, const Vec2& center,
                       float expand);

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void setStartOpacity(GLubyte opacity);
    // The opacities have no fields of their own; each is the alpha byte of its colour, so whatever
    // writes the whole colour also replaces the opacity.
    GLubyte getStartOpacity() const { return _startColor.a; }
    void setEndOpacity(GLubyte opacity);
    GLubyte getEndOpacity() const { return _endColor.a; }
    void setStartColor(const Color3B& color);
    void setStartColor(const Color4B& color);
    Color4B getStartColor() const { return _startColor; }
    Color3B getStartColor3B() const { return Color3B(_startColor.r, _startColor.g, _startColor.b); }
    void setEndColor(const Color3B& color);
    void setEndColor(const Color4B& color);
    Color4B getEndColor() const { return _endColor; }
    Color3B getEndColor3B() const { return Color3B(_endColor.r, _endColor.g, _endColor.b); }
    void setCenter(const Vec2& center) { _center = center; }
    Vec2 getCenter() const { return _center; }
    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setExpand(float expand) { _expand = expand; }
    float getExpand() const { return _expand; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

protected:
    ~LayerRadialGradient() override;
    void onDraw(const Mat4& transform, uint32_t flags);
    // Maps bytes to the range 0 to 1, so 51 becomes 0.2 and 255 becomes 1. The colour channels are
    // not multiplied by alpha, which agrees with the blend function this class starts with.
    static Color4F toFloat(const Color4B& c) { return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

    // Each colour is held twice, as bytes for the getters and as floats in the Rend field. A
    // change has to update both, or the getters would report a colour other than the one in the
    // float copy.
    Color4B _startColor{0, 0, 0, 255};
    Color4F _startColorRend{0, 0, 0, 1};
    Color4B _endColor{0, 0, 0, 255};
    Color4F _endColorRend{0, 0, 0, 1};
    Vec2 _center;
    float _radius = 0.0f;
    float _expand = 0.0f;
    Vec2 _vertices[4];
    CustomCommand _customCommand;
    GLint _startColorLocation = 0;
    GLint _endColorLocation = 0;
    GLint _centerLocation = 0;
    GLint _radiusLocation = 0;
    GLint _expandLocation = 0;
    // Here blending scales the source by its own alpha, unlike the default of LayerColor. With
    // alpha 0.25 the result is a quarter of the source colour plus three quarters of what is
    // behind it.
    BlendFunc _blendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
};

class LayerMultiplex : public Layer {
public:
    LayerMultiplex();
    static LayerMultiplex* createWithArray(const Vector<Layer*>& arrayOfLayers);
    static LayerMultiplex* create();

    bool init() override;
    bool initWithArray(const Vector<Layer*>& arrayOfLayers);

    void addLayer(Layer* layer);
    // An index out of range or at an emptied slot is logged and keeps the
    // layer that is showing.
    void switchTo(int n);
    void switchTo(int n, bool cleanup);
    void switchToAndReleaseMe(int n);
    // The index starts at 0 even while the list is empty, so a caller checks that the slot exists
    // in getLayers before using it.
    int getEnabledLayer() const { return _enabledLayer; }
    // Slots emptied by switchToAndReleaseMe hold null.
    const std::vector<Layer*>& getLayers() const { return _layers; }
    std::string getDescription() const override;

protected:
    ~LayerMultiplex() override;
    bool validIndex(int n) const;
    bool containsThis(const Layer* layer) const;

    int _enabledLayer = 0;
    // Raw pointers do no reference counting, so code that fills a slot retains the layer, and code
    // that empties it releases the layer once and writes null. The null keeps later indices
    // stable: with slot 1 of three emptied, the last layer is still index 2.
    std::vector<Layer*> _layers;  // retained
};

}  // namespace cairn
