// Studio formats: the compact binary tree of the old editor files, the
// binary scene form, its language files and its action part, the widget
// elements of .csd.
#include <tinyxml2.h>

#include <memory>
#include <string>

#include "FuzzTarget.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/LocalizationManager.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/loaders/ActionTimelineCache.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/loaders/SceneReader.h"
#include "editor-support/studio/loaders/TabControlReader.h"
#include "editor-support/studio/readers/ButtonReader.h"
#include "editor-support/studio/readers/CheckBoxReader.h"
#include "editor-support/studio/readers/ImageViewReader.h"
#include "editor-support/studio/readers/LayoutReader.h"
#include "editor-support/studio/readers/ListViewReader.h"
#include "editor-support/studio/readers/LoadingBarReader.h"
#include "editor-support/studio/readers/PageViewReader.h"
#include "editor-support/studio/readers/ScrollViewReader.h"
#include "editor-support/studio/readers/SliderReader.h"
#include "editor-support/studio/readers/TextAtlasReader.h"
#include "editor-support/studio/readers/TextBMFontReader.h"
#include "editor-support/studio/readers/TextFieldReader.h"
#include "editor-support/studio/readers/TextReader.h"
#include "editor-support/studio/readers/TextReaderEx.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "scene2d/Node.h"
#include "ui/Widget.h"

namespace {

// Reads every name and value of an accepted tree, as the readers would.
size_t walk(studio::CompactLoader& l, studio::stExpCompactNode* n, int depth) {
    size_t sum = std::string(n->getName(&l)).size() + std::string(n->getValue(&l)).size() + size_t(n->getType(&l));
    const bool item = n->objectIndex < 0 && n->attributeIndex >= 0;
    if (item) return sum;
    studio::stExpCompactNode* kids = n->getChildren(&l);
    for (int i = 0; i < n->getChildCount(); ++i) sum += walk(l, &kids[i], depth + 1);
    return sum;
}

}  // namespace

// A compressed body inflates up to 1032 times its size.
CAIRN_FUZZ_MEMORY_BOUND(compact_tree, 1100.0, int64_t(4) << 20);

CAIRN_FUZZ_TARGET(compact_tree) {
    studio::CompactLoader l;
    if (!l.parseBuffer(reinterpret_cast<const char*>(data), size)) return;
    volatile size_t sink = walk(l, l.getRootNode(), 0);
    (void)sink;
}

// Text at the largest font size the readers take (1024) renders glyphs
// of up to 1024 x 1024 pixels into its atlas, whatever the file's size.
CAIRN_FUZZ_MEMORY_BOUND(csb_scene, 64.0, int64_t(32) << 20);

// A .csb scene from memory: verified, then built with the readers the
// loader registers.
CAIRN_FUZZ_TARGET(csb_scene) {
    cairn::fuzz::setUpEngine();
    cairn::Data bytes;
    bytes.copy(data, static_cast<int64_t>(size));
    cairn::Node* node = cairn::CSLoader::createNode(bytes);
    if (node) {
        volatile size_t sink = node->getChildrenCount() + node->getName().size();
        (void)sink;
    }
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

// A binary language file, read through the file utilities as the readers'
// manager reads it.
CAIRN_FUZZ_TARGET(csb_language) {
    cairn::fuzz::setUpEngine();
    const std::string path = cairn::fuzz::writeScratchFile("language.csb", data, size);
    studio::ILocalizationManager* m = studio::currentLocalizationManager();
    if (m->loadLanguageFile(path)) {
        volatile size_t sink = m->getLocalizedText("hello").size();
        (void)sink;
    }
}

// Armature data documents: each reader over one context, records dropped.
CAIRN_FUZZ_TARGET(armature_xml) {
    studio::DataReaderHelper::DataReadContext ctx;
    studio::DataReaderHelper::readXmlData(std::string(reinterpret_cast<const char*>(data), size), &ctx);
}

CAIRN_FUZZ_TARGET(armature_json) {
    studio::DataReaderHelper::DataReadContext ctx;
    studio::DataReaderHelper::readJsonData(std::string(reinterpret_cast<const char*>(data), size), &ctx);
}

CAIRN_FUZZ_TARGET(armature_binary) {
    studio::DataReaderHelper::DataReadContext ctx;
    studio::DataReaderHelper::readBinaryData(std::string(reinterpret_cast<const char*>(data), size), &ctx);
}

// Armatures built from what a document hands over to the manager: the
// form is told by its first byte, as an editor's file name would tell it.
CAIRN_FUZZ_TARGET(armature_records) {
    cairn::fuzz::setUpEngine();
    const char* name = size && data[0] == '<' ? "records.xml" : size && data[0] == '{' ? "records.ExportJson" : "records.csb";
    const std::string path = cairn::fuzz::writeScratchFile(name, data, size);
    auto* manager = studio::ArmatureDataManager::getInstance();
    manager->addArmatureFileInfo(path);
    std::vector<std::string> names;
    for (const auto& entry : manager->getArmatureDatas()) names.push_back(entry.first);
    for (const std::string& armatureName : names) {
        if (studio::Armature* armature = studio::Armature::create(armatureName)) {
            armature->getAnimation()->playWithIndex(0);
            armature->update(0.1f);
            volatile size_t sink = armature->getBoneDic().size();
            (void)sink;
        }
    }
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
    manager->removeArmatureFileInfo(path);
}

// Old UI files, JSON and compact tree, read through the file utilities as
// scripts read them; the widgets are dropped with the pool.
static void studioTargetsOldUiFile(const char* name, const uint8_t* data, size_t size, bool binary) {
    cairn::fuzz::setUpEngine();
    const std::string path = cairn::fuzz::writeScratchFile(name, data, size);
    studio::GUIReader* reader = studio::GUIReader::getInstance();
    cairn::ui::Widget* w =
        binary ? reader->widgetFromBinaryFile(path.c_str()) : reader->widgetFromJsonFile(path.c_str());
    if (w) {
        volatile size_t sink = w->getChildrenCount() + w->getName().size();
        (void)sink;
    }
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

CAIRN_FUZZ_TARGET(old_ui_json) { studioTargetsOldUiFile("old_ui.json", data, size, false); }

CAIRN_FUZZ_TARGET(old_ui_binary) { studioTargetsOldUiFile("old_ui.compact", data, size, true); }

// The action part of a .csb (or the JSON form of an animation, for input
// that starts with "{"): read through the timeline cache, then the copy
// played over a small tagged tree, with jumps.
CAIRN_FUZZ_TARGET(csb_timeline) {
    cairn::fuzz::setUpEngine();
    auto* cache = studio::timeline::ActionTimelineCache::getInstance();
    studio::timeline::ActionTimeline* action = nullptr;
    if (size > 0 && data[0] == '{') {
        action = cache->createActionFromContent("fuzz.json", std::string(reinterpret_cast<const char*>(data), size));
    } else {
        cairn::Data bytes;
        bytes.copy(data, static_cast<int64_t>(size));
        action = cache->createActionFromBuffer(bytes, "fuzz.csb");
    }
    if (action) {
        cairn::Node* root = cairn::Node::create();
        cairn::Node* parent = root;
        for (int tag = 0; tag < 8; ++tag) {
            cairn::Node* node = cairn::Node::create();
            studio::attachComExtensionData(node, "", tag);
            parent->addChild(node);
            if (tag % 2) parent = node;
        }
        action->startWithTarget(root);
        action->gotoFrameAndPlay(0, action->getDuration(), true);
        for (int i = 0; i < 40; ++i) action->step(i % 3 ? 1 / 60.0f : 1 / 20.0f);
        for (int frame : {-1, 0, 3, 7, 1000, action->getDuration()}) action->gotoFrameAndPause(frame);
        action->setTimeSpeed(-2);
        action->resume();
        for (int i = 0; i < 10; ++i) action->step(1 / 60.0f);
    }
    cache->purge();
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Text at the largest font size the readers take (1024) renders glyphs
// of up to 1024 x 1024 pixels into its atlas, whatever the file's size.
CAIRN_FUZZ_MEMORY_BOUND(csd_widgets, 64.0, int64_t(32) << 20);

// One .csd object element through every widget reader's converter side,
// then its table verified and applied.
CAIRN_FUZZ_TARGET(csd_widgets) {
    cairn::fuzz::setUpEngine();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return;
    studio::NodeReaderProtocol* readers[] = {
        studio::ButtonReader::getInstance(),     studio::CheckBoxReader::getInstance(),
        studio::ImageViewReader::getInstance(),  studio::LoadingBarReader::getInstance(),
        studio::SliderReader::getInstance(),     studio::TextFieldReader::getInstance(),
        studio::TextAtlasReader::getInstance(),
        studio::TextReader::getInstance(),
        studio::LayoutReader::getInstance(),
        studio::ScrollViewReader::getInstance(),
        studio::ListViewReader::getInstance(),
        studio::PageViewReader::getInstance(),
        studio::TextBMFontReader::getInstance(),
        studio::TextReaderEx::getInstance(),
        TabControlReader::getInstance(),
        TabHeaderReader::getInstance(),
    };
    for (studio::NodeReaderProtocol* reader : readers) {
        flatbuffers::FlatBufferBuilder builder;
        builder.Finish(reader->buildOptionsFromCsd(doc.RootElement(), &builder));
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
        if (reader->verifyOptions(verifier, table)) {
            cairn::Node* node = reader->createNodeFromOptions(table);
            volatile size_t sink = node ? node->getName().size() : 0;
            (void)sink;
        }
    }
    studio::CsdToBinaryConverter::getInstance()->clearLists();
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

// An editor document converted in memory, then built from the buffer as a
// binary scene.
CAIRN_FUZZ_TARGET(csd_scene) {
    cairn::fuzz::setUpEngine();
    studio::CsdToBinaryConverter* converter = studio::CsdToBinaryConverter::getInstance();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder = converter->createBufferFromCsdContent(text, "fuzz");
    if (builder) {
        cairn::Data bytes;
        bytes.copy(builder->GetBufferPointer(), static_cast<int64_t>(builder->GetSize()));
        cairn::Node* node = cairn::CSLoader::createNode(bytes);
        volatile size_t sink = node ? node->getChildrenCount() : 0;
        (void)sink;
    }
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

// A JSON scene from text.
CAIRN_FUZZ_TARGET(json_scene) {
    cairn::fuzz::setUpEngine();
    cairn::CSLoader* loader = cairn::CSLoader::getInstance();
    loader->setJsonPath("");
    cairn::Node* node = loader->loadNodeWithContent(std::string(reinterpret_cast<const char*>(data), size));
    volatile size_t sink = node ? node->getChildrenCount() : 0;
    (void)sink;
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

// A custom widget class of a JSON scene, with its properties parser: the
// fuzzed text is the "customProperty" of a widget of that class, and the
// parser walks what it is given as a script's would.
namespace {

class FuzzCustomWidget : public cairn::ui::Widget {
public:
    static cairn::Ref* createInstance() {
        auto* w = new FuzzCustomWidget();
        w->init();
        w->autorelease();
        return w;
    }
};

class FuzzCustomParser : public cairn::Ref {
public:
    void parse(const std::string&, cairn::Ref*, const rapidjson::Value& custom) { sink += walk(custom); }
    static size_t walk(const rapidjson::Value& v) {
        size_t n = 1;
        if (v.IsArray())
            for (const auto& e : v.GetArray()) n += walk(e);
        else if (v.IsObject())
            for (const auto& m : v.GetObject()) n += m.name.GetStringLength() + walk(m.value);
        return n;
    }
    size_t sink = 0;
};

}  // namespace

CAIRN_FUZZ_TARGET(custom_widget_json) {
    cairn::fuzz::setUpEngine();
    static FuzzCustomParser* parser = [] {
        cairn::ObjectFactory::getInstance()->registerType(
            cairn::ObjectFactory::TypeEntry("FuzzCustomWidget", &FuzzCustomWidget::createInstance));
        auto* p = new FuzzCustomParser();
        studio::GUIReader::getInstance()->registerCustomParser(
            "FuzzCustomWidget", p, static_cast<studio::GUIReader::ParseCallback>(&FuzzCustomParser::parse));
        return p;
    }();
    (void)parser;
    // The property text is a JSON string inside the scene: quotes and
    // backslashes of the input are escaped, so it arrives as it was.
    std::string custom;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '"' || c == '\\') custom += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            custom += "\\u00";
            custom += hex[(c >> 4) & 15];
            custom += hex[c & 15];
            continue;
        }
        custom += c;
    }
    const std::string scene = R"({"nodeTree": {"classname": "Widget", "options": {"classname": )"
                              R"("FuzzCustomWidget", "name": "w", "customProperty": ")" +
                              custom + R"("}, "children": [{"classname": "Widget", "options": )"
                                       R"({"classname": "FuzzCustomWidget", "customProperty": ")" +
                              custom + R"("}}]}})";
    cairn::Node* node = cairn::CSLoader::getInstance()->loadNodeWithContent(scene);
    volatile size_t sink = node ? node->getChildrenCount() : 0;
    (void)sink;
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Text at the largest font size the readers take (1024) renders glyphs
// of up to 1024 x 1024 pixels into its atlas, whatever the file's size.
CAIRN_FUZZ_MEMORY_BOUND(studio_scene, 64.0, int64_t(32) << 20);

// A studio editor scene: JSON text for input that starts with "{", else the
// compact tree. Triggers are built natively (no script engine here) and
// taken down again.
CAIRN_FUZZ_TARGET(studio_scene) {
    cairn::fuzz::setUpEngine();
    const bool json = size > 0 && data[0] == '{';
    const std::string path = cairn::fuzz::writeScratchFile(json ? "scene.json" : "scene.csb", data, size);
    studio::SceneReader* reader = studio::SceneReader::getInstance();
    for (auto attach : {studio::SceneReader::AttachComponentType::EMPTY_NODE,
                        studio::SceneReader::AttachComponentType::RENDER_NODE}) {
        cairn::Node* node = reader->createNodeWithSceneFile(path, attach);
        volatile size_t sink = node ? node->getChildrenCount() : 0;
        (void)sink;
        volatile bool found = reader->getNodeByTag(5) != nullptr;
        (void)found;
        studio::TriggerMng::getInstance()->removeAll();
    }
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}
