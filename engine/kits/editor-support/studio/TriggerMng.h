#pragma once
// Triggers of studio scene files: conditions asked and actions run when a
// custom event named after one of a trigger's event ids is dispatched. With
// a script engine installed the definitions go to the scripts as JSON text;
// otherwise they are built here from classes a game registers with the
// object factory.
#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

#include "base/JsonDocument.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "core/EventListenerCustom.h"

namespace cairn {
class EventDispatcher;
class EventListener;
}  // namespace cairn

namespace studio {

class CompactLoader;
struct stExpCompactNode;

class BaseTriggerCondition : public cairn::Ref {
public:
    ~BaseTriggerCondition() override = default;
    virtual bool init() { return true; }
    virtual bool detect() { return true; }
    virtual void serialize(const rapidjson::Value&) {}
    virtual void serialize(CompactLoader*, stExpCompactNode*) {}
    virtual void removeAll() {}

protected:
    BaseTriggerCondition() = default;
};

class BaseTriggerAction : public cairn::Ref {
public:
    ~BaseTriggerAction() override = default;
    virtual bool init() { return true; }
    virtual void done() {}
    virtual void serialize(const rapidjson::Value&) {}
    virtual void serialize(CompactLoader*, stExpCompactNode*) {}
    virtual void removeAll() {}

protected:
    BaseTriggerAction() = default;
};

class TriggerObj : public cairn::Ref {
public:
    static TriggerObj* create();
    ~TriggerObj() override;

    virtual bool init() { return true; }
    virtual bool detect();
    virtual void done();
    virtual void removeAll();
    virtual void serialize(const rapidjson::Value& val);
    virtual void serialize(CompactLoader* loader, stExpCompactNode* node);

    unsigned int getId() const { return _id; }
    bool isEnabled() const { return _enabled; }
    size_t listenerCount() const { return _listeners.size(); }

protected:
    TriggerObj() = default;

private:
    // Class names the factory cannot make, or that make no condition or
    // action, are skipped with a log line.
    void addCondition(const std::string& className, const rapidjson::Value* json, CompactLoader* loader,
                      stExpCompactNode* node);
    void addAction(const std::string& className, const rapidjson::Value* json, CompactLoader* loader,
                   stExpCompactNode* node);
    void listen(int eventId);

    cairn::Vector<BaseTriggerCondition*> _cons;
    cairn::Vector<BaseTriggerAction*> _acts;
    unsigned int _id = 4294967295u;
    bool _enabled = true;
    cairn::Vector<cairn::EventListenerCustom*> _listeners;
};

class TriggerMng {
public:
    static TriggerMng* getInstance();
    static void destroyInstance();
    static const char* triggerMngVersion() { return "1.0.0.0"; }
    virtual ~TriggerMng();

    void parse(const rapidjson::Value& root);
    // root: the scene root, whose child 13 holds the trigger definitions.
    void parse(CompactLoader* loader, stExpCompactNode* root);
    void removeAll();
    // Null when no trigger of that id is stored.
    TriggerObj* getTriggerObj(unsigned int id) const;
    size_t triggerCount() const { return _triggerObjs.size(); }

    void addEventListenerWithFixedPriority(cairn::EventListener* listener, int priority);
    void removeEventListener(cairn::EventListener* listener);

    // The compact tree's trigger array as the JSON array the scripts read.
    static void buildJson(cairn::JsonDocument& document, CompactLoader* loader, stExpCompactNode* triggers,
                          int count);

private:
    TriggerMng();
    // A trigger whose id is already stored is taken down at once: nothing
    // would ever reach its listeners again.
    void store(TriggerObj* trigger);
    std::unordered_map<unsigned int, TriggerObj*> _triggerObjs;
    cairn::EventDispatcher* _eventDispatcher = nullptr;
};

}  // namespace studio
