#pragma once
// Reads a scene of the studio scene editor (JSON text or the compact binary
// tree) into a node tree: every game object becomes a node carrying the
// components its records name; triggers go to the trigger manager.
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "editor-support/studio/SerData.h"

namespace cairn {
class Component;
class Node;
class Ref;
}  // namespace cairn

namespace studio {

class ComRender;

class SceneReader {
public:
    enum class AttachComponentType {
        // Every object is a plain node; its render component is attached to it.
        EMPTY_NODE,
        // An object with a render component takes the component's node as its own.
        RENDER_NODE,
    };

    static SceneReader* getInstance();
    static void destroyInstance();
    static const char* sceneReaderVersion() { return "1.0.0.0"; }
    virtual ~SceneReader();

    cairn::Node* createNodeWithSceneFile(const std::string& fileName,
                                         AttachComponentType attachComponent = AttachComponentType::EMPTY_NODE);
    // Called once for every component record read, with the component made
    // for it (null when none was) and, for binary scenes, the record.
    void setTarget(const std::function<void(cairn::Ref* obj, void* doc)>& selector) { _fnSelector = selector; }
    // The last scene read is kept alive until the next read or
    // destroyInstance, so this stays safe after the scene itself is gone.
    cairn::Node* getNodeByTag(int tag);
    AttachComponentType getAttachComponentType() const { return _attachComponent; }
    cairn::Component* createComponent(const std::string& classname);
    // The factory class name a record's class name maps to, empty if none.
    static std::string getComponentClassName(const std::string& name);

private:
    struct Components {
        ComRender* render = nullptr;
        std::vector<cairn::Component*> others;
    };

    SceneReader();
    void setRoot(cairn::Node* node);
    cairn::Node* readJson(const std::string& fileName, AttachComponentType attach);
    cairn::Node* readCompact(const std::string& fileName, AttachComponentType attach);
    cairn::Node* createObject(const rapidjson::Value& object, cairn::Node* parent, AttachComponentType attach);
    cairn::Node* createObject(CompactLoader* loader, stExpCompactNode* object, cairn::Node* parent,
                              AttachComponentType attach);
    void readComponent(const std::string& className, SerData& data, bool json, Components& out);
    void readCompactComponents(CompactLoader* loader, stExpCompactNode* array, Components& out);
    cairn::Node* objectNode(cairn::Node* parent, Components& read, AttachComponentType attach);
    static void setPropertyFromJson(const rapidjson::Value& object, cairn::Node* node);
    static void setPropertyFromCompact(CompactLoader* loader, stExpCompactNode* object, cairn::Node* node);
    static cairn::Node* nodeByTag(cairn::Node* parent, int tag);

    std::function<void(cairn::Ref*, void*)> _fnSelector;
    cairn::Node* _node = nullptr;  // retained
    AttachComponentType _attachComponent = AttachComponentType::EMPTY_NODE;
    int _depth = 0;  // of the JSON object being read
};

}  // namespace studio
