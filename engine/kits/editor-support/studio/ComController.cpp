/*
 * Asks the owner node for per-frame updates both when the component is added and when it enters
 * the scene, doing nothing while there is no owner; the exit, remove and update callbacks are
 * empty, leaving per-frame behaviour to a subclass override.
 */
#include "editor-support/studio/ComController.h"

#include <new>

#include "editor-support/studio/ObjectFactory.h"
#include "scene2d/Node.h"

namespace studio {

ComController::ComController() { _name = COMPONENT_NAME; }

ComController* ComController::create() {
    auto* com = new (std::nothrow) ComController();
    if (!com) return nullptr;
    com->init();
    com->autorelease();
    return com;
}

cairn::Ref* ComController::createInstance() { return create(); }

bool ComController::init() { return true; }

void ComController::onEnter() {
    if (_owner) _owner->scheduleUpdate();
}

void ComController::onAdd() {
    if (_owner) _owner->scheduleUpdate();
}

void ComController::onExit() {}
void ComController::onRemove() {}
void ComController::update(float) {}

CAIRN_REGISTER_STUDIO_TYPE(ComController, "ComController");

}  // namespace studio
