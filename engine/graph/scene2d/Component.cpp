/*
 * Gives components their defaults: the hooks do nothing, and init and serialize report success, so
 * a subclass overrides just what it needs.
 */
#include "scene2d/Component.h"

#include <new>

#include "core/ScriptSupport.h"
#include "scene2d/Node.h"

namespace cairn {

// The script type is read once, here; a component built while no engine is set gets
// kScriptTypeNone.
Component::Component() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
}

Component::~Component() = default;

Component* Component::create() {
    auto* component = new (std::nothrow) Component();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    // Not yet autoreleased, so it is deleted directly; null after a failed allocation is harmless.
    delete component;
    return nullptr;
}

bool Component::init() { return true; }

void Component::setOwner(Node* owner) { _owner = owner; }
void Component::update(float) {}
bool Component::serialize(void*) { return true; }
void Component::onEnter() {}
void Component::onExit() {}
void Component::onAdd() {}
void Component::onRemove() {}

}  // namespace cairn
