/*
 * Implements the full-window layer nodes: a base that turns touch, key and accelerometer input
 * into handler calls, three coloured rectangles, and a container that shows one of several layers
 * at a time. Input setters create or drop listeners whose callbacks land in the on... handlers,
 * and those pass the event to a script engine when the layer is scripted. The coloured layers draw
 * in two stages: draw() queues a custom command, and the renderer later runs it to reach onDraw(),
 * which issues the GL calls. Colour, size and gradient setters therefore only update stored values
 * that the next drawing reads. The container holds its own reference to each layer in its list, so
 * a hidden layer outlives its removal from the tree.
 */
#include "scene2d/Layer.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "base/Log.h"
#include "core/EventAcceleration.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouch.h"
#include "core/ScriptSupport.h"
#include "image/Device.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace {
// Finishes the two-step creation used by the factories. A successful object is handed to the
// autorelease pool, so the caller must retain it to keep it. A failed one gives up its creation
// reference here, and the caller sees null. The callers pass "layer && layer->init()", so a failed
// allocation gives ok as false and never reaches init.
template <typename T>
T* layerAutoreleased(T* object, bool ok) {
    if (object && ok) {
        object->autorelease();
        return object;
    }
    if (object) object->release();
    return nullptr;
}

// The text is cut at 95 characters plus the terminator, so a long kind is shortened and cannot
// overrun the buffer.
std::string layerTagDescription(const char* kind, int tag) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "<%s | Tag = %d>", kind, tag);
    return buffer;
}
}  // namespace

// ---- Layer

Layer::Layer() {
    declareDrawnRect<Layer>(DrawnRect::NOTHING);
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    return layerAutoreleased(layer, layer && layer->init());
}

bool Layer::init() {
    setContentSize(SceneHost::get()->getWinSize());
    return true;
}

std::string Layer::getDescription() const { return layerTagDescription("Layer", _tag); }

// Builds the listener from the touch mode and swallow flag as they stand at this moment. A later
// change to either has no effect on an existing listener, which is why their setters switch touch
// off and on again. The callbacks capture the bare this pointer and hold no reference to the
// layer.
void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    if (!enabled) {
        if (_touchListener && eventDispatcher()) eventDispatcher()->removeEventListener(_touchListener);
        // Clearing the pointer lets the next enable build a fresh listener, since a remaining one
        // makes that call return early.
        _touchListener = nullptr;
        return;
    }
    if (_touchListener) return;
    if (_touchMode == static_cast<int>(TouchMode::ONE_BY_ONE)) {
        auto* listener = EventListenerTouchOneByOne::create();
        // Swallowing is set only on the one-by-one listener. In the other mode the flag is stored
        // but not read.
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        _touchListener = listener;
    }
    if (eventDispatcher()) eventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(int mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    if (_touchEnabled) {
        // Touch must go off first: setTouchEnabled(true) returns at once while the flag is already
        // true, and the listener of the old mode would stay in place.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// The old listener is removed on both paths, so enabling cannot leave two registered. Setting the
// value already held does nothing.
void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled) return;
    _keyboardEnabled = enabled;
    if (_keyboardListener && eventDispatcher()) eventDispatcher()->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (!enabled) return;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) { onKeyReleased(k, e); };
    _keyboardListener = listener;
    if (eventDispatcher()) eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    // The device is switched together with the listener, and before it, in both directions.
    Device::setAccelerometerEnabled(enabled);
    if (_accelerationListener && eventDispatcher()) eventDispatcher()->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (!enabled) return;
    _accelerationListener =
        EventListenerAcceleration::create([this](Acceleration* acc, Event* e) { onAcceleration(acc, e); });
    if (eventDispatcher()) eventDispatcher()->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
}

// The interval is not stored. A call made while the accelerometer is off or the layer is not
// running is dropped, so it has to be made after both conditions hold, and repeated if it was made
// too early.
void Layer::setAccelerometerInterval(double interval) {
    if (_accelerometerEnabled && _running) Device::setAccelerometerInterval(static_cast<float>(interval));
}

// Sends one touch to a Lua script and returns the script's answer, or 0 when the layer is not
// scripted in Lua or no engine is set. The event codes used by the handlers below are 0 began, 1
// moved, 2 ended and 3 cancelled. The data sits on this stack frame, so the engine may use it only
// during sendEvent.
int Layer::executeScriptTouchHandler(int eventType, Touch* touch, Event* event) {
    if (_scriptType != kScriptTypeLua) return 0;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return 0;
    TouchScriptData data(eventType, this, touch, event);
    ScriptEvent scriptEvent(kTouchEvent, &data);
    return engine->sendEvent(&scriptEvent);
}

// The batch form of the single-touch call, with the same codes and the same 0 for no script. The
// handlers below ignore its result, as they return nothing.
int Layer::executeScriptTouchesHandler(int eventType, const std::vector<Touch*>& touches, Event* event) {
    if (_scriptType != kScriptTypeLua) return 0;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return 0;
    TouchesScriptData data(eventType, this, touches, event);
    ScriptEvent scriptEvent(kTouchesEvent, &data);
    return engine->sendEvent(&scriptEvent);
}

// For a Lua layer the script decides: a nonzero answer accepts the touch, and with no engine the 0
// becomes false. A layer without Lua accepts each touch that reaches it unless a subclass
// overrides this.
bool Layer::onTouchBegan(Touch* touch, Event* event) {
    if (_scriptType == kScriptTypeLua) return executeScriptTouchHandler(0, touch, event) != 0;
    return true;
}
void Layer::onTouchMoved(Touch* touch, Event* event) { executeScriptTouchHandler(1, touch, event); }
void Layer::onTouchEnded(Touch* touch, Event* event) { executeScriptTouchHandler(2, touch, event); }
void Layer::onTouchCancelled(Touch* touch, Event* event) { executeScriptTouchHandler(3, touch, event); }
void Layer::onTouchesBegan(const std::vector<Touch*>& t, Event* e) { executeScriptTouchesHandler(0, t, e); }
void Layer::onTouchesMoved(const std::vector<Touch*>& t, Event* e) { executeScriptTouchesHandler(1, t, e); }
void Layer::onTouchesEnded(const std::vector<Touch*>& t, Event* e) { executeScriptTouchesHandler(2, t, e); }
void Layer::onTouchesCancelled(const std::vector<Touch*>& t, Event* e) { executeScriptTouchesHandler(3, t, e); }

void Layer::onAcceleration(Acceleration* acc, Event*) {
    // Any script type passes here, whereas the touch handlers go on for Lua alone.
    if (_scriptType == kScriptTypeNone) return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    BasicScriptData data(this, acc);
    ScriptEvent scriptEvent(kAccelerometerEvent, &data);
    engine->sendEvent(&scriptEvent);
}

// A press is not forwarded to scripts; they hear of a key through its release, in onKeyReleased.
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event*) {
    if (_scriptType == kScriptTypeNone) return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    KeypadScriptData data(static_cast<int>(keyCode), this);
    ScriptEvent scriptEvent(kKeypadEvent, &data);
    engine->sendEvent(&scriptEvent);
}

// ---- LayerColor

LayerColor::LayerColor() { declareDrawnRect<LayerColor>(DrawnRect::OWN); }
LayerColor::~LayerColor() = default;

LayerColor* LayerColor::create() {
    auto* layer = new (std::nothrow) LayerColor();
    return layerAutoreleased(layer, layer && layer->init());
}

LayerColor* LayerColor::create(const Color4B& color, GLfloat width, GLfloat height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer) return nullptr;
    layer->initWithColor(color, width, height);
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer) return nullptr;
    layer->initWithColor(color);
    layer->autorelease();
    return layer;
}

// Starts as fully transparent black over the whole window, so nothing shows until a colour and an
// opacity are set.
bool LayerColor::init() {
    const Size s = SceneHost::get()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size s = SceneHost::get()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

// The order matters. Layer::init sizes the layer to the window first, then the corners are zeroed,
// and the final setContentSize applies the requested size. That setter writes only the coordinates
// that depend on width or height, so the others must already be zero.
bool LayerColor::initWithColor(const Color4B& color, GLfloat w, GLfloat h) {
    if (!Layer::init()) return false;
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // The alpha goes into the opacity and not into the colour. Real and displayed values start out
    // equal, and updateColor reads the displayed ones.
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    for (auto& v : _squareVertices) v = Vec2::ZERO;
    updateColor();
    setContentSize(Size(w, h));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

// The three resizing calls go through setContentSize so that the drawn corners and the content
// size cannot drift apart.
void LayerColor::changeWidthAndHeight(GLfloat w, GLfloat h) { setContentSize(Size(w, h)); }
void LayerColor::changeWidth(GLfloat w) { setContentSize(Size(w, _contentSize.height)); }
void LayerColor::changeHeight(GLfloat h) { setContentSize(Size(_contentSize.width, h)); }

// Corners are kept in triangle strip order: bottom-left, bottom-right, top-left, top-right. For a
// size of 100x50 they are (0, 0), (100, 0), (0, 50) and (100, 50). The colour arrays use the same
// order.
void LayerColor::setContentSize(const Size& size) {
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

// Converts bytes to the 0..1 range, so 51 becomes 0.2. The colour is not multiplied by the
// opacity, which matches the non-premultiplied blending chosen in initWithColor.
void LayerColor::updateColor() {
    const Color4F c(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    _displayedOpacity / 255.0f);
    for (auto& corner : _squareColors) corner = c;
}

// The command is a member and the queue receives its address, so the layer has to stay alive until
// the renderer has run it. The corners are computed after queuing, which works because the command
// runs later, when the renderer processes its queue.
void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (flags & FLAGS_OUTSIDE_VIEW) return;
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
    // The corners are transformed here on the CPU because the chosen shader applies no model-view
    // matrix. With a plain translation of (10, 20), the top-right corner of a 100x50 layer becomes
    // (110, 70). Dividing by w matters only when the transform has perspective; otherwise w is 1.
    for (int i = 0; i < 4; ++i) {
        Vec4 pos(_squareVertices[i].x, _squareVertices[i].y, positionZ(), 1.0f);
        Vec4 out;
        transform.transformVector(pos, &out);
        _noMVPVertices[i] = Vec3(out.x / out.w, out.y / out.w, out.z / out.w);
    }
}

// The square, which a layer of its own depth draws off its plane.
bool LayerColor::ownDrawnRect(CullView::Local* rect) const {
    // draw() adds the layer's own z to each corner, so a nonzero value means no flat rectangle
    // describes the square. In that case rect is left unwritten.
    if (positionZ() != 0.0f) return false;
    *rect = CullView::Local{0, 0, _squareVertices[3].x, _squareVertices[3].y, 0};
    return true;
}

// Runs when the renderer reaches the queued command. The transform is needed only for the built-in
// uniforms, as the positions in _noMVPVertices already include it. Without a program nothing is
// drawn or counted.
void LayerColor::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION | GLProgram::VERTEX_ATTRIB_FLAG_COLOR);
    // With a buffer bound, GL would read the pointers below as offsets into it. Unbinding makes
    // them plain memory addresses of the member arrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Renderer* renderer = SceneHost::get()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

std::string LayerColor::getDescription() const { return layerTagDescription("LayerColor", _tag); }

// ---- LayerGradient

LayerGradient::LayerGradient() { declareDrawnRect<LayerGradient>(DrawnRect::OWN); }
LayerGradient::~LayerGradient() = default;

LayerGradient* LayerGradient::create() {
    auto* layer = new (std::nothrow) LayerGradient();
    return layerAutoreleased(layer, layer && layer->init());
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    auto* layer = new (std::nothrow) LayerGradient();
    return layerAutoreleased(layer, layer && layer->initWithColor(start, end));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v) {
    auto* layer = new (std::nothrow) LayerGradient();
    return layerAutoreleased(layer, layer && layer->initWithColor(start, end, v));
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

// The default direction (0, -1) puts the start colour along the top edge and the end colour along
// the bottom.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

// The gradient fields are set before the base call because that call leads to updateColor, which
// reads them. The start alpha is kept in _startOpacity and the base gets 255, so the layer's own
// opacity stays free to fade both ends together.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = v;
    _compressedInterpolation = true;
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

// Works out one colour per corner and leaves the blend between them to GL's interpolation. The
// direction is reduced to unit length, so only its angle counts. Each corner gets a share t of the
// start colour, where 1 is the start and 0 the end, from how far it lies against the direction.
void LayerGradient::updateColor() {
    LayerColor::updateColor();
    float h = _alongVector.getLength();
    // A zero vector has no direction. The base call has already filled the corners with the flat
    // start colour, and that fill stays; it also avoids a division by zero.
    if (h == 0.0f) return;
    const float c = std::sqrt(2.0f);
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    // Stretches the direction until |x| + |y| equals the square root of 2, so the outermost
    // corners reach exactly 0 and 1. For (0, -1) the top corners get 1 and the bottom ones 0.
    // Without compression they get about 0.85 and 0.15, and neither pure colour appears. A
    // 45-degree direction already has that sum and is unchanged.
    if (_compressedInterpolation) {
        const float h2 = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (h2 * c);
    }
    // Each end's opacity is scaled by the displayed opacity: with a start opacity of 255 and a
    // displayed opacity of 51, the start alpha is 0.2.
    const float opacityf = _displayedOpacity / 255.0f;
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    _startOpacity * opacityf / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacityf / 255.0f);
    // The entries follow the strip order of the corners. A direction pointing right and up gives
    // the bottom-left corner the largest share of the start colour and the top-right one the
    // smallest.
    const float t[4] = {(c + u.x + u.y) / (2.0f * c), (c - u.x + u.y) / (2.0f * c), (c + u.x - u.y) / (2.0f * c),
                        (c - u.x - u.y) / (2.0f * c)};
    for (int i = 0; i < 4; ++i) {
        _squareColors[i].r = E.r + (S.r - E.r) * t[i];
        _squareColors[i].g = E.g + (S.g - E.g) * t[i];
        _squareColors[i].b = E.b + (S.b - E.b) * t[i];
        _squareColors[i].a = E.a + (S.a - E.a) * t[i];
    }
}

// The corner colours are computed ahead of drawing, so this setter and the four after it must call
// updateColor for the change to show.
void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}
void LayerGradient::setStartOpacity(GLubyte opacity) {
    _startOpacity = opacity;
    updateColor();
}
void LayerGradient::setEndOpacity(GLubyte opacity) {
    _endOpacity = opacity;
    updateColor();
}
void LayerGradient::setVector(const Vec2& alongVector) {
    _alongVector = alongVector;
    updateColor();
}
void LayerGradient::setCompressedInterpolation(bool compress) {
    _compressedInterpolation = compress;
    updateColor();
}

std::string LayerGradient::getDescription() const { return layerTagDescription("LayerGradient", _tag); }

// ---- LayerRadialGradient

LayerRadialGradient::LayerRadialGradient() { declareDrawnRect<LayerRadialGradient>(DrawnRect::CONTENT); }
LayerRadialGradient::~LayerRadialGradient() = default;

LayerRadialGradient* LayerRadialGradient::create() {
    auto* layer = new (std::nothrow) LayerRadialGradient();
    return layerAutoreleased(layer,
                             layer && layer->initWithColor(Color4B::BLACK, Color4B::BLACK, 0.0f, Vec2::ZERO, 0.0f));
}

LayerRadialGradient* LayerRadialGradient::create(const Color4B& startColor, const Color4B& endColor, float radius,
                                                 const Vec2& center, float expand) {
    auto* layer = new (std::nothrow) LayerRadialGradient();
    return layerAutoreleased(layer, layer && layer->initWithColor(startColor, endColor, radius, center, expand));
}

// Sets the size itself and does not go through Layer::init. The corners are zeroed before
// setContentSize, which fills in only the coordinates that depend on the size. Each colour is held
// twice, as bytes and as the floats sent to the shader, and the setters keep the pair in step.
bool LayerRadialGradient::initWithColor(const Color4B& startColor, const Color4B& endColor, float radius,
                                        const Vec2& center, float expand) {
    for (auto& v : _vertices) v = Vec2::ZERO;
    setContentSize(SceneHost::get()->getWinSize());
    _startColor = startColor;
    _startColorRend = toFloat(startColor);
    _endColor = endColor;
    _endColorRend = toFloat(endColor);
    _expand = expand;
    _radius = radius;
    _center = center;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_LAYER_RADIAL_GRADIENT));
    // The uniform locations are looked up once and belong to this program alone; onDraw reuses
    // them without asking again.
    GLProgram* program = getGLProgram();
    if (program) {
        _startColorLocation = program->getUniformLocation("u_startColor");
        _endColorLocation = program->getUniformLocation("u_endColor");
        _expandLocation = program->getUniformLocation("u_expand");
        _radiusLocation = program->getUniformLocation("u_radius");
        _centerLocation = program->getUniformLocation("u_center");
    }
    return true;
}

// Writes the same strip order as LayerColor::setContentSize.
void LayerRadialGradient::setContentSize(const Size& size) {
    _vertices[1].x = size.width;
    _vertices[2].y = size.height;
    _vertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

// Unlike LayerColor, the corners are left in the layer's own space, and the transform reaches the
// shader through the built-in uniforms in onDraw.
void LayerRadialGradient::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (flags & FLAGS_OUTSIDE_VIEW) return;
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

// The gradient is computed in the shader from the colours, centre, radius and expand value sent
// here, and the four vertices carry only a position. The uniforms are set after use() because GL
// applies them to the program in use.
void LayerRadialGradient::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith4f(_startColorLocation, _startColorRend.r, _startColorRend.g, _startColorRend.b,
                                      _startColorRend.a);
    program->setUniformLocationWith4f(_endColorLocation, _endColorRend.r, _endColorRend.g, _endColorRend.b,
                                      _endColorRend.a);
    program->setUniformLocationWith2f(_centerLocation, _center.x, _center.y);
    program->setUniformLocationWith1f(_radiusLocation, _radius);
    program->setUniformLocationWith1f(_expandLocation, _expand);
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Renderer* renderer = SceneHost::get()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

// No corner colours need rebuilding here, since onDraw sends the float copy each time it runs.
void LayerRadialGradient::setStartOpacity(GLubyte opacity) {
    _startColor.a = opacity;
    _startColorRend.a = opacity / 255.0f;
}
void LayerRadialGradient::setEndOpacity(GLubyte opacity) {
    _endColor.a = opacity;
    _endColorRend.a = opacity / 255.0f;
}
// A colour without alpha sets the opacity back to 255, so call setStartOpacity after this and not
// before. The end colour behaves the same way.
void LayerRadialGradient::setStartColor(const Color3B& color) {
    setStartColor(Color4B(color.r, color.g, color.b, 255));
}
void LayerRadialGradient::setStartColor(const Color4B& color) {
    _startColor = color;
    _startColorRend = toFloat(color);
}
void LayerRadialGradient::setEndColor(const Color3B& color) { setEndColor(Color4B(color.r, color.g, color.b, 255)); }
void LayerRadialGradient::setEndColor(const Color4B& color) {
    _endColor = color;
    _endColorRend = toFloat(color);
}

// ---- LayerMultiplex

LayerMultiplex::LayerMultiplex() { declareDrawnRect<LayerMultiplex>(DrawnRect::NOTHING); }

// Cleans up all the layers, shown or hidden, before releasing any, so no cleanup runs after
// another layer in the list has lost the list's reference. Slots emptied by switchToAndReleaseMe
// are null and are skipped.
LayerMultiplex::~LayerMultiplex() {
    for (Layer* layer : _layers) {
        if (layer) layer->cleanup();
    }
    for (Layer* layer : _layers) CC_SAFE_RELEASE(layer);
}

LayerMultiplex* LayerMultiplex::create() {
    auto* layer = new (std::nothrow) LayerMultiplex();
    return layerAutoreleased(layer, layer && layer->init());
}

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& arrayOfLayers) {
    auto* layer = new (std::nothrow) LayerMultiplex();
    return layerAutoreleased(layer, layer && layer->initWithArray(arrayOfLayers));
}

bool LayerMultiplex::init() {
    if (!Layer::init()) return false;
    _enabledLayer = 0;
    return true;
}

// The whole list is checked before anything is built, so one bad layer refuses it all and the
// factory returns null. Null entries are skipped by addLayer and later ones move down: from {A,
// null, B}, layer B ends up at index 1.
bool LayerMultiplex::initWithArray(const Vector<Layer*>& arrayOfLayers) {
    for (Layer* layer : arrayOfLayers) {
        if (layer && containsThis(layer)) {
            cairn::log("LayerMultiplex: refused a list holding a layer that contains the multiplex itself");
            return false;
        }
    }
    if (!Layer::init()) return false;
    _layers.reserve(static_cast<size_t>(arrayOfLayers.size()));
    for (Layer* layer : arrayOfLayers) addLayer(layer);
    _enabledLayer = 0;
    // An empty list leaves nothing to show; the multiplex starts blank.
    if (validIndex(0)) addChild(_layers.at(static_cast<size_t>(0)));
    return true;
}

// The test for negatives comes before the cast, which would turn -1 into a huge index. A slot
// emptied by switchToAndReleaseMe counts as invalid although it lies in range.
bool LayerMultiplex::validIndex(int n) const {
    return n >= 0 && n < static_cast<int>(_layers.size()) && _layers.at(static_cast<size_t>(n)) != nullptr;
}

// A layer that is the multiplex itself, or one of the nodes it sits in,
// would become its own descendant once shown: every walk of the tree
// (visit, cleanup, destruction) would then recurse without end.
bool LayerMultiplex::containsThis(const Layer* layer) const {
    // The walk starts at the multiplex itself and climbs to the root, so its cost is the depth in
    // the tree, not the size of the layer's subtree.
    for (const Node* node = this; node; node = node->getParent())
        if (node == layer) return true;
    return false;
}

// The reference taken here belongs to the list and is separate from the one the tree holds while
// the layer is shown. Adding does not change what is showing.
void LayerMultiplex::addLayer(Layer* layer) {
    if (!layer) return;
    if (containsThis(layer)) {
        cairn::log("LayerMultiplex: refused a layer that contains the multiplex itself");
        return;
    }
    layer->retain();
    _layers.push_back(layer);
}

void LayerMultiplex::switchTo(int n) { switchTo(n, true); }

void LayerMultiplex::switchTo(int n, bool cleanup) {
    // A bad index (out of range or a slot emptied by switchToAndReleaseMe)
    // keeps the layer that is showing.
    if (!validIndex(n)) {
        cairn::log("LayerMultiplex: no layer at index %d", n);
        return;
    }
    // Checked again although addLayer did so, because the multiplex may since have been moved
    // under that layer. Both checks come before the removal, so a refused switch changes nothing.
    if (containsThis(_layers.at(static_cast<size_t>(n)))) {
        cairn::log("LayerMultiplex: layer %d now contains the multiplex; not shown", n);
        return;
    }
    // Only the tree's hold on the old layer ends here; its slot stays filled, so it can be shown
    // again later. The cleanup argument goes straight to removeChild.
    if (validIndex(_enabledLayer)) removeChild(_layers.at(static_cast<size_t>(_enabledLayer)), cleanup);
    _enabledLayer = n;
    addChild(_layers.at(static_cast<size_t>(n)));
}

// Like switchTo with cleanup, but the layer being left is also given up for good.
void LayerMultiplex::switchToAndReleaseMe(int n) {
    if (!validIndex(n)) {
        cairn::log("LayerMultiplex: no layer at index %d", n);
        return;
    }
    if (containsThis(_layers.at(static_cast<size_t>(n)))) {
        cairn::log("LayerMultiplex: layer %d now contains the multiplex; not shown", n);
        return;
    }
    if (validIndex(_enabledLayer)) {
        // The slot is a reference into the list, so clearing it changes the list itself. It is set
        // to null and not erased, to keep the other indices steady: leaving layer 0 of {A, B, C}
        // for layer 2 gives {null, B, C}, and switchTo(0) is refused from then on.
        Layer*& slot = _layers[static_cast<size_t>(_enabledLayer)];
        // Removal comes before the release, so the list's reference keeps the layer alive while
        // the tree detaches it.
        removeChild(slot, true);
        slot->release();
        slot = nullptr;
    }
    _enabledLayer = n;
    addChild(_layers.at(static_cast<size_t>(n)));
}

// The count is the number of slots, including emptied ones.
std::string LayerMultiplex::getDescription() const {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "<LayerMultiplex | Tag = %d, Layers = %d", _tag,
                  static_cast<int>(_layers.size()));
    return buffer;
}

}  // namespace cairn
