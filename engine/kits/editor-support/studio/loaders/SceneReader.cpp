#include "editor-support/studio/loaders/SceneReader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "audio/simple/SimpleAudioEngine.h"
#include "base/Data.h"
#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"
#include "base/ccUtils.h"
#include "editor-support/studio/ComAttribute.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/SerData.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/loaders/ComRender.h"
#include "files/FileUtils.h"
#include "scene2d/Node.h"

namespace studio {

namespace scenereader {

SceneReader* s_instance = nullptr;

bool named(CompactLoader* loader, const stExpCompactNode& node, const char* name) {
    return std::strcmp(node.getName(loader), name) == 0;
}

}  // namespace scenereader

using cairn::FileUtils;
using cairn::Node;

SceneReader* SceneReader::getInstance() {
    if (!scenereader::s_instance) scenereader::s_instance = new (std::nothrow) SceneReader();
    return scenereader::s_instance;
}

void SceneReader::destroyInstance() {
    JsonDictHelper::destroyInstance();
    TriggerMng::destroyInstance();
    cairn::SimpleAudio::SimpleAudioEngine::end();
    delete scenereader::s_instance;
    scenereader::s_instance = nullptr;
}

SceneReader::SceneReader() {
    auto* factory = cairn::ObjectFactory::getInstance();
    factory->registerType(cairn::ObjectFactory::TypeEntry("ComAttribute", &ComAttribute::createInstance));
    factory->registerType(cairn::ObjectFactory::TypeEntry("ComRender", &ComRender::createInstance));
    factory->registerType(cairn::ObjectFactory::TypeEntry("ComAudio", &ComAudio::createInstance));
    factory->registerType(cairn::ObjectFactory::TypeEntry("ComController", &ComController::createInstance));
}

SceneReader::~SceneReader() { setRoot(nullptr); }

void SceneReader::setRoot(Node* node) {
    if (node) node->retain();
    if (_node) _node->release();
    _node = node;
}

std::string SceneReader::getComponentClassName(const std::string& name) {
    static const char* const kTable[][2] = {
        {"CCSprite", "ComRender"},
        {"CCTMXTiledMap", "ComRender"},
        {"CCParticleSystemQuad", "ComRender"},
        {"CCArmature", "ComRender"},
        {"GUIComponent", "ComRender"},
        {"CCComAudio", "ComAudio"},
        {"CCBackgroundAudio", "ComAudio"},
        {"CCComController", "ComController"},
        {"CCComAttribute", "ComAttribute"},
        {"CCScene", "Scene"},
    };
    for (const auto& row : kTable)
        if (name == row[0]) return row[1];
    return std::string();
}

cairn::Component* SceneReader::createComponent(const std::string& classname) {
    const std::string comName = getComponentClassName(classname);
    if (comName.empty()) return nullptr;
    return dynamic_cast<cairn::Component*>(cairn::ObjectFactory::getInstance()->createObject(comName));
}

Node* SceneReader::createNodeWithSceneFile(const std::string& fileName, AttachComponentType attach) {
    const std::string ext = FileUtils::getInstance()->getFileExtension(fileName);
    Node* node = nullptr;
    if (ext == ".json") {
        node = readJson(fileName, attach);
    } else if (ext == ".csb") {
        node = readCompact(fileName, attach);
    } else {
        cairn::log("read file [%s] error!\n", fileName.c_str());
    }
    setRoot(node);
    return node;
}

Node* SceneReader::readJson(const std::string& fileName, AttachComponentType attach) {
    auto* files = FileUtils::getInstance();
    const std::string text = files->getStringFromFile(files->fullPathForFilename(fileName));
    cairn::JsonDocument doc;
    const std::string what = "SceneReader: " + fileName;
    if (text.empty() || !cairn::parseJson(doc, text, what.c_str()) || !doc.IsObject()) return nullptr;
    _depth = 0;
    Node* node = createObject(doc, nullptr, attach);
    TriggerMng::getInstance()->parse(doc);
    return node;
}

Node* SceneReader::readCompact(const std::string& fileName, AttachComponentType attach) {
    auto* files = FileUtils::getInstance();
    cairn::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
    if (data.isNull()) return nullptr;
    CompactLoader loader;
    if (!loader.parseBuffer(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize()))) return nullptr;
    stExpCompactNode* root = loader.getRootNode();
    if (!root || root->getType(&loader) != 3 || compactCount(*root) == 0) return nullptr;
    stExpCompactNode* children = root->getChildren(&loader);
    const int count = compactCount(*root);

    Node* node = Node::create();
    Components read;
    if (count > 15 && scenereader::named(&loader, children[15], "components"))
        readCompactComponents(&loader, &children[15], read);
    setPropertyFromCompact(&loader, root, node);
    // The root is always a plain node: its render component is not used.
    for (cairn::Component* com : read.others) node->addComponent(com);
    if (count > 11) {
        stExpCompactNode& objects = children[11];
        stExpCompactNode* list = objects.getChildren(&loader);
        for (int i = 0; i < compactCount(objects); ++i) createObject(&loader, &list[i], node, attach);
    }
    TriggerMng::getInstance()->parse(&loader, root);
    return node;
}

void SceneReader::readComponent(const std::string& className, SerData& data, bool json, Components& out) {
    cairn::Component* com = createComponent(className);
    bool kept = false;
    if (com && com->serialize(&data)) {
        kept = true;
        if (auto* render = dynamic_cast<ComRender*>(com))
            out.render = render;
        else
            out.others.push_back(com);
    }
    // A failed component is left to the autorelease pool.
    if (_fnSelector) {
        if (json)
            _fnSelector(com, nullptr);
        else
            _fnSelector(kept ? com : nullptr, &data);
    }
}

void SceneReader::readCompactComponents(CompactLoader* loader, stExpCompactNode* array, Components& out) {
    stExpCompactNode* records = array->getChildren(loader);
    std::vector<SerData> data(size_t(compactCount(*array)));
    for (int i = 0; i < compactCount(*array); ++i) {
        stExpCompactNode& record = records[i];
        if (compactCount(record) == 0) continue;
        std::string className;
        if (compactCount(record) > 1) {
            stExpCompactNode& cls = record.getChildren(loader)[1];
            if (scenereader::named(loader, cls, "classname")) className = cls.getValue(loader);
        }
        data[size_t(i)]._cocoNode = &record;
        data[size_t(i)]._cocoLoader = loader;
        readComponent(className, data[size_t(i)], false, out);
    }
}

Node* SceneReader::objectNode(Node* parent, Components& read, AttachComponentType attach) {
    if (!read.render || attach == AttachComponentType::EMPTY_NODE) {
        if (read.render) read.others.push_back(read.render);
        Node* gb = Node::create();
        parent->addChild(gb);
        return gb;
    }
    Node* gb = read.render->getNode();
    gb->retain();
    read.render->setNode(nullptr);
    read.render = nullptr;
    parent->addChild(gb);
    gb->release();
    return gb;
}

Node* SceneReader::createObject(const rapidjson::Value& object, Node* parent, AttachComponentType attach) {
    auto* dict = JsonDictHelper::getInstance();
    const char* cls = dict->getStringValue(object, "classname");
    if (!cls || std::strcmp(cls, "CCNode") != 0) return nullptr;
    // The compact tree's loader refuses deeper files; JSON gets the same cut.
    if (_depth >= int(CompactLoader::kMaxDepth)) {
        cairn::log("SceneReader: game objects nested deeper than %u levels are left out\n", CompactLoader::kMaxDepth);
        return nullptr;
    }
    struct DepthScope {
        int& depth;
        explicit DepthScope(int& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } scope(_depth);

    Components read;
    for (int i = 0, n = dict->getArrayCount(object, "components"); i < n; ++i) {
        const rapidjson::Value& record = dict->getSubValueAt(object, "components", i);
        if (record.IsNull()) break;
        const char* comName = dict->getStringValue(record, "classname");
        SerData data;
        data._rData = &record;
        readComponent(comName ? comName : "", data, true, read);
    }
    Node* gb = nullptr;
    if (!parent) {
        gb = Node::create();
    } else {
        gb = objectNode(parent, read, attach);
    }
    setPropertyFromJson(object, gb);
    for (cairn::Component* com : read.others) gb->addComponent(com);
    for (int i = 0, n = dict->getArrayCount(object, "gameobjects"); i < n; ++i) {
        const rapidjson::Value& child = dict->getSubValueAt(object, "gameobjects", i);
        if (child.IsNull()) break;
        createObject(child, gb, attach);
    }
    const rapidjson::Value& canvas = dict->getSubValue(object, "CanvasSize");
    if (!canvas.IsNull())
        gb->setContentSize(
            cairn::Size(float(dict->getIntValue(canvas, "_width")), float(dict->getIntValue(canvas, "_height"))));
    return gb;
}

Node* SceneReader::createObject(CompactLoader* loader, stExpCompactNode* object, Node* parent,
                                AttachComponentType attach) {
    const int count = compactCount(*object);
    stExpCompactNode* children = object->getChildren(loader);
    if (count < 2 || std::strcmp(children[1].getValue(loader), "CCNode") != 0) return nullptr;

    Components read;
    if (count > 13 && scenereader::named(loader, children[13], "components"))
        readCompactComponents(loader, &children[13], read);
    Node* gb = objectNode(parent, read, attach);
    setPropertyFromCompact(loader, object, gb);
    for (cairn::Component* com : read.others) gb->addComponent(com);
    if (count > 12 && compactCount(children[12]) > 0) {
        stExpCompactNode* list = children[12].getChildren(loader);
        for (int i = 0; i < compactCount(children[12]); ++i) createObject(loader, &list[i], gb, attach);
    }
    return gb;
}

void SceneReader::setPropertyFromJson(const rapidjson::Value& object, Node* node) {
    auto* dict = JsonDictHelper::getInstance();
    node->setPosition(dict->getFloatValue(object, "x"), dict->getFloatValue(object, "y"));
    node->setVisible(dict->getIntValue(object, "visible", 1) != 0);
    node->setTag(dict->getIntValue(object, "objecttag", -1));
    node->setLocalZOrder(dict->getIntValue(object, "zorder"));
    node->setScaleX(dict->getFloatValue(object, "scalex", 1.0f));
    node->setScaleY(dict->getFloatValue(object, "scaley", 1.0f));
    node->setRotation(dict->getFloatValue(object, "rotation"));
    const char* name = dict->getStringValue(object, "name");
    node->setName(name ? name : "");
}

void SceneReader::setPropertyFromCompact(CompactLoader* loader, stExpCompactNode* object, Node* node) {
    stExpCompactNode* children = object->getChildren(loader);
    for (int i = 0; i < compactCount(*object); ++i) {
        const std::string key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (key == "x")
            node->setPositionX(float(std::atof(value)));
        else if (key == "y")
            node->setPositionY(float(std::atof(value)));
        else if (key == "visible")
            node->setVisible(cairn::utils::atoi(value) != 0);
        else if (key == "objecttag")
            node->setTag(cairn::utils::atoi(value));
        else if (key == "zorder")
            node->setLocalZOrder(cairn::utils::atoi(value));
        else if (key == "scalex")
            node->setScaleX(float(std::atof(value)));
        else if (key == "scaley")
            node->setScaleY(float(std::atof(value)));
        else if (key == "rotation")
            node->setRotation(float(std::atof(value)));
        else if (key == "name")
            node->setName(value);
    }
}

Node* SceneReader::getNodeByTag(int tag) {
    if (!_node) return nullptr;
    if (_node->getTag() == tag) return _node;
    return nodeByTag(_node, tag);
}

Node* SceneReader::nodeByTag(Node* parent, int tag) {
    for (Node* child : parent->getChildren()) {
        if (!child) continue;
        if (child->getTag() == tag) return child;
        if (Node* found = nodeByTag(child, tag)) return found;
    }
    return nullptr;
}

}  // namespace studio
