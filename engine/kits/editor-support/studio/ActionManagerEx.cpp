/*
 * Keeps lists of loaded animations in a map keyed by bare file name and finds them again by
 * animation name. The JSON and compact loaders each build a complete list and then store it under
 * the file's key. Playing and stopping go through getActionByName, so an unknown file or name
 * yields null and starts nothing. The single instance is created on first use, and destroying it
 * stops its animations first.
 */
#include "editor-support/studio/ActionManagerEx.h"

#include <cstring>

#include "actions/ActionInstant.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/SerData.h"

namespace studio {

namespace actionmanagerex {
ActionManagerEx* s_instance = nullptr;
}

ActionManagerEx* ActionManagerEx::getInstance() {
    // After destroyInstance the next call makes a new manager, with an empty map and studio
    // version 0.
    if (!actionmanagerex::s_instance) actionmanagerex::s_instance = new ActionManagerEx();
    return actionmanagerex::s_instance;
}

void ActionManagerEx::destroyInstance() {
    if (!actionmanagerex::s_instance) return;
    actionmanagerex::s_instance->releaseActions();
    actionmanagerex::s_instance->release();
    actionmanagerex::s_instance = nullptr;
}

bool ActionManagerEx::hasInstance() { return actionmanagerex::s_instance != nullptr; }

ActionManagerEx::~ActionManagerEx() { _actionDic.clear(); }

// "ui/menu/Main.json" and "Main.json" both give "Main.json", so loading and lookup may use
// different folders. Files of the same name in two folders share one key, and a null path gives
// the empty key.
std::string ActionManagerEx::fileKey(const char* path) {
    const std::string p = path ? path : "";
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

void ActionManagerEx::loadActionsFromJson(const char* file, const rapidjson::Value& dic, cairn::Ref* root,
                                          int version) {
    _studioVersionNumber = version;
    auto* dict = JsonDictHelper::getInstance();
    cairn::Vector<ActionObject*> list;
    for (int i = 0, n = dict->getArrayCount(dic, "actionlist"); i < n; ++i) {
        auto* action = new ActionObject();
        // Hands over the creating reference, which leaves the list to keep the animation alive.
        action->autorelease();
        action->loadFromJson(dict->getSubValueAt(dic, "actionlist", i), root, version);
        list.pushBack(action);
    }
    // Replaces the list a former load stored under this key; the two are not merged.
    _actionDic[fileKey(file)] = list;
}

// Leaves the studio version number as it was. With a null loader or node an empty list is still
// stored, so the file is known but has no animations.
void ActionManagerEx::loadActionsFromCompactLoader(const char* file, cairn::Ref* root, CompactLoader* loader,
                                                   stExpCompactNode* node) {
    cairn::Vector<ActionObject*> list;
    if (loader && node) {
        // The animation is an object-valued member: its members sit one level down.
        int count = 0;
        stExpCompactNode* children = CompactLoader::memberChildren(loader, node, &count);
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(children[i].getName(loader), "actionlist") != 0) continue;
            stExpCompactNode* actions = children[i].getChildren(loader);
            for (int j = 0; j < compactCount(children[i]); ++j) {
                auto* action = new ActionObject();
                action->autorelease();
                action->loadFromCompactLoader(loader, &actions[j], root);
                list.pushBack(action);
            }
            // The first "actionlist" member is the one that counts; later ones are not read.
            break;
        }
    }
    _actionDic[fileKey(file)] = list;
}

ActionObject* ActionManagerEx::getActionByName(const char* jsonName, const char* actionName) {
    auto it = _actionDic.find(fileKey(jsonName));
    if (it == _actionDic.end() || !actionName) return nullptr;
    // Among animations of the same name, the one loaded first wins.
    for (ActionObject* action : it->second)
        if (std::strcmp(action->getName(), actionName) == 0) return action;
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName) {
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action) action->play();
    return action;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName, cairn::CallFunc* func) {
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action) action->play(func);
    return action;
}

ActionObject* ActionManagerEx::stopActionByName(const char* jsonName, const char* actionName) {
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action) action->stop();
    return action;
}

// Stopping has to come before clearing. Destroying an ActionNode releases its running action
// without stopping it, so a widget that outlives the map would go on being animated.
void ActionManagerEx::releaseActions() {
    for (auto& entry : _actionDic)
        for (ActionObject* action : entry.second) action->stop();
    _actionDic.clear();
}

}  // namespace studio
