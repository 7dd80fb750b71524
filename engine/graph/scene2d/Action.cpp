#include "scene2d/Action.h"

#include <cstdio>

#include "base/Log.h"
#include "core/ScriptSupport.h"
#include "scene2d/Node.h"

namespace cairn {

Action::Action() {
    _originalTargetAim.action = this;
    _targetAim.action = this;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
}

std::string Action::description() const {
    char text[48];
    std::snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
    return text;
}

// Retaining the node instead of listing the pointers would close cycles: a
// node that keeps the action it runs.
void Action::aim(Node* node, ActionAim& entry) {
    if (!node) return;
    entry.next = node->_aimedBy;
    if (entry.next) entry.next->link = &entry.next;
    entry.link = &node->_aimedBy;
    node->_aimedBy = &entry;
}

void Action::unaim(ActionAim& entry) {
    if (!entry.link) return;
    *entry.link = entry.next;
    if (entry.next) entry.next->link = entry.link;
    entry.next = nullptr;
    entry.link = nullptr;
}

Action::~Action() {
    unaim(_targetAim);
    unaim(_originalTargetAim);
}

void Action::forgetNode(Node* node) {
    for (ActionAim* entry = node->_aimedBy; entry;) {
        ActionAim* next = entry->next;
        Action* action = entry->action;
        if (entry == &action->_targetAim)
            action->_target = nullptr;
        else
            action->_originalTarget = nullptr;
        entry->next = nullptr;
        entry->link = nullptr;
        entry = next;
    }
    node->_aimedBy = nullptr;
}

void Action::setTarget(Node* target) {
    if (target == _target) return;
    unaim(_targetAim);
    _target = target;
    aim(target, _targetAim);
}

void Action::setOriginalTarget(Node* originalTarget) {
    if (originalTarget == _originalTarget) return;
    unaim(_originalTargetAim);
    _originalTarget = originalTarget;
    aim(originalTarget, _originalTargetAim);
}

void Action::startWithTarget(Node* target) {
    setOriginalTarget(target);
    setTarget(target);
}

void Action::stop() { setTarget(nullptr); }

void Action::step(float) {}

void Action::update(float) {}

static_assert(kScriptTypeJavascript == 2, "actionUpdateTakenByScript tests the script type by its number");

bool sendActionUpdateToScript(Action* updated, float* t) {
    // Event code 0 is "update".
    return ScriptEngineManager::sendActionEventToScript(updated, 0, t);
}

}  // namespace cairn
