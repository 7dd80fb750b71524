#pragma once
// The base of everything placed in a scene: a tree of retained children in
// local z-order, the running state with its enter/exit/cleanup sequence and
// script events, the node-to-parent transform with its caches, the visit
// that queues the subtree's drawing once per camera, components, and the
// opacity and colour cascade.

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/AffineTransform.h"
#include "base/Geometry.h"
#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/ReadLate.h"
#include "base/Types.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vector.h"
#include "base/WeakPtr.h"
#include "core/Scheduler.h"
#include "scene2d/CullView.h"

namespace cairn {

class Action;
struct ActionAim;
class ActionManager;
class ChildCull;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class Renderer;
class Scene;
class Touch;

// At namespace scope in the source of `Kind`, a kind that does not
// declare where it draws: no cull can tell, and `why` says what it does
// that the rule cannot see. Its subtree is visited wherever it is.
#define CAIRN_DRAWN_RECT_UNKNOWN(Kind, why) \
    static const ::cairn::Node::DrawnRectUnknown cairn_drawn_rect_unknown_##Kind(typeid(Kind), why)

class Node : public ReadLateRef {
public:
    // Public: scripts construct nodes with "new", which runs no init (create does).
    Node();
    static const int INVALID_TAG = -1;

    // Visit flags handed from parent to child and to draw.
    // FLAGS_OUTSIDE_VIEW reaches a draw only, never a child's visit: the
    // rectangle the node's kind declared (DrawnRect) misses what the
    // visiting camera shows, so the kind queues nothing of its own, while
    // what a subclass's draw adds, which the rectangle does not cover,
    // still draws.
    enum {
        FLAGS_TRANSFORM_DIRTY = (1 << 0),
        FLAGS_CONTENT_SIZE_DIRTY = (1 << 1),
        FLAGS_RENDER_AS_3D = (1 << 3),
        FLAGS_OUTSIDE_VIEW = (1 << 4),
        FLAGS_DIRTY_MASK = (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY),
    };

    // Node event codes sent to the Lua engine.
    enum {
        kNodeOnEnter = 0,
        kNodeOnExit = 1,
        kNodeOnEnterTransitionDidFinish = 2,
        kNodeOnExitTransitionDidStart = 3,
        kNodeOnCleanup = 4
    };

    static Node* create();
    // The number of nodes currently running.
    static int getAttachedNodeCount();

    // What the class `kind` said of where it draws (declareDrawnRect):
    // true when it declared, with *cannotTellWhy null when its subtree is
    // answered for and the reason when not; false when it said nothing. A
    // kind that declares in its constructor is known once one was made.
    static bool declaredDrawnKind(const std::type_info& kind, const char** cannotTellWhy);
    // What CAIRN_DRAWN_RECT_UNKNOWN makes.
    struct DrawnRectUnknown {
        DrawnRectUnknown(const std::type_info& kind, const char* why) { registerDrawnKind(kind, why); }
    };

    virtual std::string getDescription() const;

    // ---- z-order
    virtual void setLocalZOrder(int localZOrder);
    // Writes the z-order into the sorting key only.
    virtual void _setLocalZOrder(int z);
    virtual int getLocalZOrder() const {
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(_localZOrderAndArrival) >> 32));
    }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }
    void updateOrderOfArrival();
    // High 32 bits the local z-order, low 32 bits the order of arrival.
    std::int64_t getLocalZOrderAndArrival() const { return _localZOrderAndArrival; }
    // The order siblings draw in: local z order, then order of arrival.
    static bool drawsBefore(const Node* a, const Node* b) {
        return a->_localZOrderAndArrival < b->_localZOrderAndArrival;
    }

    // ---- scale
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }

    // ---- the game's grey and dark looks: the node and its subtree draw
    // with the built-in grey or dark program until restored.
    virtual void setGrey();
    virtual void setDark();
    virtual void restoreGrey();
    virtual void restoreDark();

    virtual void setScale(float scale);
    // Scale X, even when the scales differ.
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    // ---- position
    virtual void setPosition(const Vec2& position);
    // A fraction of the parent's content size, resolved at the next visit.
    virtual void setPositionNormalized(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position) { setPositionNormalized(position); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getPositionNormalized() const { return _extras ? _extras->normalizedPosition : Vec2::ZERO; }
    virtual const Vec2& getNormalizedPosition() const { return getPositionNormalized(); }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, positionZ()); }
    virtual void setPositionZ(float positionZ);
    virtual float getPositionZ() const { return positionZ(); }

    // ---- skew, anchor, size, visibility (degrees)
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return skewX(); }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return skewY(); }
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // ---- rotation (degrees, positive turns clockwise)
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const {
        return _extras ? Vec3(_extras->rotationX, _extras->rotationY, _rotationZ_X) : Vec3(0.0f, 0.0f, _rotationZ_X);
    }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return rotationQuat(); }
    // Turns the node's Y axis alone.
    virtual void setRotationSkewX(float rotationX);
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    // Turns the node's X axis alone.
    virtual void setRotationSkewY(float rotationY);
    virtual float getRotationSkewY() const { return _rotationZ_Y; }

    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // ---- children
    // The tree's rule, kept on every route: a node in a child list (the
    // children, or a kind's second list) is in that one list once, and its
    // parent link names the node whose list it is; no node is more than
    // kMaxTreeDepth links below its root. A node changes holder only by a
    // removal and an add. Whatever breaks the rule is refused with a log
    // line, and nothing changes.
    //
    // Refuses a null child and one that has a parent link.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls `callback` for the children matching the path `name` until a
    // call returns true. Each path element is a regular expression matched
    // against whole names; "//" in front searches the whole subtree, "/.."
    // at the end searches from the parent level. The regular expressions
    // recurse per character, so a path longer than kMaxSearchPathLength is
    // refused with a log line, and names longer than kMaxSearchedNameLength
    // are never matched: either would overflow the stack.
    static constexpr size_t kMaxSearchPathLength = 256;
    static constexpr size_t kMaxSearchedNameLength = 1024;
    virtual void enumerateChildren(const std::string& name, std::function<bool(Node* node)> callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ssize_t getChildrenCount() const { return _children.size(); }
    // A second list of children that the node visits, if its kind has one.
    virtual const Vector<Node*>* otherChildList() const { return nullptr; }
    // The node this node's kind draws or enters besides its child lists,
    // by a link of its own, if any (see canLink).
    virtual Node* linkedNode() const { return nullptr; }
    // The link alone, for a node no list holds: it gives the node the
    // parent's space without the parent holding it (an armature's particle
    // displays), and the parent forgets it when either dies. The adds call
    // it on the child they have just put in their list, which becomes the
    // held link. Refused on a node its parent holds (a removal and an add
    // move it), for a parent that is the node or below it, and past the
    // depth limit, counted with what is linked below the node.
    virtual void setParent(Node* parent);
    // Whether `child` is one of the nodes this node holds.
    virtual bool holdsChild(const Node* child) const;
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    // The node whose child list holds this one: the parent, unless the
    // link is one setParent gave while no list held this node.
    Node* getHolder() const { return _parentIsLoose ? nullptr : _parent; }
    // Whether `node` is this node or one of its ancestors.
    bool hasInAncestry(const Node* node) const;
    // Whether this node draws, besides its children, `node` or one of its
    // ancestors (a transition its scenes):
    // such a node under `node` would make every walk of the tree recurse.
    virtual bool drawsFromAncestryOf(const Node* /*node*/) const { return false; }
    // Whether `child` may be added under this node: not null, without a
    // parent link, not this node or an ancestor, drawing none of them, and
    // the tree no deeper than kMaxTreeDepth with it. Logs why not, as `caller`.
    bool canAdopt(const Node* child, const char* caller) const;
    // Whether `linked` may be drawn or entered from this node through a
    // link of this node's own (a stencil, a grid's target, a render
    // texture's sprite, a view's inner container): not this node or an
    // ancestor, not holding this node through any list or link, and the
    // tree no deeper than kMaxTreeDepth with it. Null always may. Logs why
    // not, as `caller`.
    bool canLink(const Node* linked, const char* caller) const;
    // What a kind's link setter calls once it holds `now` in place of
    // `was`: the depth of what is below `now` counts from this node.
    void relink(Node* was, Node* now);
    // The most levels below its root a tree may have. Every walk that
    // recurses down the tree (the visit and the cull, enter, exit and
    // cleanup, the cascades, the dispatcher's walks, the destruction, which
    // runs a few frames per level) then takes at most about 1 MB of stack
    // in the sanitizer build, an eighth of the 8 MB the main thread and
    // every worker thread get, so a walk started inside a script callback
    // still fits. Real scenes are a few dozen levels deep. The check costs
    // the parent's depth (at most this) and the size of what is added.
    static constexpr int kMaxTreeDepth = 1000;
    // The levels above this node: 0 for a root. Past a root with no parent
    // the count goes on through the node that links it, if one does.
    int depthInTree() const;
    // The walks down the tree, each bounded by its own count of the levels
    // it is in, whatever it followed to get there (a list, a link, a bone).
    // A walk started from inside another (a script a visit runs that adds a
    // child) counts apart, so each stays within its share of the stack.
    // The visit counts itself, whoever calls it; enter, exit and cleanup
    // count each child list they walk, and a kind that enters a node of its
    // own (a stencil) counts that walk too.
    enum class Walk : std::uint8_t { VISIT, RUNNING, SEARCH, BONES, COUNT };
    // One level of `walk`, for as long as it lives; false past a root and
    // kMaxTreeDepth levels below it, where the walk leaves out the rest.
    // A refusal is logged once, and again only once a walk of the kind has
    // gone through whole: a tree refused each frame says so once. The scene
    // is the main thread's, so the counts are plain.
    class WalkLevel {
    public:
        explicit WalkLevel(Walk walk)
            : _walk(static_cast<int>(walk)), _fits(++s_walkDepth[_walk] <= kMaxTreeDepth + 1) {
            if (!_fits) refuse(_walk);
        }
        ~WalkLevel() {
            if (--s_walkDepth[_walk] != 0) return;
            // Said again only after a walk that went through whole.
            if (!s_walkRefused[_walk]) s_walkLogged[_walk] = false;
            s_walkRefused[_walk] = false;
        }
        explicit operator bool() const { return _fits; }
        WalkLevel(const WalkLevel&) = delete;
        WalkLevel& operator=(const WalkLevel&) = delete;

    private:
        static void refuse(int walk);
        int _walk;
        bool _fits;
    };
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const;
    virtual void setName(const std::string& name);

    // Not owned.
    virtual void* getUserData() { return _extras ? _extras->userData : nullptr; }
    virtual const void* getUserData() const { return _extras ? _extras->userData : nullptr; }
    virtual void setUserData(void* userData);
    // Retained.
    virtual Ref* getUserObject() { return _extras ? _extras->userObject : nullptr; }
    virtual const Ref* getUserObject() const { return _extras ? _extras->userObject : nullptr; }
    virtual void setUserObject(Ref* userObject);

    // ---- the program the node draws with (through a shared program state)
    virtual void setGLProgram(GLProgram* glprogram);
    GLProgram* getGLProgram() const;
    // Retained; the state is bound to this node.
    virtual void setGLProgramState(GLProgramState* glProgramState);
    GLProgramState* getGLProgramState() const { return _glProgramState; }

    // ---- running state
    // Enter and exit reach the children before the node's own Lua event;
    // cleanup sends the node's Lua event first, then reaches the children.
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the subtree's actions and scheduled work.
    virtual void cleanup();

    // The four callbacks live out of line: few nodes have any, and a node
    // is made by the thousand.
    void setOnEnterCallback(const std::function<void()>& callback) { setCallback(&NodeCallbacks::onEnter, callback); }
    const std::function<void()>& getOnEnterCallback() const { return callback(&NodeCallbacks::onEnter); }
    void setOnExitCallback(const std::function<void()>& callback) { setCallback(&NodeCallbacks::onExit, callback); }
    const std::function<void()>& getOnExitCallback() const { return callback(&NodeCallbacks::onExit); }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        setCallback(&NodeCallbacks::onEnterTransitionDidFinish, callback);
    }
    const std::function<void()>& getonEnterTransitionDidFinishCallback() const {
        return callback(&NodeCallbacks::onEnterTransitionDidFinish);
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
        setCallback(&NodeCallbacks::onExitTransitionDidStart, callback);
    }
    const std::function<void()>& getonExitTransitionDidStartCallback() const {
        return callback(&NodeCallbacks::onExitTransitionDidStart);
    }

    // ---- drawing
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    // Children below local z-order 0, then the node's own draw (only when
    // the visiting camera's flag is in the camera mask), then the other
    // children. The model-view matrix is recomputed only when the node or an
    // ancestor changed.
    // Every visit, whatever link reached the node, counts one level of
    // the visit's walk: past kMaxTreeDepth the node is not visited.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
        const WalkLevel level(Walk::VISIT);
        if (level) visitTree(renderer, parentTransform, parentFlags);
    }
    virtual void visit();
    // What a visit calls in place of draw: the draw, told (by
    // FLAGS_OUTSIDE_VIEW) when the rectangle the node's kind draws within
    // misses what the visiting camera shows.
    void drawInView(Renderer* renderer, const Mat4& transform, uint32_t flags) {
        if (_drawnRect < DrawnRect::CONTENT)
            draw(renderer, transform, flags);
        else
            drawJudged(renderer, transform, flags);
    }
    // The memory a visit of this node reads, its child lists aside, for a
    // caching ancestor (ChildCull.h) to fetch ahead of the visit: the whole
    // object by default.
    struct ReadSpan {
        const char* at;
        std::uint32_t lines;
    };
    virtual void listVisitReads(std::vector<ReadSpan>* spans) const;
    static void addReadSpan(std::vector<ReadSpan>* spans, const void* at, std::size_t bytes);
    // Called on a change to what a node's drawn rectangle, or whether its
    // visit changes anything, reads, below a node that caches its
    // children's rectangles (ChildCull.h): the node and its ancestors up to that
    // one are stamped with the current epoch, so that it looks again at the
    // children that carry a new stamp. An ancestor already stamped in this
    // epoch has had its own ancestors stamped too, and ends the walk. A
    // caching node's own change (a list scrolled) is none of its entries'.
    void noteDrawnBoundsChange() {
        if (_boundsWatched) stampBoundsPath(_cachesChildBounds ? _parent : this);
    }
    // The root of the tree when it is a scene; null otherwise (a scene never
    // finds itself).
    virtual Scene* getScene() const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;

    // ---- services
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _services->eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _services->actionManager; }
    virtual const ActionManager* getActionManager() const { return _services->actionManager; }
    // Actions go through the node's action manager with this node as target;
    // an action run on a node that is not running waits, paused, when the
    // node has no actions yet.
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    // Flags 0 stops nothing.
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);
    ssize_t getNumberOfRunningActions() const;
    ssize_t getNumberOfRunningActionsByTag(int tag) const;

    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _services->scheduler; }
    virtual const Scheduler* getScheduler() const { return _services->scheduler; }
    // Pause and resume also reach the node's own listeners (not its
    // children's).
    virtual void resume();
    virtual void pause();
    // Calls the Lua update handler, then steps the components.
    virtual void update(float delta);
    virtual void updateTransform();

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // ---- transforms
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Up to (not including) `ancestor`; null gives the node-to-world
    // transform.
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    // Applied after the node's own transform; null removes it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const Mat4& additionalTransform);
    void setAdditionalTransform(const AffineTransform& additionalTransform);

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    // ---- components
    // Schedules the node's update first, even when the add then fails.
    virtual bool addComponent(Component* component);
    Component* getComponent(const std::string& name);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();
    // Replaces the node's body (removing the old one's component); the
    // field itself is set and cleared by the body component. Bodies are
    // defined by the physics tier, which installs how one joins a node.
    void setPhysicsBody(PhysicsBody* body);
    using PhysicsBodySetter = void (*)(Node* node, PhysicsBody* old, PhysicsBody* body);
    static void setPhysicsBodySetter(PhysicsBodySetter setter);
    PhysicsBody* getPhysicsBody() const { return _extras ? _extras->physicsBody : nullptr; }

    // ---- opacity and colour
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    virtual unsigned short getCameraMask() const { return _cameraMask; }

    virtual bool init();

    // ---- the studio loader's mark on nested project roots
    // The custom property of the editor's extension-data component, "" for a
    // node without one.
    std::string getUserObjectString();
    void setCsb(bool csb) { _isCsb = csb; }
    bool isCsb() const { return _isCsb; }

    // Widgets and layers give these meaning; a plain node ignores them.
    void setTouchEnabled(bool) {}
    void setTouchSwallowEnabled(bool) {}
    bool isTouchEnabled() const { return true; }

    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // The same, with the visiting camera's verdict already asked.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags, bool visibleByCamera);
    bool isVisitableByVisitingCamera() const;
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Subclasses push the displayed colour and opacity into their vertices.
    virtual void updateColor() {}

protected:
    ~Node() override;
    // What a visit does once its level is counted: the kinds' own visits.
    virtual void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);

    // Where a kind's own draw puts its pixels, a property of the class
    // that its constructor declares: not known (the default), nothing,
    // within the content rectangle, or within what ownDrawnRect answers at
    // the time of the draw. The visit tests it once (CullView.h says by
    // which rule). A subclass inherits the declaration for the draw, which
    // is still called when it misses, told so, and draws what the subclass
    // adds; a subtree is skipped whole (ChildCull.h) only through nodes of
    // exactly the kind that declared. So every kind says where it stands,
    // in its own file: it declares here, or it cannot tell
    // (CAIRN_DRAWN_RECT_UNKNOWN, with why), and a test walks every kind the
    // bindings make for one or the other (declaredDrawnKind).
    enum class DrawnRect : uint8_t { CANNOT_TELL, NOTHING, CONTENT, OWN };
    // `Kind` is the declaring class.
    template <class Kind>
    void declareDrawnRect(DrawnRect rect) {
        static const std::uint8_t kind = registerDrawnKind(typeid(Kind), nullptr);
        _drawnRect = rect;
        _drawnKind = kind;
        _drawnKindChecked = false;
    }
    // A kind whose own draw is judged by `rect` but whose subtree no cull
    // can answer for, and why: a rectangle that changes where no stamp is
    // left (noteDrawnBoundsChange: a particle system's, each update).
    template <class Kind>
    void declareDrawnRect(DrawnRect rect, const char* cannotTellWhy) {
        static const std::uint8_t kind [[maybe_unused]] = registerDrawnKind(typeid(Kind), cannotTellWhy);
        _drawnRect = rect;
        _drawnKind = 0;
        _drawnKindChecked = true;
    }
    // A kind that adds nothing to what `Base` draws or visits (a subclass
    // that only opens a constructor) says what Base said: it answers as
    // Base does, or cannot tell for Base's reason.
    template <class Kind, class Base>
    void declareDrawnRectAs() {
        static const std::uint8_t kind = registerDrawnKindAs(typeid(Kind), typeid(Base));
        _drawnKind = kind;
        _drawnKindChecked = kind == 0;
    }
    // An OWN kind's rectangle in its own space; false while it cannot be
    // told, and the node draws.
    virtual bool ownDrawnRect(CullView::Local* rect) const;
    // False while the kind's next visit would change something besides
    // what is drawn (children to sort, a layout to lay out, text to set):
    // its subtree is then visited wherever it is.
    virtual bool visitChangesNothing() const { return !_reorderChildDirty && !_usingNormalizedPosition; }
    void drawJudged(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // Ids for the kinds that declare, from 1; 0 once 255 are given, and
    // for a kind that cannot tell (`cannotTellWhy` set), which is noted.
    static std::uint8_t registerDrawnKind(const std::type_info& kind, const char* cannotTellWhy);
    static std::uint8_t registerDrawnKindAs(const std::type_info& kind, const std::type_info& base);
    // Whether the node is of exactly the kind that declared its rectangle,
    // one that tells, and its next visit changes nothing but what is drawn:
    // then its rectangle holds all it draws itself, for a subtree's.
    bool answersForSubtree() const;

    void childrenAlloc() { _children.reserve(4); }
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // The order every kind of node draws its sorted children in: those
    // below zero, the node itself, then the rest. A second list (the
    // protected children) splits the same way inside the first one's split:
    // its children below zero after the first list's, its others before.
    void visitChildrenAroundSelf(Renderer* renderer, uint32_t flags, const Vector<Node*>* inner = nullptr);
    static void stampBoundsPath(Node* from);
    // Whether the subtree of `root` lies below a node that caches bounds.
    static void watchBounds(Node* root, bool watched);
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    // What every child list does once `child` is in it: the parent link,
    // the order of arrival, the running tree's enter calls and the cascades.
    void adoptChild(Node* child);
    // The colour and opacity this node passes down, given to `child` just
    // added; the siblings already have them.
    virtual void cascadeToAdoptedChild(Node* child);
    // Both cascades run again over every child: for the kinds whose
    // cascades reach more than their children, as what they add to.
    void cascadeInFull() {
        if (_cascadeColorEnabled) updateCascadeColor();
        if (_cascadeOpacityEnabled) updateCascadeOpacity();
    }
    // What every child list does before `child` leaves it: the running
    // tree's exit calls, the cleanup when asked, no parent.
    void releaseChild(Node* child, bool cleanup);
    // Empties `list`, releasing each child. The list is emptied first, so an
    // exit hook that looks at it sees no child being released under it.
    void releaseAllChildren(Vector<Node*>& list, bool cleanup);
    // Calls `step` on each node of `list` in turn, by index (a handler it
    // runs may add or remove siblings), holding the node for the call: a
    // handler may also take the node itself out of the list.
    template <class Step>
    static void eachHeld(const Vector<Node*>& list, Step step) {
        if (list.empty()) return;
        const WalkLevel level(Walk::RUNNING);
        if (!level) return;
        for (ssize_t i = 0; i < list.size(); ++i) {
            Node* node = list.at(i);
            node->retain();
            step(node);
            node->release();
        }
    }
    // The angles have changed: the quaternion is theirs again, no longer
    // one given by setRotationQuat.
    void updateRotationQuat() {
        if (_extras) _extras->quatGiven = false;
    }
    // The rotation as a quaternion: the one given by setRotationQuat, else
    // made from the angles (the Z rotation only while both Z angles agree;
    // an unequal pair is applied in the transform itself).
    Quaternion rotationQuat() const;
    // The two ways _transform is rebuilt: with a rotation, rotation skew or
    // skew, and the plain kind most nodes are.
    [[gnu::noinline]] void buildTransformWithTurns(const Quaternion& quat) const;
    void buildTransformWithoutTurns() const;
    // The additional transform kept apart from, and applied after, the
    // node's own.
    [[gnu::noinline]] void applyAdditionalTransform(Mat4* additional, bool rebuilt) const;
    // What processParentFlags does, inlined into the visit.
    uint32_t updateModelView(const Mat4& parentTransform, uint32_t parentFlags, bool visibleByCamera);
    void markTransformDirty() {
        _transformUpdated = true;
        _transformDirty = true;
        _inverseDirty = true;
        noteDrawnBoundsChange();
    }
    bool doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;

    // The services a node reaches, one record for every node given the same
    // four (nearly all nodes of a Director): a node is made by the thousand.
    // Each node still retains the scheduler, action manager and event
    // dispatcher itself, so the record never outlives what it points at.
    struct Services {
        Director* director;
        Scheduler* scheduler;
        ActionManager* actionManager;
        EventDispatcher* eventDispatcher;
        int users;
        Services* next;
    };
    Director* director() const { return _services->director; }
    Scheduler* scheduler() const { return _services->scheduler; }
    ActionManager* actionManager() const { return _services->actionManager; }
    EventDispatcher* eventDispatcher() const { return _services->eventDispatcher; }
    // Moves the node to the record of these four (retaining nothing).
    void useServices(Director* director, Scheduler* scheduler, ActionManager* actionManager,
                     EventDispatcher* eventDispatcher);
    static void leaveServices(Services* left);
    // The records in use, the latest first: a Director's nodes find theirs
    // at once.
    static Services* s_servicesInUse;

    struct NodeCallbacks;
    // What few nodes ever set, made on the first write: a node is made by
    // the thousand, and most have no name, user data, script update,
    // components or 3D rotation.
    struct NodeExtras {
        std::string name;
        size_t hashOfName = 0;
        void* userData = nullptr;
        Ref* userObject = nullptr;
        ComponentContainer* componentContainer = nullptr;
        // The program to go back to after the grey or dark look. Retained:
        // the program cache may have let it go (a Director reset drops the
        // cache) by the time the look is restored.
        GLProgram* rememberedProgram = nullptr;
        PhysicsBody* physicsBody = nullptr;
        Vec2 normalizedPosition;
        float rotationX = 0.0f;
        float rotationY = 0.0f;
        // What setRotationQuat was given, while no angle has been set since:
        // the angles read back from it need not make it again exactly.
        Quaternion givenQuat;
        bool quatGiven = false;
        float positionZ = 0.0f;
        float skewX = 0.0f;
        float skewY = 0.0f;
        // Made on the first request: most nodes never convert a point.
        Mat4* inverse = nullptr;
        // [0] the additional matrix, [1] the transform without it.
        Mat4* additionalTransform = nullptr;
        int updateScriptHandler = 0;
        // Nodes whose parent this is without being held here.
        std::vector<Node*> looseChildren;
        // The node whose link (linkedNode) this node is, while it has no
        // parent; it holds this node, so outlives the pointer.
        Node* linkHolder = nullptr;
        // Dispatchers other than the node's own that were given a
        // scene-graph listener for it: they hold the node by a bare pointer.
        std::vector<WeakPtr<EventDispatcher>> otherDispatchers;
        // Null until a callback is set.
        NodeCallbacks* callbacks = nullptr;
        // Owned; set on a node that keeps its children's rectangles.
        ChildCull* childCull = nullptr;
    };
    void forgetLooseChild(Node* child);
    Node* linkHolderOf() const { return _extras ? _extras->linkHolder : nullptr; }
    // What canAdopt and canLink share: `node` (a `what`) below this node
    // closes no cycle and keeps the tree within the depth limit.
    bool fitsBelow(const Node* node, const char* caller, const char* what) const;
    // Whether `node` is `root` or below it, and in `height` the most levels
    // below `root` (0 for a leaf). Below is what each node holds and what
    // is linked to it unheld: the parent links a depth counts.
    static bool reachesBelow(const Node* root, const Node* node, int* height);
    // A dispatcher that is not the node's own registers a listener for it;
    // the node leaves that dispatcher as well when it dies.
    void noteOtherDispatcher(EventDispatcher* dispatcher);
    NodeExtras& extras() {
        if (!_extras) _extras = new NodeExtras();
        return *_extras;
    }
    // Z position and skew are read where the transform is rebuilt, and are
    // zero for nearly every node.
    float positionZ() const { return _extras ? _extras->positionZ : 0.0f; }
    float skewX() const { return _extras ? _extras->skewX : 0.0f; }
    float skewY() const { return _extras ? _extras->skewY : 0.0f; }
    Mat4* additionalTransform() const { return _extras ? _extras->additionalTransform : nullptr; }

    // What a position setter writes, and a sprite's setter reads, shares
    // the object's first cache line with its vtable pointer: a script that
    // moves many nodes far from the caches waits for one line a node. The
    // bytes come first: they fill the end of the Ref part.
    bool _visible = true;
    // A sprite's "changed since its batch node last updated it" (Sprite),
    // kept here for the line above.
    bool _recursiveDirty = false;
    bool _running = false;
    Vec2 _position;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    mutable bool _additionalTransformDirty = false;
    bool _transformUpdated = true;
    bool _contentSizeDirty = true;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    bool _ignoreAnchorPointForPosition = false;
    unsigned short _cameraMask = 1;
    bool _reorderChildDirty = false;
    // Some ancestor caches the bounds its children draw within; read by
    // every transform setter.
    bool _boundsWatched = false;

    // Then what the visit and the transform read.
    mutable Mat4 _transform;
    Mat4 _modelViewTransform;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _globalZOrder = 0.0f;

    std::int64_t _localZOrderAndArrival = 0;
    Vector<Node*> _children;
    Node* _parent = nullptr;
    GLProgramState* _glProgramState = nullptr;
    // Never null.
    Services* _services = nullptr;
    // Null until a rarely used field is written.
    NodeExtras* _extras = nullptr;
    // The actions' pointers to this node, cleared when it dies.
    ActionAim* _aimedBy = nullptr;
    // The epoch of the last change at or below this node that its caching
    // ancestor has to see.
    std::uint32_t _boundsStamp = 0;
    int _tag = INVALID_TAG;
    // The kinds of ScriptSupport.h, all below 256.
    uint8_t _scriptType = 0;
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    DrawnRect _drawnRect = DrawnRect::CANNOT_TELL;
    // Which kind declared _drawnRect; 0 for none, and 0 once the node is
    // found to be of another class (a subclass that did not declare).
    mutable std::uint8_t _drawnKind = 0;
    // The flags below share a byte.
    bool _cascadeColorEnabled : 1;
    bool _cascadeOpacityEnabled : 1;
    bool _isCsb : 1;
    // Whether setName was called: a node given the empty name is found by
    // it, one never named is not.
    bool _named : 1;
    // _parent does not hold this node: it is in its looseChildren.
    bool _parentIsLoose : 1;
    // This node keeps its children's drawn bounds (the children below it
    // are watched).
    bool _cachesChildBounds : 1;
    // Read at enter and exit only: off the first line.
    bool _isTransitionFinished : 1;
    // Whether _drawnKind was checked against the node's own class, which is
    // known only once construction is over and never changes after.
    mutable bool _drawnKindChecked : 1;

    struct NodeCallbacks {
        std::function<void()> onEnter;
        std::function<void()> onExit;
        std::function<void()> onEnterTransitionDidFinish;
        std::function<void()> onExitTransitionDidStart;
    };
    void setCallback(std::function<void()> NodeCallbacks::*slot, const std::function<void()>& callback);
    const std::function<void()>& callback(std::function<void()> NodeCallbacks::*slot) const;
    void runCallback(std::function<void()> NodeCallbacks::*slot) const {
        if (_extras && _extras->callbacks && _extras->callbacks->*slot) (_extras->callbacks->*slot)();
    }

    static std::uint32_t s_globalOrderOfArrival;
    static int s_attachedNodeCount;
    static std::uint32_t s_boundsEpoch;
    inline static int s_walkDepth[static_cast<int>(Walk::COUNT)] = {};
    inline static bool s_walkLogged[static_cast<int>(Walk::COUNT)] = {};
    inline static bool s_walkRefused[static_cast<int>(Walk::COUNT)] = {};

    friend class ChildCull;
    friend class PhysicsBody;
    friend class Action;
    friend class EventDispatcher;

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

}  // namespace cairn
