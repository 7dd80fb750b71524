#include "scene2d/Action.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "base/Log.h"
#include "core/ScriptSupport.h"
#include "scene2d/Node.h"

namespace cairn {

Action::Action() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
}

std::string Action::description() const {
    char text[48];
    std::snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
    return text;
}

namespace {

// One entry per pointer an action holds to a node (target and original
// target each), so that the node can clear them when it dies. Retaining
// the node instead would close cycles: a node that keeps the action it
// runs. Never destroyed: nodes may die during static destruction.
std::unordered_multimap<const Node*, Action*>& aimedActions() {
    static auto* aimed = new std::unordered_multimap<const Node*, Action*>();
    return *aimed;
}

void aim(Node* node, Action* action) {
    if (node) aimedActions().emplace(node, action);
}

void unaim(const Node* node, const Action* action) {
    if (!node) return;
    auto& aimed = aimedActions();
    auto range = aimed.equal_range(node);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == action) {
            aimed.erase(it);
            return;
        }
}

}  // namespace

Action::~Action() {
    unaim(_target, this);
    unaim(_originalTarget, this);
}

void Action::forgetNode(Node* node) {
    auto& aimed = aimedActions();
    auto range = aimed.equal_range(node);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->_target == node) it->second->_target = nullptr;
        if (it->second->_originalTarget == node) it->second->_originalTarget = nullptr;
    }
    aimed.erase(range.first, range.second);
}

void Action::setTarget(Node* target) {
    if (target == _target) return;
    unaim(_target, this);
    _target = target;
    aim(target, this);
    if (target) target->_aimedByActions = true;
}

void Action::setOriginalTarget(Node* originalTarget) {
    if (originalTarget == _originalTarget) return;
    unaim(_originalTarget, this);
    _originalTarget = originalTarget;
    aim(originalTarget, this);
    if (originalTarget) originalTarget->_aimedByActions = true;
}

void Action::startWithTarget(Node* target) {
    setOriginalTarget(target);
    setTarget(target);
}

void Action::stop() { setTarget(nullptr); }

void Action::step(float) {}

void Action::update(float) {}

bool actionUpdateTakenByScript(int passerScriptType, Action* updated, float* t) {
    // Event code 0 is "update".
    return passerScriptType == kScriptTypeJavascript && ScriptEngineManager::sendActionEventToScript(updated, 0, t);
}

}  // namespace cairn
