/*
 * Turns a scene record into a live node and keeps it under the component's owner. Data flows from
 * serialize, which reads the record, through the comrender helpers, which pick a loader from the
 * resource type, the class name and the file extension, into setNode, which takes a reference. The
 * node joins the owner's children when onEnter or onAdd runs, not when it is loaded. The component
 * and the owner therefore hold separate references to the same node.
 */
#include "editor-support/studio/loaders/ComRender.h"

#include <rapidjson/document.h>

#include <new>

#include "base/Data.h"
#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/SerData.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "files/FileUtils.h"
#include "particles/ParticleSystemQuad.h"
#include "scene2d/Node.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "tilemaps/TMXTiledMap.h"
#include "ui/Widget.h"

namespace studio {

using cairn::FileUtils;

ComRender::ComRender() { _name = COMPONENT_NAME; }

// A null node is allowed and leaves the component empty until setNode is called. The retain here
// is matched by the release in the destructor or in setNode.
ComRender::ComRender(cairn::Node* node, const char* comName) : _render(node) {
    if (_render) _render->retain();
    _name = comName ? comName : COMPONENT_NAME;
}

ComRender::~ComRender() {
    if (_render) _render->release();
}

ComRender* ComRender::create() {
    auto* com = new (std::nothrow) ComRender();
    if (!com) return nullptr;
    com->init();
    com->autorelease();
    return com;
}

ComRender* ComRender::create(cairn::Node* node, const char* comName) {
    auto* com = new (std::nothrow) ComRender(node, comName);
    if (!com) return nullptr;
    com->init();
    com->autorelease();
    return com;
}

cairn::Ref* ComRender::createInstance() { return create(); }

bool ComRender::init() { return true; }

// Both onEnter and onAdd come here, in whichever order they run. The parent check makes the second
// call do nothing, and it also leaves alone a node that already sits under some other parent.
void ComRender::attachToOwner() {
    if (_owner && _render && !_render->getParent()) _owner->addChild(_render);
}

void ComRender::onEnter() { attachToOwner(); }
void ComRender::onAdd() { attachToOwner(); }

// The render node stays a child of the owner either way: removal also runs
// while the owner is being destroyed, when its children must not change.
void ComRender::onExit() {}
void ComRender::onRemove() {}

cairn::Node* ComRender::getNode() { return _render; }

// Retains the new node before releasing the old one, so passing the node already held cannot
// destroy it in between. The node tree is not touched: a new node gets its parent at the next
// onEnter or onAdd, and the old one keeps the parent it had. Null simply empties the component.
void ComRender::setNode(cairn::Node* node) {
    if (node) node->retain();
    if (_render) _render->release();
    _render = node;
}

namespace comrender {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Parses the file only to learn the name of the first entry under "armature_data". The armature
// itself is then created by that name from what the data manager has loaded, so
// addArmatureFileInfo has to come before Armature::create.
Armature* armatureFromJson(const std::string& filePath) {
    std::string text = FileUtils::getInstance()->getStringFromFile(filePath);
    cairn::JsonDocument doc;
    if (text.empty() || !cairn::parseJson(doc, text, filePath.c_str())) {
        cairn::log("read json file[%s] error!\n", filePath.c_str());
        return nullptr;
    }
    const rapidjson::Value& first = JsonDictHelper::getInstance()->getSubValueAt(doc, "armature_data", 0);
    const char* name = JsonDictHelper::getInstance()->getStringValue(first, "name");
    if (!name) return nullptr;
    ArmatureDataManager::getInstance()->addArmatureFileInfo(filePath);
    return Armature::create(name);
}

// Does the same search as armatureFromJson on the compact binary form, where nodes and strings are
// resolved through the loader, so the loader must outlive each pointer taken from the tree. The
// scan runs on after a match: with several non-empty names the last armature created is the one
// returned.
Armature* armatureFromCompact(const std::string& filePath) {
    cairn::Data data = FileUtils::getInstance()->getDataFromFile(filePath);
    if (data.isNull() || data.getSize() == 0) return nullptr;
    CompactLoader loader;
    if (!loader.parseBuffer(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize()))) return nullptr;
    stExpCompactNode* root = loader.getRootNode();
    if (!root || root->getType(&loader) != 3) return nullptr;
    Armature* render = nullptr;
    stExpCompactNode* children = root->getChildren(&loader);
    for (int i = 0; i < compactCount(*root); ++i) {
        stExpCompactNode& child = children[i];
        // The count is tested before the first child is read, so an empty "armature_data" list is
        // passed over.
        if (std::string(child.getName(&loader)) != "armature_data" || compactCount(child) == 0) continue;
        stExpCompactNode& first = child.getChildren(&loader)[0];
        stExpCompactNode* fields = first.getChildren(&loader);
        for (int j = 0; j < compactCount(first); ++j) {
            if (std::string(fields[j].getName(&loader)) != "name") continue;
            const char* value = fields[j].getValue(&loader);
            if (!value || !*value) continue;
            ArmatureDataManager::getInstance()->addArmatureFileInfo(filePath);
            render = Armature::create(value);
        }
    }
    return render;
}

cairn::Node* armature(const std::string& filePath, const ComRecord& rec) {
    std::string ext = FileUtils::getInstance()->getFileExtension(filePath);
    Armature* arm = nullptr;
    if (ext == ".json" || ext == ".exportjson")
        arm = armatureFromJson(filePath);
    else if (ext == ".csb")
        arm = armatureFromCompact(filePath);
    // Without a selected action in the record the armature is returned with no animation started
    // here.
    if (arm && rec.hasSelectedAction && arm->getAnimation()) arm->getAnimation()->play(rec.selectedAction, -1, -1);
    return arm;
}

cairn::Node* widget(const std::string& filePath) {
    std::string ext = FileUtils::getInstance()->getFileExtension(filePath);
    if (ext == ".json" || ext == ".exportjson") return GUIReader::getInstance()->widgetFromJsonFile(filePath.c_str());
    if (ext == ".csb") return GUIReader::getInstance()->widgetFromBinaryFile(filePath.c_str());
    return nullptr;
}

// Class name and file type must agree: "CCSprite" with a ".tmx" path matches no branch and gives
// null. The sprite, map and particle tests look for the extension anywhere in the path and are
// case-sensitive, while armatures and widgets compare the extension that FileUtils reports.
cairn::Node* fromFile(const ComRecord& rec, const std::string& filePath) {
    const std::string& cls = rec.className;
    if (cls == "CCSprite" && (contains(filePath, ".png") || contains(filePath, ".pvr.ccz")))
        return cairn::Sprite::create(filePath);
    if (cls == "CCTMXTiledMap" && contains(filePath, ".tmx")) return cairn::TMXTiledMap::create(filePath);
    if (cls == "CCParticleSystemQuad" && contains(filePath, ".plist")) {
        auto* particles = cairn::ParticleSystemQuad::create(filePath);
        if (particles) particles->setPosition(0, 0);
        return particles;
    }
    if (cls == "CCArmature") return armature(filePath, rec);
    if (cls == "GUIComponent") return widget(filePath);
    return nullptr;
}

cairn::Node* fromSheet(const ComRecord& rec, const std::string& plistPath) {
    if (rec.className != "CCSprite") return nullptr;
    // The sheet's image is expected beside its plist under the same base name: "ui/icons.plist" is
    // cut at ".plist" to "ui/icons" and becomes "ui/icons.png".
    size_t at = plistPath.find(".plist");
    if (at == std::string::npos) return nullptr;
    std::string pngPath = plistPath.substr(0, at) + ".png";
    cairn::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, pngPath);
    return cairn::Sprite::createWithSpriteFrameName(FileUtils::getInstance()->fullPathForFilename(rec.file));
}

}  // namespace comrender

// Resource type 0 loads from the record's file and type 1 from a sprite sheet; another value
// yields no node and so returns false. On failure a node set earlier stays in place, because
// setNode is reached only with a new one.
bool ComRender::serialize(void* r) {
    ComRecord rec;
    if (!readComRecord(static_cast<SerData*>(r), 4, rec)) return false;
    if (!rec.hasFile && !rec.hasPlist) return false;
    // The name is taken before the node is built, so a record whose resource cannot be loaded has
    // still renamed the component.
    setName(rec.comName);
    auto* files = FileUtils::getInstance();
    // A missing or empty name becomes an empty path without asking FileUtils. An empty path fails
    // the extension tests for sprites, maps and particles, and the plist test in fromSheet.
    std::string filePath = rec.hasFile && !rec.file.empty() ? files->fullPathForFilename(rec.file) : std::string();
    std::string plistPath = rec.hasPlist && !rec.plist.empty() ? files->fullPathForFilename(rec.plist) : std::string();
    cairn::Node* render = nullptr;
    if (rec.resourceType == 0)
        render = comrender::fromFile(rec, filePath);
    else if (rec.resourceType == 1)
        render = comrender::fromSheet(rec, plistPath);
    if (!render) return false;
    setNode(render);
    return true;
}

CAIRN_REGISTER_STUDIO_TYPE(ComRender, "ComRender");

}  // namespace studio
