#pragma once
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Ref.h"
#include "core/EventListener.h"

namespace cairn {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

// Delivers every engine event to the listeners registered for it. Listeners
// are grouped by listener ID; within an ID they are ordered by a fixed
// priority (below zero: before the scene-graph listeners, above: after) or,
// at priority 0, by their node's place in the running scene, topmost first.
//
// Main thread only. Listeners are retained from registration until they are
// dropped; events and nodes never are. Registrations and removals made while
// a delivery runs take effect for the lists when the outermost delivery ends,
// but a removed listener is skipped at once.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Ordered by the node's drawing order. Paused while the node is not
    // running. The node need not be one whose dispatcher this is: it leaves
    // every dispatcher that holds a listener for it when it dies.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priorities are called first; 0 is reserved for scene-graph
    // listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registers a custom listener at fixed priority 1. The listener is
    // returned (autoreleased) even when its callback was empty and it was
    // therefore not registered.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    // Listeners under the reserved custom IDs stay.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    void setPriority(EventListener* listener, int fixedPriority);

    // While disabled every event is dropped.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

    // Called by a node whose local or global z-order changed or whose
    // children were re-sorted: the node and its subtree may have moved in
    // the scene order. The subtree is read at the next dispatch.
    void markNodeDirty(Node* node);

protected:
    // The listeners of one ID.
    class EventListenerVector {
    public:
        EventListenerVector();
        ~EventListenerVector();
        size_t size() const;
        bool empty() const;
        void push_back(EventListener* item);
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }
        int getGt0Index() const { return _gt0Index; }
        void setGt0Index(int index) { _gt0Index = index; }

    private:
        std::vector<EventListener*>* _fixedListeners;
        std::vector<EventListener*>* _sceneGraphListeners;
        // Number of leading fixed entries whose priority is below 0.
        int _gt0Index;
    };

    enum class DirtyFlag {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;

    void updateDirtyFlagForSceneGraph();
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void updateListeners(Event* event);
    void dispatchTouchEvent(EventTouch* event);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);

    // The step answers true to stop the delivery.
    void dispatchEventToListeners(EventListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
    // Scene-graph listeners once per visible camera of the running scene,
    // nearest camera first. Used for touches and mouse events.
    void dispatchTouchEventToListeners(EventListenerVector* listeners,
                                       const std::function<bool(EventListener*)>& onEvent);

    // Whether a listener takes part in a delivery at all.
    static bool isDeliverable(const EventListener* listener);
    // Offers the fixed listeners from `next` up to `end`, leaving `next` at
    // the first one not offered; true when one of them stopped the event.
    static bool offerFixed(const std::vector<EventListener*>& fixed, size_t& next, size_t end,
                           const std::function<bool(EventListener*)>& onEvent);
    // The delivery order of every event: fixed listeners below zero, then
    // `sceneGraphPhase` (which answers whether it stopped the event), then
    // the other fixed listeners.
    template <typename Phase>
    static void deliverAroundFixed(const std::vector<EventListener*>* fixed, int gt0Index,
                                   const std::function<bool(EventListener*)>& onEvent, Phase&& sceneGraphPhase);

    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void visitTarget(Node* node, bool isRootNode);
    void cleanToRemovedListeners(std::vector<EventListener*>& toRelease);
    void removeQueuedListener(EventListener* listener, std::vector<EventListener*>& toRelease);

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    std::unordered_set<Node*> _dirtyNodes;
    int _inDispatch;
    bool _isEnabled;
    int _nodePriorityIndex;
    std::set<std::string> _internalCustomListenerIDs;
};

}  // namespace cairn
