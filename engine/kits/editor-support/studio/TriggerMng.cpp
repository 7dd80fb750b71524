#include "editor-support/studio/TriggerMng.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "base/JsonDocument.h"
#include "base/Log.h"
#include "base/ccUtils.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/ScriptSupport.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/SerData.h"

namespace studio {

namespace triggermng {

TriggerMng* s_instance = nullptr;

cairn::ScriptEngineProtocol* scriptEngine() { return cairn::ScriptEngineManager::getInstance()->getScriptEngine(); }

// Writing recurses: definitions nested deeper than any editor writes are
// refused rather than risking the stack.
bool shallow(const rapidjson::Value& root, int limit) {
    std::vector<std::pair<const rapidjson::Value*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [v, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) return false;
        if (v->IsArray())
            for (const auto& e : v->GetArray()) pending.emplace_back(&e, depth + 1);
        else if (v->IsObject())
            for (const auto& m : v->GetObject()) pending.emplace_back(&m.value, depth + 1);
    }
    return true;
}

void handToScripts(const rapidjson::Value& triggers) {
    if (!shallow(triggers, int(CompactLoader::kMaxDepth))) {
        cairn::log("TriggerMng: trigger definitions nested too deep, not handed to the scripts\n");
        return;
    }
    cairn::JsonStringBuffer buffer;
    cairn::JsonWriter<cairn::JsonStringBuffer> writer(buffer);
    triggers.Accept(writer);
    scriptEngine()->parseConfig(cairn::ScriptEngineProtocol::ConfigType::STUDIO, buffer.GetString());
}

bool named(CompactLoader* loader, const stExpCompactNode& node, const char* name) {
    return std::strcmp(node.getName(loader), name) == 0;
}

// A data item's value: text stays text on a string node; otherwise a whole
// number is written as an integer and anything else as a decimal.
void addItemValue(rapidjson::Value& item, CompactLoader* loader, stExpCompactNode& node,
                  rapidjson::MemoryPoolAllocator<>& alloc) {
    const char* text = node.getValue(loader);
    if (node.getType(loader) == 5) {
        item.AddMember("value", rapidjson::Value(text, alloc), alloc);
        return;
    }
    const int n = cairn::utils::atoi(text);
    const double f = std::strtod(text, nullptr);
    if (std::fabs(n - f) < 1e-7)
        item.AddMember("value", n, alloc);
    else
        item.AddMember("value", f, alloc);
}

rapidjson::Value dataItems(CompactLoader* loader, stExpCompactNode& items, rapidjson::MemoryPoolAllocator<>& alloc) {
    rapidjson::Value out(rapidjson::kArrayType);
    stExpCompactNode* list = items.getChildren(loader);
    for (int i = 0; i < compactCount(items); ++i) {
        rapidjson::Value item(rapidjson::kObjectType);
        stExpCompactNode* fields = list[i].getChildren(loader);
        for (int j = 0; j < compactCount(list[i]); ++j) {
            if (named(loader, fields[j], "key"))
                item.AddMember("key", rapidjson::Value(fields[j].getValue(loader), alloc), alloc);
            else if (named(loader, fields[j], "value"))
                addItemValue(item, loader, fields[j], alloc);
        }
        out.PushBack(item, alloc);
    }
    return out;
}

// One condition or action: its class name and its data items.
rapidjson::Value classEntries(CompactLoader* loader, stExpCompactNode& array,
                              rapidjson::MemoryPoolAllocator<>& alloc) {
    rapidjson::Value out(rapidjson::kArrayType);
    stExpCompactNode* list = array.getChildren(loader);
    for (int i = 0; i < compactCount(array); ++i) {
        rapidjson::Value entry(rapidjson::kObjectType);
        stExpCompactNode* fields = list[i].getChildren(loader);
        for (int j = 0; j < compactCount(list[i]); ++j) {
            if (named(loader, fields[j], "classname"))
                entry.AddMember("classname", rapidjson::Value(fields[j].getValue(loader), alloc), alloc);
            else if (named(loader, fields[j], "dataitems"))
                entry.AddMember("dataitems", dataItems(loader, fields[j], alloc), alloc);
        }
        out.PushBack(entry, alloc);
    }
    return out;
}

rapidjson::Value events(CompactLoader* loader, stExpCompactNode& array, rapidjson::MemoryPoolAllocator<>& alloc) {
    rapidjson::Value out(rapidjson::kArrayType);
    stExpCompactNode* list = array.getChildren(loader);
    for (int i = 0; i < compactCount(array); ++i) {
        if (compactCount(list[i]) == 0) continue;
        stExpCompactNode& first = list[i].getChildren(loader)[0];
        if (!named(loader, first, "id")) continue;
        rapidjson::Value event(rapidjson::kObjectType);
        event.AddMember("id", cairn::utils::atoi(first.getValue(loader)), alloc);
        out.PushBack(event, alloc);
    }
    return out;
}

}  // namespace triggermng

// ---- TriggerObj ------------------------------------------------------------

TriggerObj* TriggerObj::create() {
    auto* obj = new (std::nothrow) TriggerObj();
    if (!obj) return nullptr;
    obj->init();
    obj->autorelease();
    return obj;
}

TriggerObj::~TriggerObj() = default;

bool TriggerObj::detect() {
    if (!_enabled || _cons.empty()) return true;
    for (BaseTriggerCondition* con : _cons)
        if (con->detect()) return true;
    return false;
}

void TriggerObj::done() {
    if (!_enabled) return;
    for (BaseTriggerAction* act : _acts) act->done();
}

void TriggerObj::removeAll() {
    for (BaseTriggerCondition* con : _cons) con->removeAll();
    for (BaseTriggerAction* act : _acts) act->removeAll();
    for (cairn::EventListenerCustom* listener : _listeners) TriggerMng::getInstance()->removeEventListener(listener);
    _cons.clear();
    _acts.clear();
    _listeners.clear();
}

void TriggerObj::addCondition(const std::string& className, const rapidjson::Value* json, CompactLoader* loader,
                              stExpCompactNode* node) {
    cairn::Ref* made = cairn::ObjectFactory::getInstance()->createObject(className);
    auto* con = dynamic_cast<BaseTriggerCondition*>(made);
    if (!con) {
        cairn::log("trigger %u: no condition class \"%s\", skipped\n", _id, className.c_str());
        return;
    }
    if (json) con->serialize(*json);
    if (loader) con->serialize(loader, node);
    con->init();
    _cons.pushBack(con);
}

void TriggerObj::addAction(const std::string& className, const rapidjson::Value* json, CompactLoader* loader,
                           stExpCompactNode* node) {
    cairn::Ref* made = cairn::ObjectFactory::getInstance()->createObject(className);
    auto* act = dynamic_cast<BaseTriggerAction*>(made);
    if (!act) {
        cairn::log("trigger %u: no action class \"%s\", skipped\n", _id, className.c_str());
        return;
    }
    if (json) act->serialize(*json);
    if (loader) act->serialize(loader, node);
    act->init();
    _acts.pushBack(act);
}

void TriggerObj::listen(int eventId) {
    if (eventId < 0) return;
    auto* listener = cairn::EventListenerCustom::create(std::to_string(eventId), [this](cairn::EventCustom*) {
        if (detect()) done();
    });
    if (!listener) return;
    _listeners.pushBack(listener);
    TriggerMng::getInstance()->addEventListenerWithFixedPriority(listener, 1);
}

void TriggerObj::serialize(const rapidjson::Value& val) {
    auto* dict = JsonDictHelper::getInstance();
    _id = static_cast<unsigned int>(dict->getIntValue(val, "id", 0));
    for (int i = 0, n = dict->getArrayCount(val, "conditions"); i < n; ++i) {
        const rapidjson::Value& element = dict->getSubValueAt(val, "conditions", i);
        if (const char* cls = dict->getStringValue(element, "classname")) addCondition(cls, &element, nullptr, nullptr);
    }
    for (int i = 0, n = dict->getArrayCount(val, "actions"); i < n; ++i) {
        const rapidjson::Value& element = dict->getSubValueAt(val, "actions", i);
        if (const char* cls = dict->getStringValue(element, "classname")) addAction(cls, &element, nullptr, nullptr);
    }
    for (int i = 0, n = dict->getArrayCount(val, "events"); i < n; ++i) {
        const rapidjson::Value& element = dict->getSubValueAt(val, "events", i);
        listen(dict->getIntValue(element, "id", 0));
    }
}

void TriggerObj::serialize(CompactLoader* loader, stExpCompactNode* node) {
    if (!loader || !node) return;
    stExpCompactNode* children = node->getChildren(loader);
    for (int i = 0; i < compactCount(*node); ++i) {
        stExpCompactNode& child = children[i];
        const std::string key = child.getName(loader);
        stExpCompactNode* elements = child.getChildren(loader);
        if (key == "id") {
            _id = static_cast<unsigned int>(cairn::utils::atoi(child.getValue(loader)));
        } else if (key == "conditions" || key == "actions") {
            for (int j = 0; j < compactCount(child); ++j) {
                stExpCompactNode& element = elements[j];
                if (compactCount(element) == 0) continue;
                stExpCompactNode* parts = element.getChildren(loader);
                const char* cls = parts[0].getValue(loader);
                if (!cls || !*cls) continue;
                stExpCompactNode* data = compactCount(element) > 1 ? &parts[1] : nullptr;
                if (key == "conditions")
                    addCondition(cls, nullptr, loader, data);
                else
                    addAction(cls, nullptr, loader, data);
            }
        } else if (key == "events") {
            for (int j = 0; j < compactCount(child); ++j) {
                if (compactCount(elements[j]) == 0) continue;
                const char* value = elements[j].getChildren(loader)[0].getValue(loader);
                if (!value || !*value) continue;
                listen(cairn::utils::atoi(value));
            }
        }
    }
}

// ---- TriggerMng ------------------------------------------------------------

TriggerMng* TriggerMng::getInstance() {
    if (!triggermng::s_instance) triggermng::s_instance = new (std::nothrow) TriggerMng();
    return triggermng::s_instance;
}

void TriggerMng::destroyInstance() {
    delete triggermng::s_instance;
    triggermng::s_instance = nullptr;
}

TriggerMng::TriggerMng() {
    _triggerObjs.max_load_factor(1.0f);
    _eventDispatcher = cairn::Director::getInstance()->getEventDispatcher();
    if (_eventDispatcher) _eventDispatcher->retain();
}

TriggerMng::~TriggerMng() {
    removeAll();
    if (_eventDispatcher) _eventDispatcher->release();
}

void TriggerMng::store(TriggerObj* trigger) {
    if (_triggerObjs.count(trigger->getId())) {
        cairn::log("trigger id %u is defined twice, the later one is dropped\n", trigger->getId());
        trigger->removeAll();
        return;
    }
    trigger->retain();
    _triggerObjs.emplace(trigger->getId(), trigger);
}

void TriggerMng::parse(const rapidjson::Value& root) {
    auto* dict = JsonDictHelper::getInstance();
    const int count = dict->getArrayCount(root, "Triggers", 0);
    if (triggermng::scriptEngine()) {
        if (count > 0) triggermng::handToScripts(root["Triggers"]);
        return;
    }
    for (int i = 0; i < count; ++i) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger) continue;
        trigger->serialize(dict->getSubValueAt(root, "Triggers", i));
        store(trigger);
    }
}

void TriggerMng::parse(CompactLoader* loader, stExpCompactNode* root) {
    if (!loader || !root || compactCount(*root) <= 13) return;
    stExpCompactNode& triggers = root->getChildren(loader)[13];
    const int count = compactCount(triggers);
    if (count == 0) return;
    stExpCompactNode* defs = triggers.getChildren(loader);
    if (triggermng::scriptEngine()) {
        cairn::JsonDocument document;
        buildJson(document, loader, defs, count);
        triggermng::handToScripts(document);
        return;
    }
    for (int i = 0; i < count; ++i) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger) continue;
        trigger->serialize(loader, &defs[i]);
        store(trigger);
    }
}

void TriggerMng::buildJson(cairn::JsonDocument& document, CompactLoader* loader, stExpCompactNode* triggers,
                           int count) {
    auto& alloc = document.GetAllocator();
    document.SetArray();
    for (int i = 0; i < count; ++i) {
        rapidjson::Value trigger(rapidjson::kObjectType);
        stExpCompactNode* fields = triggers[i].getChildren(loader);
        for (int j = 0; j < compactCount(triggers[i]); ++j) {
            stExpCompactNode& field = fields[j];
            const std::string key = field.getName(loader);
            if (key == "id") {
                trigger.AddMember("id", cairn::utils::atoi(field.getValue(loader)), alloc);
            } else if (key == "conditions" || key == "actions") {
                trigger.AddMember(rapidjson::Value(key.c_str(), alloc), triggermng::classEntries(loader, field, alloc),
                                  alloc);
            } else if (key == "events") {
                trigger.AddMember("events", triggermng::events(loader, field, alloc), alloc);
            }
        }
        document.PushBack(trigger, alloc);
    }
}

void TriggerMng::removeAll() {
    for (auto& entry : _triggerObjs) {
        entry.second->removeAll();
        entry.second->release();
    }
    _triggerObjs.clear();
}

TriggerObj* TriggerMng::getTriggerObj(unsigned int id) const {
    auto it = _triggerObjs.find(id);
    return it == _triggerObjs.end() ? nullptr : it->second;
}

void TriggerMng::addEventListenerWithFixedPriority(cairn::EventListener* listener, int priority) {
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithFixedPriority(listener, priority);
}

void TriggerMng::removeEventListener(cairn::EventListener* listener) {
    if (_eventDispatcher) _eventDispatcher->removeEventListener(listener);
}

}  // namespace studio
