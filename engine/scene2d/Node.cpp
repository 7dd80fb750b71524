#include "scene2d/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "actions/ActionManager.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/ScriptSupport.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"

namespace cairn {

namespace {
constexpr float kNodeDegToRad = 0.017453292f;
constexpr float kNodeRadToDeg = 57.29578f;

bool nodeSortLess(const Node* a, const Node* b) {
    return a->getLocalZOrderAndArrival() < b->getLocalZOrderAndArrival();
}
}  // namespace

std::uint32_t Node::s_globalOrderOfArrival = 0;
int Node::s_attachedNodeCount = 0;

Node::Node() {
    _director = Director::getInstance();
    _scheduler = _director->getScheduler();
    CC_SAFE_RETAIN(_scheduler);
    _actionManager = _director->getActionManager();
    CC_SAFE_RETAIN(_actionManager);
    _eventDispatcher = _director->getEventDispatcher();
    CC_SAFE_RETAIN(_eventDispatcher);
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
    _transform = _inverse = Mat4::IDENTITY;
}

Node::~Node() {
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptHandler(_updateScriptHandler);
    }
    for (Node* child : _children) child->_parent = nullptr;
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    CC_SAFE_RELEASE(_actionManager);
    CC_SAFE_RELEASE(_scheduler);
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
        _eventDispatcher->release();
    }
    delete[] _additionalTransform;
}

Node* Node::create() {
    Node* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init() { return true; }

int Node::getAttachedNodeCount() { return s_attachedNodeCount; }

std::string Node::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Node | Tag = %d", _tag);
    return buf;
}

// ------------------------------------------------------------- z-order

void Node::_setLocalZOrder(int z) {
    const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) << 32;
    const std::uint64_t low = static_cast<std::uint64_t>(_localZOrderAndArrival) & 0xffffffffu;
    _localZOrderAndArrival = static_cast<std::int64_t>(high | low);
}

void Node::setLocalZOrder(int z) {
    if (getLocalZOrder() == z) return;
    _setLocalZOrder(z);
    if (_parent) _parent->reorderChild(this, z);
    if (_eventDispatcher) _eventDispatcher->markNodeDirty(this);
}

void Node::updateOrderOfArrival() {
    ++s_globalOrderOfArrival;
    const std::uint64_t high = static_cast<std::uint64_t>(_localZOrderAndArrival) & ~std::uint64_t{0xffffffffu};
    _localZOrderAndArrival = static_cast<std::int64_t>(high | s_globalOrderOfArrival);
}

void Node::setGlobalZOrder(float globalZOrder) {
    if (_globalZOrder == globalZOrder) return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher) _eventDispatcher->markNodeDirty(this);
}

// ------------------------------------------------------------ geometry

void Node::markTransformDirty() {
    _transformUpdated = true;
    _transformDirty = true;
    _inverseDirty = true;
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y) return;
    _position.x = x;
    _position.y = y;
    markTransformDirty();
}

void Node::setPositionZ(float positionZ) {
    if (_positionZ == positionZ) return;
    markTransformDirty();
    _positionZ = positionZ;
}

void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) return;
    markTransformDirty();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    updateRotationQuat();
}

void Node::updateRotationQuat() {
    const float halfRadx = _rotationX * kNodeDegToRad * 0.5f;
    const float halfRady = _rotationY * kNodeDegToRad * 0.5f;
    const float halfRadz = _rotationZ_X == _rotationZ_Y ? -(_rotationZ_X * kNodeDegToRad * 0.5f) : 0.0f;
    const float coshalfRadx = std::cos(halfRadx), sinhalfRadx = std::sin(halfRadx);
    const float coshalfRady = std::cos(halfRady), sinhalfRady = std::sin(halfRady);
    const float coshalfRadz = std::cos(halfRadz), sinhalfRadz = std::sin(halfRadz);
    _rotationQuat.x = sinhalfRadx * coshalfRady * coshalfRadz - coshalfRadx * sinhalfRady * sinhalfRadz;
    _rotationQuat.y = coshalfRadx * sinhalfRady * coshalfRadz + sinhalfRadx * coshalfRady * sinhalfRadz;
    _rotationQuat.z = coshalfRadx * coshalfRady * sinhalfRadz - sinhalfRadx * sinhalfRady * coshalfRadz;
    _rotationQuat.w = coshalfRadx * coshalfRady * coshalfRadz + sinhalfRadx * sinhalfRady * sinhalfRadz;
}

void Node::setRotationQuat(const Quaternion& quat) {
    _rotationQuat = quat;
    const float x = quat.x, y = quat.y, z = quat.z, w = quat.w;
    _rotationX = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * kNodeRadToDeg;
    const float sy = std::min(1.0f, std::max(-1.0f, 2.0f * (w * y - z * x)));
    _rotationY = std::asin(sy) * kNodeRadToDeg;
    _rotationZ_X = -std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * kNodeRadToDeg;
    _rotationZ_Y = _rotationZ_X;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& point) {
    if (point.equals(_anchorPoint)) return;
    _anchorPoint = point;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size.equals(_contentSize)) return;
    _contentSize = size;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
    _contentSizeDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    if (_visible) markTransformDirty();
}

const Mat4& Node::getNodeToParentTransform() const {
    const bool wasDirty = _transformDirty;
    if (_transformDirty) {
        float x = _position.x, y = _position.y, z = _positionZ;
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        Mat4 rotation;
        Mat4::createRotation(_rotationQuat, &rotation);
        if (_rotationZ_X != _rotationZ_Y) {
            // Rotation skew: each axis turns by its own angle.
            const float radiansX = -_rotationZ_X * kNodeDegToRad;
            const float radiansY = -_rotationZ_Y * kNodeDegToRad;
            const float cx = std::cos(radiansX), sx = std::sin(radiansX);
            const float cy = std::cos(radiansY), sy = std::sin(radiansY);
            for (int c = 0; c < 3; ++c) {
                const float m0 = rotation.m[c * 4], m1 = rotation.m[c * 4 + 1];
                rotation.m[c * 4] = cy * m0 - sx * m1;
                rotation.m[c * 4 + 1] = sy * m0 + cx * m1;
            }
        }
        Mat4 translation;
        Mat4::createTranslation(x, y, z, &translation);
        _transform = translation * rotation;
        if (_scaleX != 1.0f) {
            _transform.m[0] *= _scaleX;
            _transform.m[1] *= _scaleX;
            _transform.m[2] *= _scaleX;
        }
        if (_scaleY != 1.0f) {
            _transform.m[4] *= _scaleY;
            _transform.m[5] *= _scaleY;
            _transform.m[6] *= _scaleY;
        }
        if (_scaleZ != 1.0f) {
            _transform.m[8] *= _scaleZ;
            _transform.m[9] *= _scaleZ;
            _transform.m[10] *= _scaleZ;
        }
        if (_skewX != 0.0f || _skewY != 0.0f) {
            Mat4 skew(1, std::tan(_skewX * kNodeDegToRad), 0, 0, std::tan(_skewY * kNodeDegToRad), 1, 0, 0, 0, 0, 1, 0,
                      0, 0, 0, 1);
            _transform = _transform * skew;
        }
        if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
            const float px = -_anchorPointInPoints.x, py = -_anchorPointInPoints.y;
            _transform.m[12] += _transform.m[0] * px + _transform.m[4] * py;
            _transform.m[13] += _transform.m[1] * px + _transform.m[5] * py;
            _transform.m[14] += _transform.m[2] * px + _transform.m[6] * py;
        }
    }
    if (_additionalTransform) {
        if (wasDirty) _additionalTransform[1] = _transform;
        if (_transformUpdated) _transform = _additionalTransform[1] * _additionalTransform[0];
    }
    _transformDirty = false;
    _additionalTransformDirty = false;
    return _transform;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
    Mat4 t(getNodeToParentTransform());
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent()) t = p->getNodeToParentTransform() * t;
    return t;
}

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    if (_additionalTransform) _additionalTransform[1] = transform;
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform == nullptr) {
        if (_additionalTransform) {
            _transform = _additionalTransform[1];
            delete[] _additionalTransform;
            _additionalTransform = nullptr;
        }
    } else {
        if (!_additionalTransform) {
            _additionalTransform = new Mat4[2];
            _additionalTransform[1] = _transform;
        }
        _additionalTransform[0] = *additionalTransform;
    }
    _transformUpdated = _additionalTransformDirty = _inverseDirty = true;
}

void Node::setAdditionalTransform(const Mat4& additionalTransform) { setAdditionalTransform(&additionalTransform); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec4 p(nodePoint.x, nodePoint.y, 0, 1);
    Vec4 r = getNodeToWorldTransform() * p;
    return Vec2(r.x, r.y);
}

// ------------------------------------------------------------ children

void Node::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->_name); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->_name); }

void Node::addChild(Node* child, int localZOrder, int tag) { addChildHelper(child, localZOrder, tag, "", true); }

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (_children.empty()) childrenAlloc();
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->updateOrderOfArrival();
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child && child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : _children)
        if (child->_hashOfName == hash && child->_name == name) return child;
    return nullptr;
}

void Node::setName(const std::string& name) {
    _name = name;
    _hashOfName = std::hash<std::string>()(name);
}

void Node::setParent(Node* parent) {
    _parent = parent;
    markTransformDirty();
}

Scene* Node::getScene() const {
    if (!_parent) return nullptr;
    const Node* root = _parent;
    while (root->_parent) root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) return;
    ssize_t index = _children.getIndex(child);
    if (index != -1) detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup) {
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    _children.erase(index);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (Node* child : _children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    _children.clear();
}

void Node::reorderChild(Node* child, int localZOrder) {
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), nodeSortLess);
    _reorderChildDirty = false;
    if (_eventDispatcher) _eventDispatcher->markNodeDirty(this);
}

// ------------------------------------------------------- running state

void Node::onEnter() {
    if (!_running) ++s_attachedNodeCount;
    if (_onEnterCallback) _onEnterCallback();
    _isTransitionFinished = false;
    // By index: a child may add siblings while it runs.
    for (ssize_t i = 0; i < _children.size(); ++i) _children.at(i)->onEnter();
    resume();
    _running = true;
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
    if (_onEnterTransitionDidFinishCallback) _onEnterTransitionDidFinishCallback();
    _isTransitionFinished = true;
    for (ssize_t i = 0; i < _children.size(); ++i) _children.at(i)->onEnterTransitionDidFinish();
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
    if (_onExitTransitionDidStartCallback) _onExitTransitionDidStartCallback();
    for (ssize_t i = 0; i < _children.size(); ++i) _children.at(i)->onExitTransitionDidStart();
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnExitTransitionDidStart);
}

void Node::onExit() {
    if (_running) --s_attachedNodeCount;
    if (_onExitCallback) _onExitCallback();
    pause();
    _running = false;
    for (ssize_t i = 0; i < _children.size(); ++i) _children.at(i)->onExit();
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnExit);
}

void Node::cleanup() {
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnCleanup);
    stopAllActions();
    unscheduleAllCallbacks();
    for (ssize_t i = 0; i < _children.size(); ++i) _children.at(i)->cleanup();
}

// ------------------------------------------------------------- drawing

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::draw() { draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

void Node::visit() {
    visit(_director->getRenderer(), _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW),
          FLAGS_TRANSFORM_DIRTY);
}

bool Node::isVisitableByVisitingCamera() const {
    Camera* camera = Camera::getVisitingCamera();
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisitableByVisitingCamera()) return parentFlags;
    uint32_t flags = parentFlags;
    flags |= (_transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0);
    flags |= (_contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0);
    if (flags & FLAGS_DIRTY_MASK) _modelViewTransform = parentTransform * getNodeToParentTransform();
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        ssize_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child && child->getLocalZOrder() < 0)
                child->visit(renderer, _modelViewTransform, flags);
            else
                break;
        }
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : _children) child->setCameraMask(mask, applyChildren);
}

// ------------------------------------------------------------ services

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) return;
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this, false);
    CC_SAFE_RETAIN(dispatcher);
    CC_SAFE_RELEASE(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager) return;
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    CC_SAFE_RETAIN(actionManager);
    CC_SAFE_RELEASE(_actionManager);
    _actionManager = actionManager;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) return;
    unscheduleAllCallbacks();
    CC_SAFE_RETAIN(scheduler);
    CC_SAFE_RELEASE(_scheduler);
    _scheduler = scheduler;
}

void Node::stopAllActions() {
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) { _scheduler->scheduleUpdate(this, priority, !_running); }

void Node::scheduleUpdateWithPriorityLua(int handler, int priority) {
    unscheduleUpdate();
    _updateScriptHandler = handler;
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    _scheduler->unscheduleUpdate(this);
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptHandler(_updateScriptHandler);
        _updateScriptHandler = 0;
    }
}

void Node::update(float dt) {
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            SchedulerScriptData data(_updateScriptHandler, dt);
            ScriptEvent event(kScheduleEvent, &data);
            engine->sendEvent(&event);
        }
    }
}

void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f, CC_REPEAT_FOREVER, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, CC_REPEAT_FOREVER, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    if (!selector) return;
    _scheduler->unschedule(selector, this);
}

bool Node::isScheduled(const std::string& key) const { return _scheduler->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() {
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    if (_actionManager) _actionManager->resumeTarget(this);
    if (_eventDispatcher) _eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    if (_actionManager) _actionManager->pauseTarget(this);
    if (_eventDispatcher) _eventDispatcher->pauseEventListenersForTarget(this, false);
}

}  // namespace cairn
