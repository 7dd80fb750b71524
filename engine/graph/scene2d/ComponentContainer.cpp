/*
 * Keeps a node's components in two stores that must change together, a map for lookup by name and
 * a vector for order. A stored component carries one retain, taken when it is added and given back
 * when it is removed. The frame step and the enter and exit events walk a copy of the vector, so a
 * hook may change the container: a component removed midway still gets its call, and one added
 * midway is not part of that walk.
 */
#include "scene2d/ComponentContainer.h"

#include <algorithm>

#include "scene2d/Component.h"
#include "scene2d/Node.h"

namespace cairn {

ComponentContainer::ComponentContainer(Node* node) : _owner(node) { _componentMap.max_load_factor(1.0f); }

ComponentContainer::~ComponentContainer() = default;

Component* ComponentContainer::get(const std::string& name) const {
    auto it = _componentMap.find(name);
    return it == _componentMap.end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component) {
    if (!component) return false;
    const std::string key = component->getName();
    if (_componentMap.count(key)) return false;
    _componentMap.emplace(key, component);
    _order.push_back(component);
    // Stored, retained and given its owner before onAdd runs, so the hook can already look itself
    // up and reach the node.
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    auto it = _componentMap.find(name);
    if (it == _componentMap.end()) return false;
    Component* component = it->second;
    // Leaves both stores before onRemove, so the hook no longer finds itself by name. The owner is
    // cleared after the hook, which may still need it, and the release comes last because it may
    // destroy the component.
    _componentMap.erase(it);
    _order.erase(std::find(_order.begin(), _order.end(), component));
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) {
    if (!component) return false;
    // A renamed component is stored under its old name and is not found;
    // a different component under the same name must not be taken for it.
    Component* stored = get(component->getName());
    if (stored != component) return false;
    return remove(component->getName());
}

void ComponentContainer::removeAll() {
    if (_componentMap.empty()) return;
    std::vector<Component*> components;
    // Emptied before any hook runs, so a nested removeAll returns at the check above instead of
    // releasing the same components twice.
    components.swap(_order);
    _componentMap.clear();
    for (Component* component : components) {
        component->onRemove();
        component->setOwner(nullptr);
        component->release();
    }
    _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
    if (_componentMap.empty()) return;
    // The owner stays alive while a component removes it from the tree.
    _owner->retain();
    // A retained copy: a component's update may add or remove components.
    const std::vector<Component*> components = _order;
    // All are retained before the first update, since one component's step may drop the last other
    // reference to a later one.
    for (Component* component : components) component->retain();
    for (Component* component : components) component->update(delta);
    for (Component* component : components) component->release();
    _owner->release();
}

void ComponentContainer::onEnter() {
    const std::vector<Component*> components = _order;
    for (Component* component : components) component->retain();
    for (Component* component : components) component->onEnter();
    for (Component* component : components) component->release();
}

void ComponentContainer::onExit() {
    const std::vector<Component*> components = _order;
    for (Component* component : components) component->retain();
    for (Component* component : components) component->onExit();
    for (Component* component : components) component->release();
}

}  // namespace cairn
