/*
 * Keeps listeners grouped by listener ID and delivers events to them in priority order: negative
 * fixed priorities, then scene-graph listeners from the topmost node down, then positive ones.
 * dispatchEvent turns marked nodes into dirty flags, re-sorts the lists the event needs, runs the
 * callbacks and ends with updateListeners. While _inDispatch is above 0 the lists keep their
 * entries: additions wait in _toAddedListeners and removed listeners are only marked unregistered,
 * until the outermost delivery cleans up. A registration holds one reference to its listener,
 * dropped when its entry leaves the lists or the queue.
 */
#include "scene2d/EventDispatcher.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "core/EventCustom.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerFocus.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerMouse.h"
#include "core/EventListenerTouch.h"
#include "core/EventTouch.h"
#include "core/Touch.h"
#include "scene2d/Camera.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace event_dispatcher_detail {

const char* const kControllerListenerID = "__cc_controller";

// Keeps the in-delivery depth right on every way out of a delivery.
class DispatchGuard {
public:
    explicit DispatchGuard(int& count) : _count(count) { ++_count; }
    ~DispatchGuard() { --_count; }
    // A copy would lower the counter on destruction without having raised it.
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _count;
};

// Maps an event to the key its listeners are stored under. A custom event uses its own name, so
// each name has a separate list.
EventListener::ListenerID listenerIDForEvent(Event* event) {
    switch (event->getType()) {
        case Event::Type::KEYBOARD:
            return EventListenerKeyboard::LISTENER_ID;
        case Event::Type::ACCELERATION:
            return EventListenerAcceleration::LISTENER_ID;
        case Event::Type::MOUSE:
            return EventListenerMouse::LISTENER_ID;
        case Event::Type::FOCUS:
            return EventListenerFocus::LISTENER_ID;
        case Event::Type::GAME_CONTROLLER:
            return kControllerListenerID;
        case Event::Type::CUSTOM:
            return static_cast<EventCustom*>(event)->getEventName();
        default:
            // Touch events never take the general road.
            return EventListener::ListenerID();
    }
}

// Releases happen only once the dispatcher's own state is consistent again:
// the last release can run a listener's destructor, and whatever that frees
// (a node captured by a callback, say) may call back into the dispatcher.
void releaseAll(std::vector<EventListener*>& listeners) {
    for (auto* listener : listeners) listener->release();
    listeners.clear();
}

bool hasListener(const std::vector<EventListener*>* list, EventListener* listener) {
    return list && std::find(list->begin(), list->end(), listener) != list->end();
}

}  // namespace event_dispatcher_detail

// ---------------------------------------------------------------------------
// EventListenerVector

EventDispatcher::EventListenerVector::EventListenerVector()
    : _fixedListeners(nullptr), _sceneGraphListeners(nullptr), _gt0Index(0) {}

// Frees the two vectors only. The references held on the listeners belong to the dispatcher, which
// has to release them itself.
EventDispatcher::EventListenerVector::~EventListenerVector() {
    delete _sceneGraphListeners;
    delete _fixedListeners;
}

size_t EventDispatcher::EventListenerVector::size() const {
    size_t ret = 0;
    if (_sceneGraphListeners) ret += _sceneGraphListeners->size();
    if (_fixedListeners) ret += _fixedListeners->size();
    return ret;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return (_sceneGraphListeners == nullptr || _sceneGraphListeners->empty()) &&
           (_fixedListeners == nullptr || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    // Priority 0 is the mark of a scene-graph listener, so the priority must be set before the
    // listener is pushed: it alone decides which list takes it.
    if (listener->getFixedPriority() == 0) {
        if (_sceneGraphListeners == nullptr) {
            _sceneGraphListeners = new std::vector<EventListener*>();
            _sceneGraphListeners->reserve(100);
        }
        _sceneGraphListeners->push_back(listener);
    } else {
        if (_fixedListeners == nullptr) {
            _fixedListeners = new std::vector<EventListener*>();
            _fixedListeners->reserve(100);
        }
        _fixedListeners->push_back(listener);
    }
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners() {
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners() {
    delete _fixedListeners;
    _fixedListeners = nullptr;
    // The index counts the negative entries of the list just deleted. A list created later starts
    // from 0 until its first sort sets the index again.
    _gt0Index = 0;
}

void EventDispatcher::EventListenerVector::clear() {
    clearSceneGraphListeners();
    clearFixedListeners();
}

// ---------------------------------------------------------------------------
// Construction

EventDispatcher::EventDispatcher() : _inDispatch(0), _isEnabled(false), _nodePriorityIndex(0) {
    _toAddedListeners.reserve(50);
    _toRemovedListeners.reserve(50);
    // Shielded from removeAllEventListeners.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    // Every listener goes, the reserved ones too.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

// ---------------------------------------------------------------------------
// Node bookkeeping

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    _nodeListenersMap[node].push_back(listener);
}

// A node whose last listener goes also loses its map entry. visitTarget and markNodeDirty take the
// mere presence of an entry to mean that the node has listeners.
void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end()) return;
    auto& listeners = found->second;
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
    if (listeners.empty()) _nodeListenersMap.erase(found);
}

void EventDispatcher::markNodeDirty(Node* node) {
    // Only the node is kept; its subtree is walked when the listeners are
    // next needed, once however many of its nodes were marked, so a chain
    // whose every level sorts its children costs its length, not its
    // square.
    if (node == nullptr || _nodeListenersMap.empty()) return;
    // A leaf without listeners moves none (a listener added later has its
    // order sorted then), and most nodes are such leaves: each is marked as
    // it enters the scene.
    if (node->getChildren().empty() && _nodeListenersMap.find(node) == _nodeListenersMap.end()) return;
    _dirtyNodes.insert(node);
}

void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (_dirtyNodes.empty()) return;
    if (!_nodeListenersMap.empty()) {
        // A node marked below another marked one is met once, and so is
        // everything below it. Iterative: a deep tree costs no stack.
        std::unordered_set<Node*> seen;
        // Holds nodes still to be looked at. Since seen is shared by all the roots, a root lying
        // inside a subtree already walked is skipped at once.
        std::vector<Node*> pending;
        for (Node* root : _dirtyNodes) {
            if (!seen.insert(root).second) continue;
            pending.push_back(root);
            while (!pending.empty()) {
                Node* node = pending.back();
                pending.pop_back();
                auto found = _nodeListenersMap.find(node);
                if (found != _nodeListenersMap.end())
                    for (auto* listener : found->second)
                        setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
                for (Node* child : node->getChildren())
                    if (child && seen.insert(child).second) pending.push_back(child);
            }
        }
    }
    // Cleared even when no node has listeners, because the marks then have nothing to re-sort.
    _dirtyNodes.clear();
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (target == nullptr) return;
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (auto* listener : found->second) listener->setPaused(true);
    }
    // Listeners queued during a delivery are not in _nodeListenersMap yet, so the queue has to be
    // searched for this node separately.
    for (auto* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(true);
    }
    if (recursive) {
        for (auto* child : target->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (target == nullptr) return;
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (auto* listener : found->second) listener->setPaused(false);
    }
    for (auto* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(false);
    }
    // The node may have re-entered the scene somewhere else.
    markNodeDirty(target);
    if (recursive) {
        for (auto* child : target->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

// ---------------------------------------------------------------------------
// Registration

void EventDispatcher::addEventListener(EventListener* listener) {
    // Adding straight away during a delivery would change vectors that are being walked and could
    // offer the running event to the newcomer. The queue puts it off until updateListeners.
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    // One reference per registration, taken on both paths. forceAddEventListener takes none, so
    // emptying the queue later does not count the listener twice.
    listener->retain();
}

// Puts the listener into the list for its ID, creating that list if needed, and marks the order as
// stale. Nothing is sorted here; sortEventListeners does it when an event for this ID is next
// dispatched.
void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    EventListenerVector* listeners = nullptr;
    auto found = _listenerMap.find(listenerID);
    if (found == _listenerMap.end()) {
        listeners = new EventListenerVector();
        _listenerMap.emplace(listenerID, listeners);
    } else {
        listeners = found->second;
    }
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        if (node) {
            associateNodeAndEventListener(node, listener);
            // A listener on a node that is not running starts paused and gets no events until
            // resumeEventListenersForTarget clears the flag.
            if (!node->isRunning()) listener->setPaused(true);
        }
    } else {
        setDirty(listenerID, DirtyFlag::FIXED_PRIORITY);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (listener == nullptr || node == nullptr) {
        log("EventDispatcher: a scene-graph registration needs a listener and a node");
        return;
    }
    // A listener removed during the current delivery is already unregistered, so it passes this
    // test and can be added again before its old entry is erased. cleanToRemovedListeners sorts
    // out the two entries.
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) return;

    // Node, priority and registered flag must be in place before addEventListener, which picks the
    // list and links the node from them.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    // A node leaves only its own dispatcher when it dies: any other one must
    // be told, or it keeps the dead node.
    if (node->getEventDispatcher() != this) node->noteOtherDispatcher(this);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (listener == nullptr) {
        log("EventDispatcher: a fixed-priority registration needs a listener");
        return;
    }
    // Priority 0 would send the listener to the scene-graph list without a node to rank it by.
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) return;

    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

// Registers the callback with fixed priority 1, so it runs after the negative fixed and the
// scene-graph listeners of the same event. A listener that fails checkAvailable is still returned,
// but unregistered.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener && listener->checkAvailable()) {
        listener->setAssociatedNode(nullptr);
        listener->setFixedPriority(1);
        listener->setRegistered(true);
        listener->setPaused(false);
        addEventListener(listener);
    }
    return listener;
}

// ---------------------------------------------------------------------------
// Removal

void EventDispatcher::removeQueuedListener(EventListener* listener, std::vector<EventListener*>& toRelease) {
    auto it = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (it == _toAddedListeners.end()) return;
    listener->setRegistered(false);
    _toAddedListeners.erase(it);
    toRelease.push_back(listener);
}

// Removes one listener wherever it is: in a list, in the queue, or in both after being added again
// within a delivery. Outside a delivery the entry goes at once; during one it stays as an
// unregistered placeholder.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener == nullptr) return;
    std::vector<EventListener*> toRelease;

    if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) != _toRemovedListeners.end()) {
        // Already removed in this delivery. When it has been registered
        // again since, the new registration waits in the to-add list and is
        // the one being removed now.
        if (listener->isRegistered()) {
            removeQueuedListener(listener, toRelease);
            event_dispatcher_detail::releaseAll(toRelease);
        }
        return;
    }

    bool isFound = false;
    for (auto iter = _listenerMap.begin(); iter != _listenerMap.end(); ++iter) {
        EventListenerVector* listeners = iter->second;
        auto removeFrom = [&](std::vector<EventListener*>* list) -> bool {
            if (list == nullptr) return false;
            auto it = std::find(list->begin(), list->end(), listener);
            if (it == list->end()) return false;
            // This extra reference pays for the second owner. Take a listener held only by its
            // registration: the count goes from 1 to 2. Outside a delivery it is put in toRelease
            // twice, here and after the loop, and falls to 0. During a delivery it is released
            // once, and the remaining reference belongs to _toRemovedListeners until the clean-up.
            listener->retain();
            listener->setRegistered(false);
            if (Node* node = listener->getAssociatedNode()) {
                dissociateNodeAndEventListener(node, listener);
                listener->setAssociatedNode(nullptr);
            }
            if (_inDispatch == 0) {
                list->erase(it);
                toRelease.push_back(listener);
            } else {
                // Left in place so that running walks keep their indices;
                // the clean-up erases it and drops this reference.
                _toRemovedListeners.push_back(listener);
            }
            return true;
        };

        if (removeFrom(listeners->getSceneGraphPriorityListeners())) {
            isFound = true;
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else if (removeFrom(listeners->getFixedPriorityListeners())) {
            isFound = true;
            setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }

        if (isFound) {
            // Cannot be true during a delivery, because the removed entry is still in its vector.
            // A list that a running walk points to is therefore not deleted here.
            if (listeners->empty()) {
                _priorityDirtyFlagMap.erase(iter->first);
                delete listeners;
                _listenerMap.erase(iter);
            }
            // The erase above makes iter invalid, so the loop must end here and not reach its
            // increment.
            break;
        }
    }

    if (isFound) {
        // The reference taken at registration.
        toRelease.push_back(listener);
    } else {
        removeQueuedListener(listener, toRelease);
    }
    event_dispatcher_detail::releaseAll(toRelease);
}

// Unregisters every listener under one ID, queued ones included. During a delivery the entries
// stay in the vectors with their registration reference, and updateListeners erases and releases
// them by their cleared registered flag, without the help of _toRemovedListeners.
void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID) {
    std::vector<EventListener*> toRelease;
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second;
        auto removeAll = [&](std::vector<EventListener*>* list) {
            if (list == nullptr) return;
            for (auto* listener : *list) {
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                // Each listener leaves with just its registration reference, since this path takes
                // no extra one as removeEventListener does.
                if (_inDispatch == 0) toRelease.push_back(listener);
            }
            if (_inDispatch == 0) list->clear();
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) {
            delete listeners;
            _listenerMap.erase(found);
        }
    }

    // Queued listeners are not in _listenerMap. Left in the queue, they would be registered by the
    // clean-up although their ID was just removed.
    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            toRelease.push_back(listener);
            it = _toAddedListeners.erase(it);
        } else {
            ++it;
        }
    }
    event_dispatcher_detail::releaseAll(toRelease);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType) {
    switch (listenerType) {
        case EventListener::Type::TOUCH_ONE_BY_ONE:
            removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
            break;
        case EventListener::Type::TOUCH_ALL_AT_ONCE:
            removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
            break;
        case EventListener::Type::KEYBOARD:
            removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID);
            break;
        case EventListener::Type::MOUSE:
            removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID);
            break;
        case EventListener::Type::ACCELERATION:
            removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
            break;
        default:
            // Focus, controller and custom listeners are not removed by type.
            break;
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (target == nullptr) return;
    // These two containers are keyed by the node pointer. Both entries must go here, as the node
    // may be about to be destroyed.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // A copy, because removeEventListener shortens the node's own vector and erases its map
        // entry with the last listener, which would break a loop over the original.
        std::vector<EventListener*> listeners = found->second;
        for (auto* listener : listeners) removeEventListener(listener);
    }

    // Queued listeners get their entry in _nodeListenersMap only when they are really added, so
    // the loop above did not see them.
    std::vector<EventListener*> toRelease;
    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            toRelease.push_back(listener);
            it = _toAddedListeners.erase(it);
        } else {
            ++it;
        }
    }
    event_dispatcher_detail::releaseAll(toRelease);

    if (recursive) {
        for (auto* child : target->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
    // The IDs are gathered first because removing one can erase its entry from _listenerMap, which
    // would upset a loop over that map.
    std::vector<EventListener::ListenerID> types;
    types.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first)) {
            cleanMap = false;
        } else {
            types.push_back(entry.first);
        }
    }
    for (const auto& type : types) removeEventListenersForListenerID(type);

    if (_inDispatch == 0 && cleanMap) {
        for (auto& entry : _listenerMap) delete entry.second;
        _listenerMap.clear();
    }
}

// ---------------------------------------------------------------------------
// Priority

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (listener == nullptr) return;
    for (auto& entry : _listenerMap) {
        auto* fixedListeners = entry.second->getFixedPriorityListeners();
        if (!event_dispatcher_detail::hasListener(fixedListeners, listener)) continue;
        if (listener->getFixedPriority() != fixedPriority) {
            listener->setFixedPriority(fixedPriority);
            setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }
        return;
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag) {
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end()) {
        _priorityDirtyFlagMap.emplace(listenerID, flag);
    } else {
        // Flags are combined, so a list waiting for a fixed-priority sort can also wait for a
        // scene-graph sort without either request being lost.
        found->second = static_cast<DirtyFlag>(static_cast<int>(flag) | static_cast<int>(found->second));
    }
}

// Answers by whether a list exists under the ID, not by whether an enabled or unpaused listener is
// in it.
bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    return getListeners(listenerID) != nullptr;
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const {
    auto found = _listenerMap.find(listenerID);
    return found == _listenerMap.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------
// Sorting

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end() || found->second == DirtyFlag::NONE) return;
    const int dirtyFlag = static_cast<int>(found->second);
    // Cleared before the sorting, so that the branch without a running scene can set its flag
    // again without it being wiped afterwards.
    found->second = DirtyFlag::NONE;

    if (dirtyFlag & static_cast<int>(DirtyFlag::FIXED_PRIORITY)) sortEventListenersOfFixedPriority(listenerID);

    if (dirtyFlag & static_cast<int>(DirtyFlag::SCENE_GRAPH_PRIORITY)) {
        Node* rootNode = SceneHost::get()->getRunningScene();
        if (rootNode) {
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        } else {
            // Try again on the next delivery.
            _priorityDirtyFlagMap[listenerID] = DirtyFlag::SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr) return;
    auto* fixedListeners = listeners->getFixedPriorityListeners();
    if (fixedListeners == nullptr) return;

    // Ascending, so the lowest number is served first. The sort is stable: listeners with equal
    // priority keep the order they already had.
    std::stable_sort(fixedListeners->begin(), fixedListeners->end(), [](EventListener* l1, EventListener* l2) {
        return l1->getFixedPriority() < l2->getFixedPriority();
    });

    // Counts the negative priorities, which lead the sorted list. Priorities -2, -1 and 3 give an
    // index of 2: entries 0 and 1 run before the scene-graph listeners, entry 2 after them.
    int index = 0;
    for (auto* listener : *fixedListeners) {
        if (listener->getFixedPriority() >= 0) break;
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners == nullptr) return;
    auto* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
    if (sceneGraphListeners == nullptr) return;

    // Every rank goes back to 0 rather than the map being emptied: the walk
    // then finds its entries in place instead of allocating them anew. A
    // node the walk does not reach keeps 0 and ranks below every reached
    // node.
    _nodePriorityIndex = 0;
    for (auto& entry : _nodePriorityMap) entry.second = 0;
    visitTarget(rootNode, true);

    // Ranks are looked up once per listener rather than once per comparison.
    std::vector<std::pair<int, EventListener*>> ranked;
    ranked.reserve(sceneGraphListeners->size());
    for (auto* listener : *sceneGraphListeners) {
        auto found = _nodePriorityMap.find(listener->getAssociatedNode());
        ranked.emplace_back(found == _nodePriorityMap.end() ? 0 : found->second, listener);
    }
    // The highest rank comes first, so the node visited last in drawing order is offered the event
    // first. Stability keeps two listeners on the same node in their existing order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const std::pair<int, EventListener*>& a, const std::pair<int, EventListener*>& b) {
                         return a.first > b.first;
                     });
    for (size_t i = 0; i < ranked.size(); ++i) (*sceneGraphListeners)[i] = ranked[i].second;
}

// Walks the tree in drawing order and collects nodes that have listeners into buckets by global
// z-order; the root call then numbers them from 1. Take a parent P with children A at local z -1
// and B at 2, all with the same global z and a listener each: the ranks are A 1, P 2 and B 3, so
// events reach B, then P, then A.
void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    // The loops below split the children at the first one with a z-order of 0 or more, which is
    // only right when they are in ascending order.
    node->sortAllChildren();

    const auto& children = node->getChildren();
    auto it = children.begin();
    const auto end = children.end();
    const bool hasListeners = _nodeListenersMap.find(node) != _nodeListenersMap.end();

    if (it != end) {
        // Children below zero are drawn before their parent.
        for (; it != end; ++it) {
            Node* child = *it;
            if (child == nullptr || child->getLocalZOrder() >= 0) break;
            visitTarget(child, false);
        }
        if (hasListeners) _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
        for (; it != end; ++it) {
            Node* child = *it;
            if (child) visitTarget(child, false);
        }
    } else if (hasListeners) {
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    }

    // Ranks are given once, after the recursion has filled the buckets for the whole tree.
    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap) {
            if (!entry.second.empty()) globalZOrders.push_back(entry.first);
        }
        // Global z-order outranks tree position: each node of a lower bucket is numbered before
        // any node of a higher one. Within a bucket the order of the walk stands.
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float globalZ : globalZOrders) {
            for (Node* n : _globalZOrderNodeMap[globalZ]) _nodePriorityMap[n] = ++_nodePriorityIndex;
        }
        // The buckets are emptied but kept, with their capacity, for the
        // next walk; only an unusual spread of global z-orders drops them.
        if (_globalZOrderNodeMap.size() > 32) {
            _globalZOrderNodeMap.clear();
        } else {
            for (auto& entry : _globalZOrderNodeMap) entry.second.clear();
        }
    }
}

// ---------------------------------------------------------------------------
// Delivery

bool EventDispatcher::isDeliverable(const EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// Entries are read by index, with the size read anew: a listener removed
// during the delivery stays in place and is skipped, and once a step
// answers true the lists may already have been cleaned up, so nothing is
// read after it.
bool EventDispatcher::offerFixed(const std::vector<EventListener*>& fixed, size_t& next, size_t end,
                                 const std::function<bool(EventListener*)>& onEvent) {
    // next belongs to the caller, so the second call carries on where the first one stopped and no
    // listener is offered the event twice.
    for (; next < end && next < fixed.size(); ++next) {
        EventListener* listener = fixed[next];
        if (isDeliverable(listener) && onEvent(listener)) return true;
    }
    return false;
}

// Runs a delivery in three parts: fixed listeners before gt0Index, the given scene-graph phase,
// then the remaining fixed listeners. A true answer from either of the first two ends it. The
// order is only right after the list has been sorted, since gt0Index is worked out there.
template <typename Phase>
void EventDispatcher::deliverAroundFixed(const std::vector<EventListener*>* fixed, int gt0Index,
                                         const std::function<bool(EventListener*)>& onEvent, Phase&& sceneGraphPhase) {
    size_t next = 0;
    if (fixed && offerFixed(*fixed, next, static_cast<size_t>(gt0Index), onEvent)) return;
    if (sceneGraphPhase()) return;
    if (fixed) offerFixed(*fixed, next, fixed->size(), onEvent);
}

// Plain delivery, with no regard to cameras. Scene-graph listeners are tested just before their
// turn, so one that an earlier callback paused, disabled or removed is passed over.
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent) {
    auto* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
    deliverAroundFixed(listeners->getFixedPriorityListeners(), listeners->getGt0Index(), onEvent, [&]() {
        if (!sceneGraphListeners) return false;
        for (size_t j = 0; j < sceneGraphListeners->size(); ++j) {
            EventListener* listener = (*sceneGraphListeners)[j];
            if (isDeliverable(listener) && onEvent(listener)) return true;
        }
        return false;
    });
}

// Used for touch and mouse events. Scene-graph listeners are offered the event camera by camera,
// from the last camera to the first, and only where the node's camera mask shares a bit with the
// camera's flag. Fixed listeners have no node and are served without a camera.
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const std::function<bool(EventListener*)>& onEvent) {
    auto* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
    deliverAroundFixed(listeners->getFixedPriorityListeners(), listeners->getGt0Index(), onEvent, [&]() {
        Scene* scene = SceneHost::get()->getRunningScene();
        // Without a running scene there are no cameras to go through, so this phase serves nobody.
        // Answering false lets the positive fixed listeners still have their turn.
        if (!scene || !sceneGraphListeners) return false;
        std::vector<EventListener*> sceneListeners;
        sceneListeners.reserve(sceneGraphListeners->size());
        for (auto* listener : *sceneGraphListeners)
            if (isDeliverable(listener)) sceneListeners.push_back(listener);

        // Callbacks may add or remove cameras; the copy keeps the walk
        // stable and its references keep a removed camera alive until
        // the walk is over.
        const std::vector<Camera*>& sceneCameras = scene->getCameras();
        std::vector<Camera*> cameras(sceneCameras.begin(), sceneCameras.end());
        for (auto* camera : cameras) camera->retain();

        bool stopped = false;
        for (auto rit = cameras.rbegin(); rit != cameras.rend() && !stopped; ++rit) {
            Camera* camera = *rit;
            if (!camera->isVisible()) continue;
            Camera::_visitingCamera = camera;
            const auto cameraFlag = static_cast<unsigned int>(camera->getCameraFlag());
            for (auto* listener : sceneListeners) {
                Node* node = listener->getAssociatedNode();
                // Removing a listener sets its node to null, so this test also skips one that was
                // removed after sceneListeners was filled. For a mask of 3, cameras with flag 1 or
                // 2 match and one with flag 4 does not.
                if (node == nullptr || (static_cast<unsigned int>(node->getCameraMask()) & cameraFlag) == 0) continue;
                if (onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        // Set back on both ways out of the loop, stopped or finished, so that the positive fixed
        // listeners served next do not run under the last camera.
        Camera::_visitingCamera = nullptr;

        for (auto* camera : cameras) camera->release();
        return stopped;
    });
}

// Entry point for events of every type. While the dispatcher is disabled an event is dropped, not
// kept for later. Callbacks may dispatch further events: those run at once, nested, and leave the
// clean-up to the outermost call.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled || event == nullptr) return;

    // Has to come before the sorting, which looks only at the per-ID dirty flags and knows nothing
    // of marked nodes.
    updateDirtyFlagForSceneGraph();

    // Stays in force until the function returns, clean-up included, which is why updateListeners
    // sees a depth of 1 in the outermost delivery.
    event_dispatcher_detail::DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID listenerID = event_dispatcher_detail::listenerIDForEvent(event);
    sortEventListeners(listenerID);

    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        auto onEvent = [event](EventListener* listener) -> bool {
            Node* target = listener->getAssociatedNode();
            // The target is set anew for each listener, and is null for fixed-priority ones. The
            // stop flag is read after the callback, so the listener that stops an event is the
            // last to receive it.
            event->setCurrentTarget(target, target);
            listener->_onEvent(event);
            return event->isStopped();
        };
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(found->second, onEvent);
        } else {
            dispatchEventToListeners(found->second, onEvent);
        }
    }

    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // The event lives on the stack and delivery ends before the function returns, so a callback
    // must not keep a pointer to it.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// Delivers a touch event in two rounds. First each touch is offered on its own to the one-by-one
// listeners, which may claim and swallow it; then the touches left over go as one group to the
// all-at-once listeners.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (oneByOneListeners == nullptr && allAtOnceListeners == nullptr) return;

    // Swallowed touches are taken out of what the all-at-once listeners see.
    const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
    std::vector<Touch*> mutableTouches(event->getTouches());
    // Position of the current touch within the shrinking mutableTouches. With touches A, B and C
    // where A and C are swallowed: A is erased at 0 and the index stays 0, B is kept and moves it
    // to 1, C is erased at 1, and B alone remains.
    size_t mutableIndex = 0;

    if (oneByOneListeners) {
        for (size_t t = 0; t < event->getTouches().size(); ++t) {
            Touch* touch = event->getTouches()[t];
            bool isSwallowed = false;

            auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                // Removed earlier in this delivery.
                if (!listener->isRegistered()) return false;

                Node* target = listener->getAssociatedNode();
                event->setCurrentTarget(target, target);
                bool isClaimed = false;
                auto& claimed = listener->_claimedTouches;
                const EventTouch::EventCode eventCode = event->getEventCode();

                if (eventCode == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // Only claimed touches lead to the later moved, ended and cancelled
                        // callbacks. A listener that removed itself inside onTouchBegan records no
                        // claim.
                        if (isClaimed && listener->isRegistered()) claimed.push_back(touch);
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    isClaimed = true;
                    // The claim is looked up again after the callback, which
                    // may itself have changed the listener's claims.
                    auto forget = [&]() {
                        if (!listener->isRegistered()) return;
                        auto it = std::find(claimed.begin(), claimed.end(), touch);
                        if (it != claimed.end()) claimed.erase(it);
                    };
                    switch (eventCode) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                            break;
                        case EventTouch::EventCode::ENDED:
                            if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
                            forget();
                            break;
                        case EventTouch::EventCode::CANCELLED:
                            if (listener->onTouchCancelled) listener->onTouchCancelled(touch, event);
                            forget();
                            break;
                        default:
                            break;
                    }
                }

                if (event->isStopped()) {
                    // The clean-up may erase list entries and destroy listeners, this one
                    // included, so the lambda returns straight after it without touching listener
                    // or claimed again.
                    updateListeners(event);
                    return true;
                }

                // A swallowed touch goes to no further one-by-one listener. A claim without
                // _needSwallow lets the touch travel on, so several listeners can claim the same
                // one.
                if (isClaimed && listener->isRegistered() && listener->_needSwallow) {
                    if (isNeedsMutableSet && mutableIndex < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(mutableIndex));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            // The clean-up already ran inside the callback that saw the stop, so this leaves
            // without calling updateListeners a second time.
            if (event->isStopped()) return;
            if (!isSwallowed) ++mutableIndex;
        }
    }

    // When each touch was swallowed there is nothing to report and the all-at-once callbacks are
    // not called, not even with an empty group.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) return false;

            Node* target = listener->getAssociatedNode();
            event->setCurrentTarget(target, target);
            switch (event->getEventCode()) {
                case EventTouch::EventCode::BEGAN:
                    // The callbacks get the reduced list as their argument, while the event itself
                    // still holds all the touches.
                    if (listener->onTouchesBegan) listener->onTouchesBegan(mutableTouches, event);
                    break;
                case EventTouch::EventCode::MOVED:
                    if (listener->onTouchesMoved) listener->onTouchesMoved(mutableTouches, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    if (listener->onTouchesEnded) listener->onTouchesEnded(mutableTouches, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (listener->onTouchesCancelled) listener->onTouchesCancelled(mutableTouches, event);
                    break;
                default:
                    break;
            }

            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };

        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) return;
    }

    // Reached only when no listener stopped the event; the stopped paths have done their clean-up
    // before this point.
    updateListeners(event);
}

// ---------------------------------------------------------------------------
// Clean-up after a delivery

void EventDispatcher::updateListeners(Event* event) {
    // Only the outermost delivery cleans up.
    if (_inDispatch > 1) return;

    // Gathers the references to drop, so that no listener is destroyed while the lists, the queue
    // and the maps are being changed.
    std::vector<EventListener*> toRelease;

    auto onUpdateListeners = [&](const EventListener::ListenerID& listenerID) {
        auto found = _listenerMap.find(listenerID);
        if (found == _listenerMap.end()) return;
        EventListenerVector* listeners = found->second;

        auto eraseUnregistered = [&](std::vector<EventListener*>* list) {
            if (list == nullptr) return;
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                if (listener->isRegistered()) {
                    ++it;
                    continue;
                }
                it = list->erase(it);
                // A listener taken out by removeEventListener is also noted in
                // _toRemovedListeners. Its entry and that note share one reference, so the note is
                // dropped here and the listener is released once.
                auto pending = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                if (pending != _toRemovedListeners.end()) _toRemovedListeners.erase(pending);
                toRelease.push_back(listener);
            }
        };
        eraseUnregistered(listeners->getSceneGraphPriorityListeners());
        eraseUnregistered(listeners->getFixedPriorityListeners());

        auto* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
        if (sceneGraphListeners && sceneGraphListeners->empty()) listeners->clearSceneGraphListeners();
        auto* fixedListeners = listeners->getFixedPriorityListeners();
        if (fixedListeners && fixedListeners->empty()) listeners->clearFixedListeners();
    };

    // A touch event runs through two lists under two IDs, so both are cleaned.
    if (event->getType() == Event::Type::TOUCH) {
        onUpdateListeners(EventListenerTouchOneByOne::LISTENER_ID);
        onUpdateListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        onUpdateListeners(event_dispatcher_detail::listenerIDForEvent(event));
    }

    // Goes through all the lists, not only those of this event, and drops the ones left empty
    // together with their dirty flags, so that no flag outlives its list.
    for (auto iter = _listenerMap.begin(); iter != _listenerMap.end();) {
        if (iter->second->empty()) {
            _priorityDirtyFlagMap.erase(iter->first);
            delete iter->second;
            iter = _listenerMap.erase(iter);
        } else {
            ++iter;
        }
    }

    // Must come before cleanToRemovedListeners. A listener removed and added again is then in the
    // lists twice, and the stale entry can be told by that. In the opposite order the clean-up
    // would find a single entry, keep it, and the addition would then make a lasting duplicate.
    if (!_toAddedListeners.empty()) {
        std::vector<EventListener*> toAdd;
        toAdd.swap(_toAddedListeners);
        for (auto* listener : toAdd) forceAddEventListener(listener);
        toAdd.clear();
        // Keep the reserved capacity for the next delivery.
        if (_toAddedListeners.empty()) _toAddedListeners.swap(toAdd);
    }

    if (!_toRemovedListeners.empty()) cleanToRemovedListeners(toRelease);

    event_dispatcher_detail::releaseAll(toRelease);
}

// Handles the removed listeners that the pass over the event's own lists did not settle: those
// stored under another ID, and those registered again since. Each one noted has its reference
// passed to toRelease exactly once, whether or not an entry is found.
void EventDispatcher::cleanToRemovedListeners(std::vector<EventListener*>& toRelease) {
    std::vector<EventListener*> toRemove;
    toRemove.swap(_toRemovedListeners);

    for (auto* listener : toRemove) {
        auto found = _listenerMap.find(listener->getListenerID());
        // With the whole list gone there is no entry to erase, but the reference taken at removal
        // is still owed.
        if (found == _listenerMap.end()) {
            toRelease.push_back(listener);
            continue;
        }
        EventListenerVector* listeners = found->second;
        auto* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
        auto* fixedListeners = listeners->getFixedPriorityListeners();

        auto eraseOne = [&](std::vector<EventListener*>* list) -> bool {
            if (list == nullptr) return false;
            auto it = std::find(list->begin(), list->end(), listener);
            if (it == list->end()) return false;
            list->erase(it);
            toRelease.push_back(listener);
            return true;
        };

        bool erased = false;
        if (listener->isRegistered()) {
            // Removed and registered again within the delivery: the list of
            // the new registration holds it too and must keep that entry.
            // Only the stale entry goes, from the old list when the two
            // differ.
            auto* newList = listener->getFixedPriority() == 0 ? sceneGraphListeners : fixedListeners;
            auto* otherList = newList == sceneGraphListeners ? fixedListeners : sceneGraphListeners;
            erased = eraseOne(otherList);
            // A count of 1 means that the only entry belongs to the new registration and must
            // stay. With 2, both are the same pointer, so it does not matter which one is erased;
            // the order is sorted again before the next delivery of this ID.
            if (!erased && newList && std::count(newList->begin(), newList->end(), listener) > 1) {
                erased = eraseOne(newList);
            }
        } else {
            // Both lists are tried for an unregistered listener, since neither may keep an entry
            // for it.
            const bool fromSceneGraph = eraseOne(sceneGraphListeners);
            const bool fromFixed = eraseOne(fixedListeners);
            erased = fromSceneGraph || fromFixed;
        }

        // eraseOne has already handed over the reference when it found an entry; this covers the
        // case where it found none.
        if (!erased) toRelease.push_back(listener);
        if (sceneGraphListeners && sceneGraphListeners->empty()) listeners->clearSceneGraphListeners();
        if (fixedListeners && fixedListeners->empty()) listeners->clearFixedListeners();
    }

    toRemove.clear();
    // Gives the reserved capacity back to the member, unless something has been noted there in the
    // meantime.
    if (_toRemovedListeners.empty()) _toRemovedListeners.swap(toRemove);
}

}  // namespace cairn
