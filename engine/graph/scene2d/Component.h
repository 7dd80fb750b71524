#pragma once
// A named piece of behaviour attached to a node: told when it is added to
// or removed from its owner, when the owner enters or leaves the running
// scene, and stepped every frame while the owner is scheduled.

#include <string>

#include "base/Ref.h"
#include "base/WeakPtr.h"

namespace cairn {

class Node;

class Component : public Ref {
public:
    static Component* create();

    ~Component() override;

    virtual bool init();
    // Kept for subclasses and scripts; the base class never consults it.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    // The owner's container is not told: renaming an attached component
    // leaves it stored under its old name.
    virtual void setName(const std::string& name) { _name = name; }
    virtual void setOwner(Node* owner);
    virtual void update(float delta);
    virtual bool serialize(void* r);
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();
    // The editor's user text for its node, which only the editor's
    // extension-data component carries: false for every other component.
    virtual bool getExtensionText(std::string* text) const {
        (void)text;
        return false;
    }
    // The component a copied widget gets in place of this one (the editor's
    // extension data, without its action tag); null for a component that
    // stays with the original.
    virtual Component* createCopyForClonedWidget() const { return nullptr; }

    const std::string& getName() const { return _name; }
    Node* getOwner() const { return _owner; }
    bool isEnabled() const { return _enabled; }

protected:
    Component();

    // Not retained (the owner holds its components); weak, since a script
    // may name an owner that does not hold the component and then dies.
    WeakPtr<Node> _owner;
    std::string _name;
    bool _enabled = true;
    int _scriptType = 0;
};

}  // namespace cairn
