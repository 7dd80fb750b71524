// The JSON scene form of the studio loader: a texture list and a node tree
// whose entries name a node class, its options, components and children.
#include <rapidjson/document.h>

#include <new>

#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/loaders/ActionTimelineCache.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/loaders/WidgetPropertiesReader.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "files/FileUtils.h"
#include "particles/ParticleSystemQuad.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "tilemaps/TMXTiledMap.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"

namespace cairn {

namespace csloaderjson {

// Shorthand for the shared helper, through which this file reads its typed values with a fallback
// for each key.
studio::JsonDictHelper* dict() { return studio::JsonDictHelper::getInstance(); }

// A null from the helper becomes an empty string, so callers test with empty() and cannot tell an
// absent key from an empty one.
std::string stringOf(const rapidjson::Value& json, const char* key) {
    const char* s = dict()->getStringValue(json, key);
    return s ? std::string(s) : std::string();
}

// Each element of an array member, skipping a member that is no array.
template <class Fn>
void forEachElement(const rapidjson::Value& json, const char* key, Fn fn) {
    // FindMember may be called on an object only, so the type is checked first. An entry without
    // "components" or "children" then simply runs the loop zero times.
    if (!json.IsObject()) return;
    auto it = json.FindMember(key);
    if (it == json.MemberEnd() || !it->value.IsArray()) return;
    for (const rapidjson::Value& element : it->value.GetArray()) fn(element);
}

// One list with two uses: init binds each name to loadWidgetNode, and isWidgetClassName accepts
// exactly these. A name added here also needs a class in ObjectFactory under its normalized name,
// and a second one under that name plus "Reader" if its options are to be applied.
const char* const kWidgetClasses[] = {"Panel",       "Button",     "CheckBox", "ImageView",  "TextAtlas", "LabelAtlas",
                                      "LabelBMFont", "TextBMFont", "Text",     "LoadingBar", "TextField", "Slider",
                                      "Layout",      "ScrollView", "ListView", "PageView",   "Widget",    "Label"};

}  // namespace csloaderjson

using csloaderjson::dict;
using csloaderjson::stringOf;

// The bound functions hold a plain pointer to this loader, so they must not be called after it is
// gone. The keys are matched exactly against an entry's "classname"; a class without a key here is
// left out of the scene together with its children.
void CSLoader::init() {
    using namespace std::placeholders;
    _nodeLoaders["Node"] = std::bind(&CSLoader::loadPlainNode, this, _1);
    _nodeLoaders["SubGraph"] = std::bind(&CSLoader::loadSubGraphNode, this, _1);
    _nodeLoaders["Sprite"] = std::bind(&CSLoader::loadSpriteNode, this, _1);
    _nodeLoaders["Particle"] = std::bind(&CSLoader::loadParticleNode, this, _1);
    _nodeLoaders["TMXTiledMap"] = std::bind(&CSLoader::loadTiledMapNode, this, _1);
    for (const char* name : csloaderjson::kWidgetClasses)
        _nodeLoaders[name] = std::bind(&CSLoader::loadWidgetNode, this, _1);
    _componentLoaders["ComAudio"] = std::bind(&CSLoader::loadAudioComponent, this, _1);
}

Node* CSLoader::createNodeFromJson(const std::string& filename) {
    // The directory keeps its slash: "ui/main.json" gives "ui/". For a name without a slash
    // find_last_of returns npos, npos + 1 wraps to 0, and the path is empty.
    const std::string path = _recordJsonPath ? filename.substr(0, filename.find_last_of('/') + 1) : std::string();
    // The GUI reader keeps a directory of its own, so both are set to the same value, and before
    // the load, because texture sheets and sprite images are looked up under _jsonPath while the
    // scene is built.
    if (studio::GUIReader* gui = studio::GUIReader::getInstance()) gui->setFilePath(path);
    _jsonPath = path;
    return loadNodeWithFile(filename);
}

Node* CSLoader::loadNodeWithFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(filename);
    const std::string text = files->getStringFromFile(filename);
    Node* node = nullptr;
    {
        // The full path is the key both for nesting and for counting a file's bytes once. When it
        // cannot be resolved the given name stands in; loadSubGraphNode uses the same fallback,
        // and the two must agree or a file that nests itself would not be recognised.
        const std::string& path = fullPath.empty() ? filename : fullPath;
        LoadingFile loading(this, path);
        BudgetScope budget(path, text.size());
        node = loadJsonScene(text);
        // Must be asked after the build and while the scope is alive. Only the outermost scope
        // says yes, so a nested file may still return a partial tree here, and the whole result is
        // dropped at the top.
        if (budget.refused()) node = nullptr;
    }
    // The same text also feeds the animation cache, under the name as given and not the full path.
    // This runs even when no node came out.
    studio::timeline::ActionTimelineCache::getInstance()->loadAnimationActionWithContent(filename, text);
    return node;
}

Node* CSLoader::loadNodeWithContent(const std::string& content) {
    // Text in memory has no path, so it is counted by size alone and is not entered among the
    // files being loaded. Relative names in it resolve against whatever _jsonPath holds at the
    // time.
    BudgetScope budget("", content.size());
    Node* node = loadJsonScene(content);
    return budget.refused() ? nullptr : node;
}

Node* CSLoader::loadJsonScene(const std::string& content) {
    registerBuiltInReaders();
    cairn::JsonDocument doc;
    if (!cairn::parseJson(doc, content, "CSLoader: a JSON scene cannot be loaded")) return nullptr;
    if (!doc.IsObject()) {
        log("CSLoader: a JSON scene cannot be loaded: not an object");
        return nullptr;
    }
    // Set before the tree is built, since loadNodeFromJson compares it each time it attaches a
    // child. A scene without the key gets an empty version and is treated as an older one.
    _cairnVersion = stringOf(doc, "cairnVersion");
    const int textures = dict()->getArrayCount(doc, "textures");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Sheet i belongs to image i of the second array. The frames have to be in the cache before
    // the node tree is built, because loadSpriteNode looks there by name before it tries an image
    // file.
    for (int i = 0; i < textures; ++i) {
        const char* sheet = dict()->getStringValueAt(doc, "textures", i);
        const char* image = dict()->getStringValueAt(doc, "texturesPng", i);
        if (frames && sheet) frames->addSpriteFramesWithFile(_jsonPath + sheet, _jsonPath + (image ? image : ""));
    }
    return loadNodeFromJson(dict()->getSubValue(doc, "nodeTree"));
}

namespace csloaderjson {

// Older files place a widget's children from the parent's anchor point.
void moveFromParentAnchor(ui::Widget* parent, ui::Widget* child) {
    // A percent position is a fraction of the parent, so the anchor is added as it is: (0.1, 0.2)
    // with an anchor of (0.5, 0.5) becomes (0.6, 0.7). The position in points is shifted as well.
    if (child->getPositionType() == ui::Widget::PositionType::PERCENT) {
        const Vec2 anchor = parent->getAnchorPoint();
        child->setPositionPercent(child->getPositionPercent() + anchor);
        const Vec2& inPoints = parent->getAnchorPointInPoints();
        child->setPosition(child->getPosition() + inPoints);
    } else {
        const Size size = parent->getContentSize();
        const Vec2 anchor = parent->getAnchorPoint();
        // With a parent of 200 x 100 anchored at (0.5, 0.5), a child stored at (-100, 20) moves by
        // (100, 50) to (0, 70), now measured from the parent's corner.
        child->setPosition(child->getPosition() + Vec2(size.width * anchor.x, size.height * anchor.y));
    }
}

}  // namespace csloaderjson

// Builds one entry and, by recursion, everything below it; a child is complete before it is
// attached. Null drops this entry with its subtree, while the caller goes on with the siblings.
Node* CSLoader::loadNodeFromJson(const rapidjson::Value& json) {
    const char* className = dict()->getStringValue(json, "classname");
    if (!className) return nullptr;
    // The depth is a member and not a parameter, so it keeps counting when a nested file is loaded
    // by this same loader. Depths 0 to 63 build; the 65th entry on one path is refused, before it
    // costs a node of the budget.
    if (_jsonDepth >= kMaxTreeDepth) {
        log("CSLoader: a JSON scene is nested deeper than %d levels; the deeper entries are left out", kMaxTreeDepth);
        return nullptr;
    }
    if (!takeNode()) return nullptr;
    // The destructor lowers the depth on every way out, including the early returns below.
    struct DepthScope {
        int& depth;
        explicit DepthScope(int& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } scope(_jsonDepth);
    // A miss leaves an empty entry behind, which stays empty.
    const NodeLoader& loader = _nodeLoaders[className];
    // An unknown class name yields an empty function, which must not be called. The reference
    // stays valid during the recursion although nested entries may insert into the map, because
    // unordered_map does not move its elements when it grows.
    if (!loader) return nullptr;
    const rapidjson::Value& options = dict()->getSubValue(json, "options");
    Node* node = loader(options);
    if (!node) return nullptr;
    // Components are listed inside the options, children beside them in the entry itself. The
    // components are attached first.
    csloaderjson::forEachElement(options, "components", [&](const rapidjson::Value& element) {
        if (Component* component = loadComponentFromJson(element)) node->addComponent(component);
    });
    csloaderjson::forEachElement(json, "children", [&](const rapidjson::Value& element) {
        Node* child = loadNodeFromJson(element);
        if (!child) return;
        // Page and list views take children through their own calls and only of a fitting type: a
        // page must be a Layout, a list item a Widget. Any other child has been built, and
        // counted, but is not attached. The page view test comes first and so wins for a node that
        // is both.
        if (auto* pageView = dynamic_cast<ui::PageView*>(node)) {
            if (auto* page = dynamic_cast<ui::Layout*>(child)) pageView->addPage(page);
            return;
        }
        if (auto* listView = dynamic_cast<ui::ListView*>(node)) {
            if (auto* item = dynamic_cast<ui::Widget*>(child)) listView->pushBackCustomItem(item);
            return;
        }
        auto* parentWidget = dynamic_cast<ui::Widget*>(node);
        auto* childWidget = dynamic_cast<ui::Widget*>(child);
        // The shift applies only between two widgets, and not below a Layout. This is read after
        // the child was built, which is why loadSubGraphNode has to put the version back after a
        // nested file has changed it.
        if (_cairnVersion != "3.x" && parentWidget && childWidget && !dynamic_cast<ui::Layout*>(node))
            csloaderjson::moveFromParentAnchor(parentWidget, childWidget);
        node->addChild(child);
    });
    return node;
}

Component* CSLoader::loadComponentFromJson(const rapidjson::Value& json) {
    const char* type = dict()->getStringValue(json, "componentType");
    if (!type) return nullptr;
    // As with nodes, an unregistered type finds an empty function and gives null, and the caller
    // then leaves the component out.
    const ComponentLoader& loader = _componentLoaders[type];
    return loader ? loader(json) : nullptr;
}

// Most values are set only where they differ from the default, so the node otherwise keeps what it
// was created with: a sprite keeps its image's size when width and height are both 0. For a nested
// scene's root, a scale of 2 from its own file survives an entry that says 1.
void CSLoader::applyJsonNodeProperties(Node* node, const rapidjson::Value& options) {
    studio::JsonDictHelper* d = dict();
    const float width = d->getFloatValue(options, "width", 0);
    const float height = d->getFloatValue(options, "height", 0);
    const float x = d->getFloatValue(options, "x", 0);
    const float y = d->getFloatValue(options, "y", 0);
    const float scaleX = d->getFloatValue(options, "scaleX", 1);
    const float scaleY = d->getFloatValue(options, "scaleY", 1);
    const float rotation = d->getFloatValue(options, "rotation", 0);
    const float rotationSkewX = d->getFloatValue(options, "rotationSkewX", 0);
    const float rotationSkewY = d->getFloatValue(options, "rotationSkewY", 0);
    const float skewX = d->getFloatValue(options, "skewX", 0);
    const float skewY = d->getFloatValue(options, "skewY", 0);
    const float anchorX = d->getFloatValue(options, "anchorPointX", 0.5f);
    const float anchorY = d->getFloatValue(options, "anchorPointY", 0.5f);
    const int opacity = d->getIntValue(options, "opacity", 255);
    const int red = d->getIntValue(options, "colorR", 255);
    const int green = d->getIntValue(options, "colorG", 255);
    const int blue = d->getIntValue(options, "colorB", 255);
    const int zOrder = d->getIntValue(options, "ZOrder", 0);
    const int tag = d->getIntValue(options, "tag", 0);
    const int actionTag = d->getIntValue(options, "actionTag", 0);
    // An entry has to state that it is visible; without the key the node is hidden.
    const bool visible = d->getBoolValue(options, "visible", false);

    if (x != 0 || y != 0) node->setPosition(Vec2(x, y));
    if (scaleX != 1) node->setScaleX(scaleX);
    if (scaleY != 1) node->setScaleY(scaleY);
    if (rotation != 0) node->setRotation(rotation);
    if (rotationSkewX != 0) node->setRotationSkewX(rotationSkewX);
    if (rotationSkewY != 0) node->setRotationSkewY(rotationSkewY);
    if (skewX != 0) node->setSkewX(skewX);
    if (skewY != 0) node->setSkewY(skewY);
    if (anchorX != 0.5f || anchorY != 0.5f) node->setAnchorPoint(Vec2(anchorX, anchorY));
    if (width != 0 || height != 0) node->setContentSize(Size(width, height));
    if (zOrder != 0) node->setLocalZOrder(zOrder);
    if (!visible) node->setVisible(false);
    // Channels keep their low byte, as the binary form stores them.
    if (opacity != 255) node->setOpacity(static_cast<uint8_t>(opacity));
    // One channel off the default sets all three. The cast wraps instead of clamping: 300 becomes
    // 44, and -1 becomes 255.
    if (red != 255 || green != 255 || blue != 255)
        node->setColor(Color3B(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)));
    // Tag and action data are written unconditionally, so on a nested scene's root they replace
    // the ones from its own file, with 0 if the entry has none.
    node->setTag(tag);
    node->setUserObject(studio::timeline::ActionTimelineData::create(actionTag));
}

Node* CSLoader::loadPlainNode(const rapidjson::Value& options) {
    Node* node = Node::create();
    if (node) applyJsonNodeProperties(node, options);
    return node;
}

Node* CSLoader::loadSubGraphNode(const rapidjson::Value& options) {
    const std::string fileName = stringOf(options, "fileName");
    Node* node = nullptr;
    if (!fileName.empty()) {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
        if (isLoading(fullPath.empty() ? fileName : fullPath)) {
            log("CSLoader: %s nests itself; the nested copy is left empty", fileName.c_str());
        } else {
            // The nested file's directory is its own; later entries of this
            // file still resolve against this file's.
            const std::string jsonPath = _jsonPath;
            studio::GUIReader* gui = studio::GUIReader::getInstance();
            const std::string guiPath = gui ? gui->getFilePath() : std::string();
            // A nested JSON scene overwrites the version, which the rest of this file still needs
            // when it attaches children.
            const std::string version = _cairnVersion;
            node = createNode(fileName);
            _jsonPath = jsonPath;
            if (gui) gui->setFilePath(guiPath);
            _cairnVersion = version;
        }
    }
    if (!node) node = Node::create();
    if (node) applyJsonNodeProperties(node, options);
    return node;
}

Node* CSLoader::loadSpriteNode(const rapidjson::Value& options) {
    const char* fileName = dict()->getStringValue(options, "fileName");
    Sprite* sprite = nullptr;
    if (fileName) {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        // A cached frame of that name wins over an image file. The frame is looked up by the bare
        // name, the file under the scene's directory.
        if (SpriteFrame* frame = frames ? frames->getSpriteFrameByName(fileName) : nullptr)
            sprite = Sprite::createWithSpriteFrame(frame);
        else
            sprite = Sprite::create(_jsonPath + fileName);
    }
    // A sprite without a usable image stays as an empty one, so its properties and children are
    // still applied.
    if (!sprite) sprite = Sprite::create();
    if (!sprite) return nullptr;
    applyJsonNodeProperties(sprite, options);
    if (dict()->getBoolValue(options, "flipX", false)) sprite->setFlippedX(true);
    if (dict()->getBoolValue(options, "flipY", false)) sprite->setFlippedY(true);
    return sprite;
}

Node* CSLoader::loadParticleNode(const rapidjson::Value& options) {
    // Unlike a sprite's image, this name is used as it stands, without _jsonPath in front.
    const std::string plist = stringOf(options, "plistFile");
    // The particle system makes an empty emitter of a missing file.
    ParticleSystemQuad* particles =
        plist.empty() || !FileUtils::getInstance()->isFileExist(plist) ? nullptr : ParticleSystemQuad::create(plist);
    // Without its particle file the entry keeps its place as a plain node.
    Node* node = particles;
    // The entry's count replaces the one from the particle file, and a missing key counts as 0.
    if (particles)
        particles->setTotalParticles(dict()->getIntValue(options, "particleNum", 0));
    else
        node = Node::create();
    if (node) applyJsonNodeProperties(node, options);
    return node;
}

Node* CSLoader::loadTiledMapNode(const rapidjson::Value& options) {
    const std::string tmxFile = stringOf(options, "tmxFile");
    // A map file takes precedence. Inline map text is used only together with a resource path;
    // with neither form complete the entry and its children are left out.
    if (!tmxFile.empty()) return TMXTiledMap::create(tmxFile);
    const std::string tmxString = stringOf(options, "tmxString");
    const std::string resourcePath = stringOf(options, "resourcePath");
    if (!tmxString.empty() && !resourcePath.empty()) return TMXTiledMap::createWithXML(tmxString, resourcePath);
    return nullptr;
}

Node* CSLoader::loadWidgetNode(const rapidjson::Value& options) {
    // This name sits in the options and is separate from the entry's own "classname", which only
    // led here. An entry listed as "Widget" can therefore name a custom class in its options.
    const char* name = dict()->getStringValue(options, "classname");
    if (!name) return nullptr;
    const std::string className = name;
    auto* properties = new (std::nothrow) studio::WidgetPropertiesReader0300();
    // The new object carries one reference that this method owns, so no path may return between
    // here and the release() below.
    if (!properties) return nullptr;
    ObjectFactory* factory = ObjectFactory::getInstance();
    ui::Widget* widget = nullptr;
    if (isWidgetClassName(className)) {
        const std::string normalized = normalizeClassName(className);
        widget = dynamic_cast<ui::Widget*>(factory->createObject(normalized));
        // The reader is found by name: a normalized "Button" asks for "ButtonReader". If there is
        // none, the widget is still returned, without the properties a reader would apply.
        auto* reader = dynamic_cast<studio::WidgetReaderProtocol*>(factory->createObject(normalized + "Reader"));
        if (widget && reader) properties->applyAllJsonProperties(reader, widget, options);
    } else if (isCustomWidgetClassName(className)) {
        widget = dynamic_cast<ui::Widget*>(factory->createObject(className));
        auto* reader = dynamic_cast<studio::WidgetReaderProtocol*>(factory->createObject(readerNameForWidget(widget)));
        if (widget && reader) {
            properties->applyAllJsonProperties(reader, widget, options);
            // Custom properties are JSON text stored inside a JSON string, so they need a parse of
            // their own. They are applied after the regular ones and can build on them; text that
            // does not parse is skipped and the widget kept.
            const std::string custom = stringOf(options, "customProperty");
            // A widget without custom properties has none to apply.
            cairn::JsonDocument customDoc;
            if (!custom.empty() && cairn::parseJson(customDoc, custom, "CSLoader: custom widget properties"))
                properties->applyCustomJsonProperties(className, widget, customDoc);
        }
    }
    properties->release();
    if (!widget) return nullptr;
    // Widgets do not pass through applyJsonNodeProperties. Their reader gets the whole options,
    // and only the skews and the action tag are added here.
    const float rotationSkewX = dict()->getFloatValue(options, "rotationSkewX", 0);
    const float rotationSkewY = dict()->getFloatValue(options, "rotationSkewY", 0);
    const float skewX = dict()->getFloatValue(options, "skewX", 0);
    const float skewY = dict()->getFloatValue(options, "skewY", 0);
    if (rotationSkewX != 0) widget->setRotationSkewX(rotationSkewX);
    if (rotationSkewY != 0) widget->setRotationSkewY(rotationSkewY);
    if (skewX != 0) widget->setSkewX(skewX);
    if (skewY != 0) widget->setSkewY(skewY);
    widget->setUserObject(studio::timeline::ActionTimelineData::create(dict()->getIntValue(options, "actionTag", 0)));
    return widget;
}

Component* CSLoader::loadAudioComponent(const rapidjson::Value& json) {
    studio::ComAudio* audio = studio::ComAudio::create();
    if (!audio) return nullptr;
    audio->setName(stringOf(json, "componentName"));
    // A component is enabled only if the entry says so. The keys must match the file letter for
    // letter, including the small l in "comAudioloop" below.
    audio->setEnabled(dict()->getBoolValue(json, "componentEnabled", false));
    audio->setFile(stringOf(json, "comAudioFilePath").c_str());
    audio->setLoop(dict()->getBoolValue(json, "comAudioloop", false));
    return audio;
}

// Compares the name as written in the file, before normalizeClassName, so older names have to be
// in the list too.
bool CSLoader::isWidgetClassName(const std::string& name) const {
    for (const char* widgetClass : csloaderjson::kWidgetClasses)
        if (name == widgetClass) return true;
    return false;
}

bool CSLoader::isCustomWidgetClassName(const std::string& name) const {
    // The test creates an object of the class just to look at its type, so a custom widget's
    // constructor runs here and again in loadWidgetNode. A name the factory yields nothing for
    // gives false.
    return dynamic_cast<ui::Widget*>(ObjectFactory::getInstance()->createObject(name)) != nullptr;
}

std::string CSLoader::readerNameForWidget(ui::Widget* widget) const {
    return studio::WidgetPropertiesReader::readerNameForWidget(widget);
}

}  // namespace cairn
