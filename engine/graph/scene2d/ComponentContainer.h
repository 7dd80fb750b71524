#pragma once
// A node's components by name, at most one per name. The node creates it
// on its first addComponent and empties it before deleting it.

#include <string>
#include <unordered_map>
#include <vector>

namespace cairn {

class Component;
class Node;

class ComponentContainer {
public:
    explicit ComponentContainer(Node* node);
    // Neither releases nor detaches the components: the node removes them
    // first.
    ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    Component* get(const std::string& name) const;
    // False, leaving the component untouched, when its name is taken.
    bool add(Component* component);
    bool remove(const std::string& name);
    // Looks the component up by its current name.
    bool remove(Component* component);
    // Ends in the owner's unscheduleUpdate when anything was removed.
    void removeAll();
    // The per-frame step of every component, in insertion order. The owner
    // and the components stay alive through the step, even when an update
    // removes them.
    void visit(float delta);
    void onEnter();
    void onExit();
    bool isEmpty() const { return _componentMap.empty(); }

private:
    // Insertion order, so that components are stepped, entered and removed
    // in a fixed order; the map only answers lookups.
    std::unordered_map<std::string, Component*> _componentMap;
    std::vector<Component*> _order;
    Node* _owner;
};

}  // namespace cairn
