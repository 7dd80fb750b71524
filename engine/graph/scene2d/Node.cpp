#include "scene2d/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/RefPtr.h"
#include "core/ScriptSupport.h"
#include "core/Touch.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "scene2d/Action.h"
#include "scene2d/ActionManager.h"
#include "scene2d/Camera.h"
#include "scene2d/ChildCull.h"
#include "scene2d/Component.h"
#include "scene2d/ComponentContainer.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/MatrixColumns.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace node_cpp {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// How far ahead of the visit a sibling is fetched, and how much of it: a
// sprite's visit and draw read most of its object, and past the caches'
// size every sibling comes from memory. A prefetch never faults, so the
// span may run past a smaller node.
constexpr ssize_t kVisitPrefetchAhead = 3;
constexpr size_t kVisitPrefetchBytes = 768;

[[gnu::always_inline]] static inline void prefetchNode(const Node* node) {
    const char* p = reinterpret_cast<const char*>(node);
    for (size_t offset = 0; offset < kVisitPrefetchBytes; offset += 64) __builtin_prefetch(p + offset, 1);
}

// Which children a visit visits: every one, or those a node that keeps its
// children's rectangles picks (ChildCull::Pass).
struct VisitEvery {
    static ssize_t next(ssize_t i) { return i; }
    static void before(Node*, ssize_t) {}
    static void after(ssize_t) {}
    static void fetchAhead(const Vector<Node*>& children, ssize_t i) {
        if (i + kVisitPrefetchAhead < children.size()) prefetchNode(children.at(i + kVisitPrefetchAhead));
    }
};

struct VisitPicked {
    ChildCull::Pass& pass;
    ssize_t next(ssize_t i) { return pass.next(i); }
    void before(Node* child, ssize_t i) { pass.before(child, i); }
    void after(ssize_t i) { pass.after(i); }
    // The pass fetches what its picks read.
    static void fetchAhead(const Vector<Node*>&, ssize_t) {}
};

// The one order children are visited in: those below local z-order 0, the
// second list's below zero, the node's own draw, the second list's others,
// then the first list's others. Sizes and children are read anew each step:
// a child's visit may change the lists.
template <class Pick>
[[gnu::always_inline]] static inline void visitAroundSelf(Node* self, const Vector<Node*>& children,
                                                          const Vector<Node*>* inner, Renderer* renderer,
                                                          const Mat4& transform, uint32_t flags, bool visibleByCamera,
                                                          Pick pick) {
    ssize_t i = pick.next(0);
    for (; i < children.size(); i = pick.next(i + 1)) {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        pick.before(child, i);
        child->visit(renderer, transform, flags);
        pick.after(i);
    }
    ssize_t j = 0;
    if (inner) {
        for (; j < inner->size(); ++j) {
            Node* child = inner->at(j);
            if (!child || child->getLocalZOrder() >= 0) break;
            child->visit(renderer, transform, flags);
        }
    }
    if (visibleByCamera) self->drawInView(renderer, transform, flags);
    if (inner)
        for (; j < inner->size(); ++j)
            if (Node* child = inner->at(j)) child->visit(renderer, transform, flags);
    for (i = pick.next(i); i < children.size(); i = pick.next(i + 1)) {
        pick.fetchAhead(children, i);
        Node* child = children.at(i);
        if (!child) continue;
        pick.before(child, i);
        child->visit(renderer, transform, flags);
        pick.after(i);
    }
}

using matrix_columns::Column;
using matrix_columns::column;
using matrix_columns::ColumnMask;

// parent x local into out. A local transform of the
// plain 2D kind (no depth, no turn out of the plane: its third row and
// column are those of the identity) needs 24 products instead of 64. The
// terms it skips are products with 0 or 1, so the sums are the full
// product's except where a skipped term is not an exact zero that leaves
// the sum as it is: where the parent has an infinite or NaN entry (0
// times it is NaN) or a sum comes out -0 (adding +0 makes it +0), the
// plain 2D result stands, not the full product's NaN or +0.
inline void multiplyByLocal(const Mat4& parent, const Mat4& local, Mat4* out) {
    const float* l = local.m;
    // Lane by lane the same tests as l[2] != 0 and so on (NaN counts as
    // off), four at a time.
    const Column zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const ColumnMask lower = {0, 0, -1, -1};
    const ColumnMask off = (((column(l) != zero) | (column(l + 4) != zero)) & lower) |
                           (column(l + 8) != Column{0.0f, 0.0f, 1.0f, 0.0f}) |
                           ((column(l + 12) != Column{0.0f, 0.0f, 0.0f, 1.0f}) & lower);
    if (matrix_columns::anyLane(off)) {
        Mat4::multiply(parent, local, out);
        return;
    }
    const Column p0 = column(parent.m), p1 = column(parent.m + 4), p2 = column(parent.m + 8),
                 p3 = column(parent.m + 12);
    const float l0 = l[0], l1 = l[1], l4 = l[4], l5 = l[5], l12 = l[12], l13 = l[13];
    const Column o0 = p0 * l0 + p1 * l1;
    const Column o1 = p0 * l4 + p1 * l5;
    const Column o3 = p0 * l12 + p1 * l13 + p3;
    std::memcpy(out->m, &o0, sizeof o0);
    std::memcpy(out->m + 4, &o1, sizeof o1);
    std::memcpy(out->m + 8, &p2, sizeof p2);
    std::memcpy(out->m + 12, &o3, sizeof o3);
}

}  // namespace node_cpp

std::uint32_t Node::s_globalOrderOfArrival = 0;
int Node::s_attachedNodeCount = 0;

// A plain pointer, so that a node dying at exit finds the list intact.
Node::Services* Node::s_servicesInUse = nullptr;

void Node::leaveServices(Services* left) {
    if (!left || --left->users > 0) return;
    Services** link = &s_servicesInUse;
    while (*link != left) link = &(*link)->next;
    *link = left->next;
    delete left;
}

void Node::useServices(Director* director, Scheduler* scheduler, ActionManager* actionManager,
                       EventDispatcher* eventDispatcher) {
    Services* found = s_servicesInUse;
    while (found && !(found->director == director && found->scheduler == scheduler &&
                      found->actionManager == actionManager && found->eventDispatcher == eventDispatcher))
        found = found->next;
    if (!found) {
        found = new Services{director, scheduler, actionManager, eventDispatcher, 0, s_servicesInUse};
        s_servicesInUse = found;
    }
    ++found->users;
    Services* left = _services;
    _services = found;
    leaveServices(left);
}

Node::Node()
    : _cascadeColorEnabled(false),
      _cascadeOpacityEnabled(false),
      _isCsb(false),
      _named(false),
      _parentIsLoose(false),
      _cachesChildBounds(false),
      _isTransitionFinished(false),
      _drawnKindChecked(false) {
    SceneHost* host = SceneHost::get();
    useServices(host->getDirector(), host->getScheduler(), host->getActionManager(), host->getEventDispatcher());
    CC_SAFE_RETAIN(scheduler());
    CC_SAFE_RETAIN(actionManager());
    CC_SAFE_RETAIN(eventDispatcher());
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
    _transform = Mat4::IDENTITY;
    declareDrawnRect<Node>(DrawnRect::NOTHING);
}

Node::~Node() {
    if (_extras && _extras->updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptHandler(_extras->updateScriptHandler);
    }
    if (_extras) CC_SAFE_RELEASE_NULL(_extras->userObject);
    if (_glProgramState) {
        // A shared state outlives its node; it must not keep pointing here.
        if (_glProgramState->getNodeBinding() == this) _glProgramState->setNodeBinding(nullptr);
        _glProgramState->release();
        _glProgramState = nullptr;
    }
    if (_extras) CC_SAFE_RELEASE_NULL(_extras->rememberedProgram);
    // The children vector releases them last; they must not point back here.
    for (Node* child : _children)
        if (child->_parent == this) child->_parent = nullptr;
    if (_extras) {
        for (Node* loose : _extras->looseChildren) {
            loose->_parent = nullptr;
            loose->_parentIsLoose = false;
        }
        _extras->looseChildren.clear();
    }
    if (_parentIsLoose && _parent) _parent->forgetLooseChild(this);
    removeAllComponents();
    if (_extras) {
        delete _extras->componentContainer;
        _extras->componentContainer = nullptr;
    }
    if (ActionManager* actions = actionManager()) actions->removeAllActionsFromTarget(this);
    if (_aimedBy) Action::forgetNode(this);
    if (Scheduler* timers = scheduler()) timers->unscheduleAllForTarget(this);
    if (ActionManager* actions = actionManager()) actions->release();
    if (Scheduler* timers = scheduler()) timers->release();
    if (EventDispatcher* dispatcher = eventDispatcher()) {
        dispatcher->removeEventListenersForTarget(this, false);
        dispatcher->release();
    }
    if (_extras) {
        for (EventDispatcher* other : _extras->otherDispatchers)
            if (other) other->removeEventListenersForTarget(this, false);
        delete[] _extras->additionalTransform;
        delete _extras->inverse;
    }
    if (_extras) {
        delete _extras->callbacks;
        delete _extras->childCull;
    }
    delete _extras;
    leaveServices(_services);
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
    // A parent that only lends its space has no list to reorder.
    if (Node* holder = getHolder()) holder->reorderChild(this, z);
    if (eventDispatcher()) eventDispatcher()->markNodeDirty(this);
}

void Node::updateOrderOfArrival() {
    ++s_globalOrderOfArrival;
    const std::uint64_t high = static_cast<std::uint64_t>(_localZOrderAndArrival) & ~std::uint64_t{0xffffffffu};
    _localZOrderAndArrival = static_cast<std::int64_t>(high | s_globalOrderOfArrival);
}

void Node::setGlobalZOrder(float globalZOrder) {
    if (_globalZOrder == globalZOrder) return;
    _globalZOrder = globalZOrder;
    if (eventDispatcher()) eventDispatcher()->markNodeDirty(this);
}

// ------------------------------------------------------------ geometry

void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX) return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY) return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ) return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y) return;
    _position.x = x;
    _position.y = y;
    markTransformDirty();
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

void Node::setPositionNormalized(const Vec2& position) {
    if ((_extras ? _extras->normalizedPosition : Vec2::ZERO).equals(position)) return;
    extras().normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setPositionZ(float positionZ) {
    if (this->positionZ() == positionZ) return;
    markTransformDirty();
    extras().positionZ = positionZ;
}

void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setSkewX(float skewX) {
    if (this->skewX() == skewX) return;
    extras().skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY) {
    if (this->skewY() == skewY) return;
    extras().skewY = skewY;
    markTransformDirty();
}

void Node::setRotation(float rotation) {
    if (_rotationZ_X == rotation) return;
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX) return;
    _rotationZ_X = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY) return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
    const float rotationX = _extras ? _extras->rotationX : 0.0f;
    const float rotationY = _extras ? _extras->rotationY : 0.0f;
    if (rotationX == rotation.x && rotationY == rotation.y && _rotationZ_X == rotation.z) return;
    markTransformDirty();
    if (rotation.x != 0.0f || rotation.y != 0.0f || _extras) {
        extras().rotationX = rotation.x;
        extras().rotationY = rotation.y;
    }
    _rotationZ_X = _rotationZ_Y = rotation.z;
    updateRotationQuat();
}

Quaternion Node::rotationQuat() const {
    if (_extras && _extras->quatGiven) return _extras->givenQuat;
    Quaternion quat;
    const float halfRadx = _extras ? _extras->rotationX * node_cpp::kDegToRad * 0.5f : 0.0f;
    const float halfRady = _extras ? _extras->rotationY * node_cpp::kDegToRad * 0.5f : 0.0f;
    const float halfRadz = _rotationZ_X == _rotationZ_Y ? -(_rotationZ_X * node_cpp::kDegToRad * 0.5f) : 0.0f;
    const float coshalfRadx = std::cos(halfRadx), sinhalfRadx = std::sin(halfRadx);
    const float coshalfRady = std::cos(halfRady), sinhalfRady = std::sin(halfRady);
    const float coshalfRadz = std::cos(halfRadz), sinhalfRadz = std::sin(halfRadz);
    quat.x = sinhalfRadx * coshalfRady * coshalfRadz - coshalfRadx * sinhalfRady * sinhalfRadz;
    quat.y = coshalfRadx * sinhalfRady * coshalfRadz + sinhalfRadx * coshalfRady * sinhalfRadz;
    quat.z = coshalfRadx * coshalfRady * sinhalfRadz - sinhalfRadx * sinhalfRady * coshalfRadz;
    quat.w = coshalfRadx * coshalfRady * coshalfRadz + sinhalfRadx * sinhalfRady * sinhalfRadz;
    return quat;
}

void Node::setRotationQuat(const Quaternion& quat) {
    const float x = quat.x, y = quat.y, z = quat.z, w = quat.w;
    const float rotationX = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * node_cpp::kRadToDeg;
    const float sy = std::min(1.0f, std::max(-1.0f, 2.0f * (w * y - z * x)));
    const float rotationY = std::asin(sy) * node_cpp::kRadToDeg;
    if (rotationX != 0.0f || rotationY != 0.0f || _extras) {
        extras().rotationX = rotationX;
        extras().rotationY = rotationY;
    }
    _rotationZ_X = -std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * node_cpp::kRadToDeg;
    _rotationZ_Y = _rotationZ_X;
    // The identity needs no record: the angles read back from it make it.
    if (quat.x != 0.0f || quat.y != 0.0f || quat.z != 0.0f || quat.w != 1.0f || _extras) {
        extras().givenQuat = quat;
        extras().quatGiven = true;
    }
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
    if (_visible)
        markTransformDirty();
    else
        noteDrawnBoundsChange();
}

Rect Node::getBoundingBox() const {
    const Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// ---------------------------------------------------------- transforms

void Node::buildTransformWithTurns(const Quaternion& quat) const {
    float x = _position.x, y = _position.y, z = positionZ();
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    if (quat.x == 0.0f && quat.y == 0.0f && quat.z == 0.0f && quat.w == 1.0f)
        _transform = Mat4::IDENTITY;  // what the rotation of the identity quaternion gives, without the products
    else
        Mat4::createRotation(quat, &_transform);
    if (_rotationZ_X != _rotationZ_Y) {
        // Rotation skew: each axis turns by its own angle.
        const float radiansX = -_rotationZ_X * node_cpp::kDegToRad;
        const float radiansY = -_rotationZ_Y * node_cpp::kDegToRad;
        const float cx = std::cos(radiansX), sx = std::sin(radiansX);
        const float cy = std::cos(radiansY), sy = std::sin(radiansY);
        float* m = _transform.m;
        for (int c = 0; c < 3; ++c) {
            const float m0 = m[c * 4], m1 = m[c * 4 + 1];
            m[c * 4] = cy * m0 - sx * m1;
            m[c * 4 + 1] = sy * m0 + cx * m1;
        }
    }
    // Translation × rotation: the rotation has no translation and a
    // bottom row of (0, 0, 0, 1), so the product only fills the last
    // column.
    _transform.m[12] = x;
    _transform.m[13] = y;
    _transform.m[14] = z;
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
    if (_extras && (_extras->skewX != 0.0f || _extras->skewY != 0.0f)) {
        const Mat4 skew(1, std::tan(_extras->skewX * node_cpp::kDegToRad), 0, 0,
                        std::tan(_extras->skewY * node_cpp::kDegToRad), 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        _transform = _transform * skew;
    }
    if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
        const float px = -_anchorPointInPoints.x, py = -_anchorPointInPoints.y;
        _transform.m[12] += _transform.m[0] * px + _transform.m[4] * py;
        _transform.m[13] += _transform.m[1] * px + _transform.m[5] * py;
        _transform.m[14] += _transform.m[2] * px + _transform.m[6] * py;
    }
}

[[gnu::always_inline]] inline void Node::buildTransformWithoutTurns() const {
    float x = _position.x, y = _position.y;
    const float z = positionZ();
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    // The identity scaled: what the turning build gives when there is no
    // turn. An entry off the diagonal is 0 times the scale (-0 for a
    // negative scale, NaN for an infinite one), as the in-place scaling
    // leaves it; a scale of 1 leaves it +0 either way.
    const float sx = _scaleX, sy = _scaleY, sz = _scaleZ;
    const float zx = 0.0f * sx, zy = 0.0f * sy, zz = 0.0f * sz;
    float tx = x, ty = y, tz = z;
    if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
        const float px = -_anchorPointInPoints.x, py = -_anchorPointInPoints.y;
        tx += sx * px + zy * py;
        ty += zx * px + sy * py;
        tz += zx * px + zy * py;
    }
    float* m = _transform.m;
    m[0] = sx, m[1] = zx, m[2] = zx, m[3] = 0.0f;
    m[4] = zy, m[5] = sy, m[6] = zy, m[7] = 0.0f;
    m[8] = zz, m[9] = zz, m[10] = sz, m[11] = 0.0f;
    m[12] = tx, m[13] = ty, m[14] = tz, m[15] = 1.0f;
}

void Node::applyAdditionalTransform(Mat4* additional, bool rebuilt) const {
    if (rebuilt) additional[1] = _transform;
    if (_transformUpdated) _transform = additional[1] * additional[0];
}

const Mat4& Node::getNodeToParentTransform() const {
    const bool wasDirty = _transformDirty;
    if (_transformDirty) {
        // Most nodes neither turn nor skew: the matrix is then the scale,
        // the position and the anchor's offset, written once. Angles of
        // zero make the identity quaternion (of zeros of either sign); any
        // other is made and its four tests run at once, lane by lane as ==
        // (NaN turns).
        using matrix_columns::Column;
        const bool mayTurn =
            _rotationZ_X != 0.0f ||
            (_extras && (_extras->quatGiven || _extras->rotationX != 0.0f || _extras->rotationY != 0.0f));
        Quaternion rotation;
        bool turns = _rotationZ_X != _rotationZ_Y || (_extras && (_extras->skewX != 0.0f || _extras->skewY != 0.0f));
        if (mayTurn) {
            rotation = rotationQuat();
            Column quat;
            static_assert(sizeof(Quaternion) == sizeof quat, "a quaternion is four floats");
            std::memcpy(&quat, &rotation, sizeof quat);
            turns = turns || matrix_columns::anyLane(quat != Column{0.0f, 0.0f, 0.0f, 1.0f});
        }
        if (turns)
            buildTransformWithTurns(rotation);
        else
            buildTransformWithoutTurns();
    }
    if (Mat4* additional = additionalTransform()) applyAdditionalTransform(additional, wasDirty);
    _transformDirty = false;
    _additionalTransformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    AffineTransform t;
    mat4ToAffine(getNodeToParentTransform(), &t);
    return t;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
    Mat4 t(getNodeToParentTransform());
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent()) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
    AffineTransform t(getNodeToParentAffineTransform());
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent())
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    noteDrawnBoundsChange();
    if (Mat4* additional = additionalTransform()) additional[1] = transform;
}

const Mat4& Node::getParentToNodeTransform() const {
    Mat4*& stored = const_cast<Node*>(this)->extras().inverse;
    if (_inverseDirty || !stored) {
        const Mat4 inverse = getNodeToParentTransform().getInversed();
        if (!stored)
            stored = new Mat4(inverse);
        else
            *stored = inverse;
        _inverseDirty = false;
    }
    return *stored;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    AffineTransform t;
    mat4ToAffine(getParentToNodeTransform(), &t);
    return t;
}

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

AffineTransform Node::getNodeToWorldAffineTransform() const { return getNodeToParentAffineTransform(nullptr); }

Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform == nullptr) {
        if (Mat4* additional = this->additionalTransform()) {
            _transform = additional[1];
            delete[] additional;
            _extras->additionalTransform = nullptr;
        }
    } else {
        Mat4*& additional = extras().additionalTransform;
        if (!additional) {
            additional = new Mat4[2];
            additional[1] = _transform;
        }
        additional[0] = *additionalTransform;
    }
    _transformUpdated = _additionalTransformDirty = _inverseDirty = true;
    noteDrawnBoundsChange();
}

void Node::setAdditionalTransform(const Mat4& additionalTransform) { setAdditionalTransform(&additionalTransform); }

void Node::setAdditionalTransform(const AffineTransform& additionalTransform) {
    Mat4 m;
    affineToMat4(additionalTransform, &m);
    setAdditionalTransform(&m);
}

void Node::updateTransform() {
    for (Node* child : _children) child->updateTransform();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return PointApplyTransform(worldPoint, getWorldToNodeTransform());
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return PointApplyTransform(nodePoint, getNodeToWorldTransform());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    if (!touch) {
        log("Node::convertTouchToNodeSpace: the touch is null");
        return Vec2::ZERO;
    }
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    if (!touch) {
        log("Node::convertTouchToNodeSpaceAR: the touch is null");
        return Vec2::ZERO;
    }
    return convertToNodeSpace(touch->getLocation()) - _anchorPointInPoints;
}

// ------------------------------------------------------------ children

void Node::addChild(Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0, child ? child->Node::getName() : std::string());
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->Node::getName() : std::string());
}

void Node::addChild(Node* child, int localZOrder, int tag) { addChildHelper(child, localZOrder, tag, "", true); }

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

bool Node::hasInAncestry(const Node* node) const {
    for (const Node* n = this; n != nullptr; n = n->_parent)
        if (n == node) return true;
    return false;
}

bool Node::reachesBelow(const Node* root, const Node* node, int* height) {
    // The walk follows what each node holds, and what is linked to it
    // unheld, not the parent links up: those of a subtree being counted are
    // not walked down. Iterative, so a deep tree costs no stack.
    *height = 0;
    if (root == node) return true;
    const auto leaf = [](const Node* n) {
        const Vector<Node*>* other = n->otherChildList();
        return n->_children.empty() && (!other || other->empty()) &&
               (!n->_extras || n->_extras->looseChildren.empty()) && !n->linkedNode();
    };
    // Most adoptions take a leaf, which holds nothing to walk.
    if (leaf(root)) return false;
    std::vector<std::pair<const Node*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [n, level] = pending.back();
        pending.pop_back();
        if (n == node) return true;
        *height = std::max(*height, level);
        // The node's own list: a scroll view's getChildren answers its
        // container's, which the walk reaches as a protected child anyway.
        for (Node* child : n->_children) pending.emplace_back(child, level + 1);
        if (const Vector<Node*>* other = n->otherChildList())
            for (Node* child : *other) pending.emplace_back(child, level + 1);
        if (n->_extras)
            for (Node* loose : n->_extras->looseChildren) pending.emplace_back(loose, level + 1);
        // Held in one of the lists too, it is walked there.
        if (Node* linked = n->linkedNode(); linked && linked->_parent != n) pending.emplace_back(linked, level + 1);
    }
    return false;
}

bool Node::canAdopt(const Node* child, const char* caller) const {
    // A child held by two parents would be detached from one while the
    // other still draws it; an ancestor as a child would make every walk of
    // the tree go round for ever.
    if (child == nullptr) {
        log("%s: the child is null", caller);
        return false;
    }
    if (child->_parent != nullptr) {
        log("%s: the child already has a parent", caller);
        return false;
    }
    return fitsBelow(child, caller, "child");
}

bool Node::canLink(const Node* linked, const char* caller) const {
    return !linked || fitsBelow(linked, caller, "linked node");
}

bool Node::fitsBelow(const Node* node, const char* caller, const char* what) const {
    int height = 0;
    if (hasInAncestry(node) || reachesBelow(node, this, &height) || node->drawsFromAncestryOf(this)) {
        log("%s: the %s is this node or one of its ancestors, or draws one", caller, what);
        return false;
    }
    if (depthInTree() + 1 + height > kMaxTreeDepth) {
        log("%s: the tree would be more than %d levels deep", caller, kMaxTreeDepth);
        return false;
    }
    return true;
}

void Node::relink(Node* was, Node* now) {
    if (was && was->_extras && was->_extras->linkHolder == this) was->_extras->linkHolder = nullptr;
    // The first holder counts: a node linked from two is still bounded by
    // each walk's own count.
    if (now && !now->linkHolderOf()) now->extras().linkHolder = this;
}

int Node::depthInTree() const {
    // Bounded: every link added was counted against the limit.
    int depth = 0;
    for (const Node* n = this; depth <= kMaxTreeDepth;) {
        const Node* up = n->_parent ? n->_parent : n->linkHolderOf();
        if (!up) break;
        ++depth;
        n = up;
    }
    return depth;
}

void Node::WalkLevel::refuse(int walk) {
    s_walkRefused[walk] = true;
    if (s_walkLogged[walk]) return;
    s_walkLogged[walk] = true;
    static const char* const kNames[] = {"visit", "walk to enter, leave or clean up", "search", "walk of bones"};
    log("Node: a %s went more than %d levels deep; what is below is left out", kNames[walk], kMaxTreeDepth);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (!canAdopt(child, "Node::addChild")) return;
    if (_children.empty()) childrenAlloc();
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    adoptChild(child);
}

void Node::adoptChild(Node* child) {
    child->setParent(this);
    if (_boundsWatched || _cachesChildBounds) {
        watchBounds(child, true);
        // The child may carry this epoch's stamp from where it was before:
        // its new ancestors are stamped all the same.
        child->_boundsStamp = s_boundsEpoch;
        stampBoundsPath(this);
    }
    child->updateOrderOfArrival();
    if (_running) {
        // Held for the handlers the enter runs: one may remove the child.
        child->retain();
        child->onEnter();
        if (_isTransitionFinished && child->_parent == this) child->onEnterTransitionDidFinish();
        const bool stays = child->_parent == this;
        child->release();
        if (!stays) return;
    }
    cascadeToAdoptedChild(child);
}

void Node::cascadeToAdoptedChild(Node* child) {
    // Re-running this node's cascades would visit every sibling, making a
    // list built one child at a time cost the square of its length. They
    // hold what this node passes down already, unless this node's own
    // displayed values are not what its parent gives it: then the cascade
    // runs in full, as it must once.
    if (_cascadeColorEnabled) {
        const Color3B given =
            _parent && _parent->isCascadeColorEnabled() ? _parent->getDisplayedColor() : Color3B::WHITE;
        const Color3B own(saturatingCast<uint8_t>(_realColor.r * given.r / 255.0),
                          saturatingCast<uint8_t>(_realColor.g * given.g / 255.0),
                          saturatingCast<uint8_t>(_realColor.b * given.b / 255.0));
        if (own == _displayedColor)
            child->updateDisplayedColor(_displayedColor);
        else
            updateCascadeColor();
    }
    if (_cascadeOpacityEnabled) {
        const uint8_t given =
            _parent && _parent->isCascadeOpacityEnabled() ? _parent->getDisplayedOpacity() : uint8_t(255);
        if (saturatingCast<uint8_t>(_realOpacity * given / 255.0) == _displayedOpacity)
            child->updateDisplayedOpacity(_displayedOpacity);
        else
            updateCascadeOpacity();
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
        if (child->_named &&
            (child->_extras ? child->_extras->hashOfName == hash && child->_extras->name == name : name.empty()))
            return child;
    return nullptr;
}

const std::string& Node::getName() const {
    static const std::string node_cpp_noName;
    return _extras ? _extras->name : node_cpp_noName;
}

void Node::setName(const std::string& name) {
    _named = true;
    if (name.empty() && !_extras) return;
    extras().name = name;
    extras().hashOfName = std::hash<std::string>()(name);
}

void Node::setUserData(void* userData) {
    if (userData || _extras) extras().userData = userData;
}

void Node::setUserObject(Ref* userObject) {
    // A node that held itself, or a node whose user objects lead back to
    // it, would keep the whole ring alive for ever.
    for (auto* n = dynamic_cast<Node*>(userObject); n; n = dynamic_cast<Node*>(n->Node::getUserObject())) {
        if (n == this) {
            log("Node::setUserObject: a user object that leads back to the node is refused");
            return;
        }
    }
    if (!userObject && !_extras) return;
    CC_SAFE_RETAIN(userObject);
    CC_SAFE_RELEASE(extras().userObject);
    extras().userObject = userObject;
}

void Node::setParent(Node* parent) {
    if (parent == _parent) {
        markTransformDirty();
        return;
    }
    if (parent && parent->hasInAncestry(this)) {
        log("Node::setParent: the parent is this node or one of its descendants");
        return;
    }
    // A held node left without its link, or linked to another node, would
    // still be drawn, entered and freed by its holder while the depth and
    // the adds counted from the link: two parents, or one holding it twice,
    // and trees past every limit.
    if (_parent && !_parentIsLoose) {
        log("Node::setParent: the node is held by its parent; remove it first");
        return;
    }
    // The node an add has just put in its list (it checked the child); no
    // other list holds a node without its link.
    const bool loose = parent && !parent->holdsChild(this);
    if (loose) {
        // A link alone lengthens the walks up from everything below here
        // as an adoption would.
        int height = 0;
        reachesBelow(this, nullptr, &height);
        if (parent->depthInTree() + 1 + height > kMaxTreeDepth) {
            log("Node::setParent: the tree would be more than %d levels deep", kMaxTreeDepth);
            return;
        }
    }
    if (_parentIsLoose && _parent) _parent->forgetLooseChild(this);
    _parentIsLoose = false;
    _parent = parent;
    if (loose) {
        parent->extras().looseChildren.push_back(this);
        _parentIsLoose = true;
    }
    markTransformDirty();
}

bool Node::holdsChild(const Node* child) const {
    // The child just added is the last one.
    return std::find(_children.rbegin(), _children.rend(), child) != _children.rend();
}

void Node::forgetLooseChild(Node* child) {
    if (!_extras) return;
    auto& loose = _extras->looseChildren;
    loose.erase(std::remove(loose.begin(), loose.end(), child), loose.end());
}

void Node::noteOtherDispatcher(EventDispatcher* dispatcher) {
    auto& others = extras().otherDispatchers;
    for (EventDispatcher* known : others)
        if (known == dispatcher) return;
    // Entries of dispatchers that died make room first.
    others.erase(std::remove_if(others.begin(), others.end(),
                                [](const WeakPtr<EventDispatcher>& d) { return d.get() == nullptr; }),
                 others.end());
    others.emplace_back(dispatcher);
}

Scene* Node::getScene() const {
    if (!_parent) return nullptr;
    const Node* root = _parent;
    while (root->_parent) root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (!_parent) return;
    // This node may hold its parent's last reference (as its user object,
    // or through an action): the parent is held until it has let go of it.
    const RefPtr<Node> parent(_parent);
    parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) return;
    const ssize_t index = _children.getIndex(child);
    if (index != -1) detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

namespace node_cpp {
// A removal under way, and how far its events have gone: a handler it
// runs may ask for the same removal again (a node that removes itself in
// its own exit or cleanup handler), which takes it over from there.
struct Removal {
    const Node* child;
    const Node* holder;
    int sent;
    bool takenOver;
};
// Innermost last; the scene is the main thread's.
std::vector<Removal*> g_removals;
// The leaving events being sent, by node and stage: a handler that removes
// its node while its parent's exit or cleanup reaches it is not sent the
// same event again by its own removal.
enum Stage { kExitTransitionStart = 1, kExit, kCleanup };
std::vector<std::pair<const Node*, int>> g_eventsUnderWay;
struct EventUnderWay {
    EventUnderWay(const Node* node, int stage) { g_eventsUnderWay.emplace_back(node, stage); }
    ~EventUnderWay() { g_eventsUnderWay.pop_back(); }
    EventUnderWay(const EventUnderWay&) = delete;
    EventUnderWay& operator=(const EventUnderWay&) = delete;
};
bool underWay(const Node* node, int stage) {
    return std::find(g_eventsUnderWay.begin(), g_eventsUnderWay.end(), std::make_pair(node, stage)) !=
           g_eventsUnderWay.end();
}
}  // namespace node_cpp

void Node::releaseChild(Node* child, bool cleanup) {
    using node_cpp::g_removals;
    node_cpp::Removal removal{child, this, 0, false};
    for (auto it = g_removals.rbegin(); it != g_removals.rend(); ++it) {
        if ((*it)->child != child || (*it)->holder != this || (*it)->takenOver) continue;
        // The event under way counts as sent: sent again, its handler
        // would ask again, for ever.
        removal.sent = (*it)->sent;
        (*it)->takenOver = true;
        break;
    }
    g_removals.push_back(&removal);
    // Held for the handlers the exit and the cleanup run: one may remove
    // the child itself, or give it another parent.
    child->retain();
    // Each event once per removal; false once a handler's own removal has
    // taken over, which sends the rest and unlinks.
    const auto send = [&removal, child](int stage, void (Node::*event)()) {
        if (removal.sent < stage) {
            removal.sent = stage;
            if (!node_cpp::underWay(child, stage)) (child->*event)();
        }
        return !removal.takenOver;
    };
    bool ours = true;
    if (_running)
        ours = send(node_cpp::kExitTransitionStart, &Node::onExitTransitionDidStart) &&
               send(node_cpp::kExit, &Node::onExit);
    if (ours && cleanup && child->_parent == this) ours = send(node_cpp::kCleanup, &Node::cleanup);
    g_removals.pop_back();
    // The holder's own unlinking: setParent refuses to unlink a held node.
    if (ours && child->_parent == this) {
        child->_parent = nullptr;
        child->markTransformDirty();
        if (child->_boundsWatched) {
            watchBounds(child, false);
            if (_boundsWatched || _cachesChildBounds) stampBoundsPath(this);
            // It may have been skipped while its parent moved or changed
            // size: wherever it is visited next, its model-view is rebuilt.
            child->_contentSizeDirty = true;
        }
    }
    child->release();
}

void Node::releaseAllChildren(Vector<Node*>& list, bool cleanup) {
    Vector<Node*> children;
    children.swap(list);
    for (Node* child : children) releaseChild(child, cleanup);
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup) {
    releaseChild(child, doCleanup);
    // The exit hooks may have changed the vector; find the child again.
    if (index >= _children.size() || _children.at(index) != child) index = _children.getIndex(child);
    if (index != -1) _children.erase(index);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) { releaseAllChildren(_children, cleanup); }

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(localZOrder);
    child->noteDrawnBoundsChange();
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), Node::drawsBefore);
    _reorderChildDirty = false;
    // A container that caches its children's bounds keeps them by index.
    if (_cachesChildBounds) stampBoundsPath(this);
    if (eventDispatcher()) eventDispatcher()->markNodeDirty(this);
}

// ------------------------------------------------------- running state

void Node::setCallback(std::function<void()> NodeCallbacks::*slot, const std::function<void()>& callback) {
    if (!_extras || !_extras->callbacks) {
        if (!callback) return;
        extras().callbacks = new NodeCallbacks();
    }
    _extras->callbacks->*slot = callback;
}

const std::function<void()>& Node::callback(std::function<void()> NodeCallbacks::*slot) const {
    static const std::function<void()> none;
    return _extras && _extras->callbacks ? _extras->callbacks->*slot : none;
}

void Node::onEnter() {
    if (!_running) ++s_attachedNodeCount;
    runCallback(&NodeCallbacks::onEnter);
    if (_extras && _extras->componentContainer && !_extras->componentContainer->isEmpty())
        _extras->componentContainer->onEnter();
    _isTransitionFinished = false;
    eachHeld(_children, [](Node* child) { child->onEnter(); });
    resume();
    _running = true;
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
    runCallback(&NodeCallbacks::onEnterTransitionDidFinish);
    _isTransitionFinished = true;
    eachHeld(_children, [](Node* child) { child->onEnterTransitionDidFinish(); });
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
    const node_cpp::EventUnderWay underWay(this, node_cpp::kExitTransitionStart);
    runCallback(&NodeCallbacks::onExitTransitionDidStart);
    eachHeld(_children, [](Node* child) { child->onExitTransitionDidStart(); });
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnExitTransitionDidStart);
}

void Node::onExit() {
    const node_cpp::EventUnderWay underWay(this, node_cpp::kExit);
    if (_running) --s_attachedNodeCount;
    runCallback(&NodeCallbacks::onExit);
    if (_extras && _extras->componentContainer && !_extras->componentContainer->isEmpty())
        _extras->componentContainer->onExit();
    pause();
    _running = false;
    eachHeld(_children, [](Node* child) { child->onExit(); });
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnExit);
}

void Node::cleanup() {
    const node_cpp::EventUnderWay underWay(this, node_cpp::kCleanup);
    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToLua(this, kNodeOnCleanup);
    stopAllActions();
    unscheduleAllCallbacks();
    eachHeld(_children, [](Node* child) { child->cleanup(); });
}

// ------------------------------------------------- drawn rectangles

namespace node_cpp {
// The kinds that declared where they draw, by id.
std::mutex g_kindsLock;
const std::type_info* g_kinds[256] = {};
unsigned g_kindCount = 0;
// The kinds that cannot tell, and why; filled from static initializers
// too, so made at its first use.
std::vector<std::pair<const std::type_info*, const char*>>& unknownKinds() {
    static std::vector<std::pair<const std::type_info*, const char*>> kinds;
    return kinds;
}
}  // namespace node_cpp

std::uint32_t Node::s_boundsEpoch = 1;

std::uint8_t Node::registerDrawnKind(const std::type_info& kind, const char* cannotTellWhy) {
    std::lock_guard<std::mutex> lock(node_cpp::g_kindsLock);
    if (cannotTellWhy) {
        node_cpp::unknownKinds().emplace_back(&kind, cannotTellWhy);
        return 0;
    }
    if (node_cpp::g_kindCount >= 255) return 0;
    node_cpp::g_kinds[++node_cpp::g_kindCount] = &kind;
    return static_cast<std::uint8_t>(node_cpp::g_kindCount);
}

std::uint8_t Node::registerDrawnKindAs(const std::type_info& kind, const std::type_info& base) {
    const char* why = nullptr;
    if (!declaredDrawnKind(base, &why)) return 0;
    return registerDrawnKind(kind, why);
}

bool Node::declaredDrawnKind(const std::type_info& kind, const char** cannotTellWhy) {
    std::lock_guard<std::mutex> lock(node_cpp::g_kindsLock);
    *cannotTellWhy = nullptr;
    for (unsigned id = 1; id <= node_cpp::g_kindCount; ++id)
        if (*node_cpp::g_kinds[id] == kind) return true;
    for (const auto& unknown : node_cpp::unknownKinds()) {
        if (*unknown.first != kind) continue;
        *cannotTellWhy = unknown.second;
        return true;
    }
    return false;
}

bool Node::answersForSubtree() const {
    if (_drawnKind != 0 && !_drawnKindChecked) {
        if (*node_cpp::g_kinds[_drawnKind] != typeid(*this)) _drawnKind = 0;
        _drawnKindChecked = true;
    }
    return _drawnKind != 0 && _drawnRect != DrawnRect::CANNOT_TELL && visitChangesNothing();
}

void Node::addReadSpan(std::vector<ReadSpan>* spans, const void* at, std::size_t bytes) {
    if (!at || !bytes) return;
    const auto start = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63};
    const auto end = reinterpret_cast<std::uintptr_t>(at) + bytes;
    const auto lines = static_cast<std::uint32_t>((end - start + 63) / 64);
    spans->push_back(ReadSpan{reinterpret_cast<const char*>(start), lines});
}

void Node::listVisitReads(std::vector<ReadSpan>* spans) const { addReadSpan(spans, this, sizeof(Node)); }

void Node::stampBoundsPath(Node* from) {
    const std::uint32_t epoch = s_boundsEpoch;
    for (Node* n = from; n && n->_boundsStamp != epoch; n = n->_parent) {
        n->_boundsStamp = epoch;
        // The caching node itself is not watched (unless a cache above
        // holds it too): the walk ends there.
        if (!n->_boundsWatched) return;
    }
}

void Node::watchBounds(Node* root, bool watched) {
    root->_boundsWatched = watched;
    for (Node* child : root->_children)
        if (child) watchBounds(child, watched);
    if (const Vector<Node*>* more = root->otherChildList())
        for (Node* child : *more)
            if (child) watchBounds(child, watched);
}

// ------------------------------------------------------------- drawing

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

bool Node::ownDrawnRect(CullView::Local*) const { return false; }

void Node::drawJudged(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    bool shows;
    if (_drawnRect == DrawnRect::CONTENT) {
        shows = CullView::shows(transform, 0, 0, _contentSize.width, _contentSize.height, _globalZOrder);
    } else {
        CullView::Local rect;
        shows = !ownDrawnRect(&rect) || CullView::shows(transform, rect, _globalZOrder);
    }
    // Called either way: what a subclass draws beside its kind's part is
    // not in the rectangle.
    draw(renderer, transform, shows ? flags : flags | FLAGS_OUTSIDE_VIEW);
}

void Node::draw() { draw(SceneHost::get()->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

void Node::visit() {
    // A copy: the visit pushes onto the stack (a script it runs may visit
    // more), which can move the top it was handed.
    const Mat4 parentTransform = SceneHost::modelViewStack().top();
    visit(SceneHost::get()->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

bool Node::isVisitableByVisitingCamera() const {
    Camera* camera = Camera::getVisitingCamera();
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    return processParentFlags(parentTransform, parentFlags, isVisitableByVisitingCamera());
}

// Defined before its callers so that the visit gets it inlined.
[[gnu::always_inline]] inline uint32_t Node::updateModelView(const Mat4& parentTransform, uint32_t parentFlags,
                                                             bool visibleByCamera) {
    // Without a parent there is no size to resolve against; the position
    // stays as it was.
    if (_usingNormalizedPosition && _parent && ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        const Size& s = _parent->getContentSize();
        const Vec2& normalized = _extras ? _extras->normalizedPosition : Vec2::ZERO;
        _position.x = normalized.x * s.width;
        _position.y = normalized.y * s.height;
        markTransformDirty();
        _normalizedPositionDirty = false;
    }
    // The verdict on a parent's draw is not the child's.
    parentFlags &= ~uint32_t{FLAGS_OUTSIDE_VIEW};
    if (!visibleByCamera) return parentFlags;
    uint32_t flags = parentFlags;
    flags |= (_transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0);
    flags |= (_contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0);
    if (flags & FLAGS_DIRTY_MASK)
        node_cpp::multiplyByLocal(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags, bool visibleByCamera) {
    return updateModelView(parentTransform, parentFlags, visibleByCamera);
}

void Node::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A script's nil renderer draws nothing (every draw and visit answers so).
    if (!renderer) return;
    if (!_visible) return;
    // Asked once: the camera being visited and the mask stay as they are
    // until the children's visits.
    const Camera* camera = Camera::getVisitingCamera();
    const bool visibleByCamera = camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
    const uint32_t flags = updateModelView(parentTransform, parentFlags, visibleByCamera);

    SceneHost::modelViewStack().push(_modelViewTransform);

    if (_children.empty()) {
        // Most nodes drawn are leaves: nothing to sort or to visit around
        // the draw, unless the draw itself adds a child.
        if (visibleByCamera) drawInView(renderer, _modelViewTransform, flags);
        for (ssize_t i = 0; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else {
        sortAllChildren();
        if (_cachesChildBounds) {
            ChildCull::Pass pass(this, flags, visibleByCamera);
            node_cpp::visitAroundSelf(this, _children, nullptr, renderer, _modelViewTransform, flags, visibleByCamera,
                                      node_cpp::VisitPicked{pass});
        } else {
            node_cpp::visitAroundSelf(this, _children, nullptr, renderer, _modelViewTransform, flags, visibleByCamera,
                                      node_cpp::VisitEvery{});
        }
    }

    // Asked again: a draw may have replaced the Director.
    SceneHost::modelViewStack().pop();
}

void Node::visitChildrenAroundSelf(Renderer* renderer, uint32_t flags, const Vector<Node*>* inner) {
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (_cachesChildBounds) {
        ChildCull::Pass pass(this, flags, visibleByCamera);
        node_cpp::visitAroundSelf(this, _children, inner, renderer, _modelViewTransform, flags, visibleByCamera,
                                  node_cpp::VisitPicked{pass});
        return;
    }
    node_cpp::visitAroundSelf(this, _children, inner, renderer, _modelViewTransform, flags, visibleByCamera,
                              node_cpp::VisitEvery{});
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : _children) child->setCameraMask(mask, applyChildren);
}

// ------------------------------------------------- opacity and colour

void Node::setOpacity(uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = saturatingCast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled) return;
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = saturatingCast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = saturatingCast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = saturatingCast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
    if (_cascadeColorEnabled == cascadeColorEnabled) return;
    _cascadeColorEnabled = cascadeColorEnabled;
    if (_cascadeColorEnabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

// ---------------------------------------------------------- components

bool Node::addComponent(Component* component) {
    ComponentContainer*& components = extras().componentContainer;
    if (!components) components = new ComponentContainer(this);
    // So that update reaches the components.
    scheduleUpdate();
    return components->add(component);
}

namespace {
Node::PhysicsBodySetter s_physicsBodySetter = nullptr;
}  // namespace

void Node::setPhysicsBodySetter(PhysicsBodySetter setter) { s_physicsBodySetter = setter; }

void Node::setPhysicsBody(PhysicsBody* body) {
    // No setter: no body was ever made, so there is none to replace or add.
    if (s_physicsBodySetter) s_physicsBodySetter(this, getPhysicsBody(), body);
}

std::string Node::getUserObjectString() {
    std::string text;
    Component* extension = getComponent("ComExtensionData");
    if (!extension || !extension->getExtensionText(&text)) return "";
    return text;
}

Component* Node::getComponent(const std::string& name) {
    return _extras && _extras->componentContainer ? _extras->componentContainer->get(name) : nullptr;
}

bool Node::removeComponent(const std::string& name) {
    return _extras && _extras->componentContainer ? _extras->componentContainer->remove(name) : false;
}

bool Node::removeComponent(Component* component) {
    return _extras && _extras->componentContainer ? _extras->componentContainer->remove(component) : false;
}

void Node::removeAllComponents() {
    if (_extras && _extras->componentContainer) _extras->componentContainer->removeAll();
}

// ------------------------------------------------------------ services

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    EventDispatcher* old = eventDispatcher();
    if (dispatcher == old) return;
    // Listeners are added and removed through the node's dispatcher without
    // a test: a node always has one.
    if (!dispatcher) {
        log("Node::setEventDispatcher: a null event dispatcher is refused");
        return;
    }
    if (old) old->removeEventListenersForTarget(this, false);
    CC_SAFE_RETAIN(dispatcher);
    useServices(director(), scheduler(), actionManager(), dispatcher);
    CC_SAFE_RELEASE(old);
}

void Node::setActionManager(ActionManager* actionManager) {
    ActionManager* old = this->actionManager();
    if (actionManager == old) return;
    if (old) old->removeAllActionsFromTarget(this);
    CC_SAFE_RETAIN(actionManager);
    useServices(director(), scheduler(), actionManager, eventDispatcher());
    CC_SAFE_RELEASE(old);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == this->scheduler()) return;
    unscheduleAllCallbacks();
    Scheduler* old = this->scheduler();
    CC_SAFE_RETAIN(scheduler);
    useServices(director(), scheduler, actionManager(), eventDispatcher());
    CC_SAFE_RELEASE(old);
}

Action* Node::runAction(Action* action) {
    if (actionManager()) actionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    if (actionManager()) actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (actionManager()) actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (actionManager()) actionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (actionManager()) actionManager()->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags) {
    if (flags > 0 && actionManager()) actionManager()->removeActionsByFlags(flags, this);
}

Action* Node::getActionByTag(int tag) { return actionManager() ? actionManager()->getActionByTag(tag, this) : nullptr; }

ssize_t Node::getNumberOfRunningActions() const {
    return actionManager() ? actionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

ssize_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return actionManager() ? static_cast<ssize_t>(actionManager()->getNumberOfRunningActionsInTargetByTag(this, tag))
                           : 0;
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    if (scheduler()) scheduler()->scheduleUpdate(this, priority, !_running);
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority) {
    unscheduleUpdate();
    if (handler || _extras) extras().updateScriptHandler = handler;
    if (scheduler()) scheduler()->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    if (scheduler()) scheduler()->unscheduleUpdate(this);
    if (_extras && _extras->updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptHandler(_extras->updateScriptHandler);
        _extras->updateScriptHandler = 0;
    }
}

void Node::update(float dt) {
    if (_extras && _extras->updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            SchedulerScriptData data(_extras->updateScriptHandler, dt);
            ScriptEvent event(kScheduleEvent, &data);
            engine->sendEvent(&event);
        }
    }
    if (_extras && _extras->componentContainer && !_extras->componentContainer->isEmpty())
        _extras->componentContainer->visit(dt);
}

void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f, CC_REPEAT_FOREVER, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, CC_REPEAT_FOREVER, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    if (scheduler()) scheduler()->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    if (!selector || !scheduler()) return;
    scheduler()->unschedule(selector, this);
}

bool Node::isScheduled(const std::string& key) const { return scheduler() && scheduler()->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() {
    if (scheduler()) scheduler()->unscheduleAllForTarget(this);
}

void Node::resume() {
    if (scheduler()) scheduler()->resumeTarget(this);
    if (actionManager()) actionManager()->resumeTarget(this);
    if (eventDispatcher()) eventDispatcher()->resumeEventListenersForTarget(this, false);
}

void Node::pause() {
    if (scheduler()) scheduler()->pauseTarget(this);
    if (actionManager()) actionManager()->pauseTarget(this);
    if (eventDispatcher()) eventDispatcher()->pauseEventListenersForTarget(this, false);
}

// ------------------------------------------------------------ programs

void Node::setGLProgramState(GLProgramState* glProgramState) {
    if (glProgramState == _glProgramState) return;
    if (_glProgramState && _glProgramState->getNodeBinding() == this) _glProgramState->setNodeBinding(nullptr);
    CC_SAFE_RELEASE(_glProgramState);
    _glProgramState = glProgramState;
    CC_SAFE_RETAIN(_glProgramState);
    if (_glProgramState) _glProgramState->setNodeBinding(this);
}

void Node::setGLProgram(GLProgram* glprogram) {
    if (_glProgramState && _glProgramState->getGLProgram() == glprogram) return;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgram(glprogram));
}

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

namespace node_cpp {
void applyLook(Node* node, const char* key, GLProgram*& remembered, void (Node::*forChildren)()) {
    if (!remembered) {
        remembered = node->getGLProgram();
        CC_SAFE_RETAIN(remembered);
    }
    node->setGLProgram(GLProgramCache::getInstance()->getGLProgram(key));
    // By index, reading the size anew: a child's look may change the list.
    const Vector<Node*>& children = node->getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) (children.at(i)->*forChildren)();
}

void restoreLook(Node* node, GLProgram* remembered, void (Node::*forChildren)()) {
    if (!remembered) return;
    node->setGLProgram(remembered);
    const Vector<Node*>& children = node->getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) (children.at(i)->*forChildren)();
}
}  // namespace node_cpp

void Node::setGrey() {
    node_cpp::applyLook(this, GLProgram::SHADER_NAME_GREY, extras().rememberedProgram, &Node::setGrey);
}

void Node::setDark() {
    node_cpp::applyLook(this, GLProgram::SHADER_NAME_DARK, extras().rememberedProgram, &Node::setDark);
}

void Node::restoreGrey() {
    node_cpp::restoreLook(this, _extras ? _extras->rememberedProgram : nullptr, &Node::restoreGrey);
}

void Node::restoreDark() {
    node_cpp::restoreLook(this, _extras ? _extras->rememberedProgram : nullptr, &Node::restoreDark);
}

}  // namespace cairn
