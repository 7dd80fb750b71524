#include "editor-support/studio/loaders/CSLoader.h"

#include <flatbuffers/flatbuffers.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <utility>

#include "base/Log.h"
#include "director/Director.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/ActionTimelineCache.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "editor-support/studio/loaders/TabControlReader.h"
#include "editor-support/studio/readers/ArmatureNodeReader.h"
#include "editor-support/studio/readers/BoneNodeReader.h"
#include "editor-support/studio/readers/ButtonReader.h"
#include "editor-support/studio/readers/CheckBoxReader.h"
#include "editor-support/studio/readers/ComAudioReader.h"
#include "editor-support/studio/readers/GameMapReader.h"
#include "editor-support/studio/readers/GameNode3DReader.h"
#include "editor-support/studio/readers/ImageViewReader.h"
#include "editor-support/studio/readers/LayoutReader.h"
#include "editor-support/studio/readers/Light3DReader.h"
#include "editor-support/studio/readers/ListViewReader.h"
#include "editor-support/studio/readers/LoadingBarReader.h"
#include "editor-support/studio/readers/Node3DReader.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/PageViewReader.h"
#include "editor-support/studio/readers/Particle3DReader.h"
#include "editor-support/studio/readers/ParticleReader.h"
#include "editor-support/studio/readers/ProjectNodeReader.h"
#include "editor-support/studio/readers/ScrollViewReader.h"
#include "editor-support/studio/readers/SingleNodeReader.h"
#include "editor-support/studio/readers/SliderReader.h"
#include "editor-support/studio/readers/Sprite3DReader.h"
#include "editor-support/studio/readers/SpriteReader.h"
#include "editor-support/studio/readers/TextAtlasReader.h"
#include "editor-support/studio/readers/TextBMFontReader.h"
#include "editor-support/studio/readers/TextFieldReader.h"
#include "editor-support/studio/readers/TextReader.h"
#include "editor-support/studio/readers/TextReaderEx.h"
#include "editor-support/studio/readers/UserCameraReader.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "files/FileUtils.h"
#include "scene2d/SpriteFrameCache.h"
#include "ui/Helper.h"
#include "ui/ListView.h"
#include "ui/PageView.h"

namespace cairn {

namespace csloader {

CSLoader* s_instance = nullptr;

// The load under way (CSLoader::BudgetScope); main thread only.
struct LoadBudget {
    int depth = 0;
    uint64_t bytes = 0;
    uint64_t nodes = 0;
    bool exceeded = false;
    std::unordered_set<std::string> files;
};
LoadBudget s_budget;

// The text after the last "."; the whole name without one.
std::string suffixOf(const std::string& filename) {
    const size_t dot = filename.find_last_of('.');
    return dot == std::string::npos ? filename : filename.substr(dot + 1);
}

// Each tree level costs the verifier two steps (the entry and its children
// vector are one table deep each way), the options four more at the leaf.
constexpr unsigned kVerifierDepth = 2 * CSLoader::kMaxTreeDepth + 16;
// Far above what the depth limit and any real file reach, so a crafted file
// cannot make the verifier walk forever through shared sub-tables.
constexpr unsigned kVerifierTables = 1000000;

// A table takes at least four bytes of the buffer, and a load verifies an
// entry's options more than once (as bytes, by its reader, by the readers
// of its bases): four visits a table are more than any real file needs.
// More mean tables shared by reference, which a small file could ask for
// to make the load many times larger than itself.
unsigned verifierTables(size_t size) { return static_cast<unsigned>(std::min<size_t>(kVerifierTables, size + 64)); }

}  // namespace csloader

// The Director's end empties the factory, and a reader's static
// registration is lost when nothing else links its object file in. Each
// load registers the built-in readers again, so a loader made before the
// Director ended still finds them; an existing registration is kept.
void CSLoader::registerBuiltInReaders() {
    ObjectFactory::TypeEntry("NodeReader", &studio::NodeReader::createInstance);
    ObjectFactory::TypeEntry("SingleNodeReader", &studio::SingleNodeReader::createInstance);
    ObjectFactory::TypeEntry("WidgetReader", &studio::WidgetReader::createInstance);
    ObjectFactory::TypeEntry("ButtonReader", &studio::ButtonReader::createInstance);
    ObjectFactory::TypeEntry("ImageViewReader", &studio::ImageViewReader::createInstance);
    ObjectFactory::TypeEntry("CheckBoxReader", &studio::CheckBoxReader::createInstance);
    ObjectFactory::TypeEntry("LoadingBarReader", &studio::LoadingBarReader::createInstance);
    ObjectFactory::TypeEntry("SliderReader", &studio::SliderReader::createInstance);
    ObjectFactory::TypeEntry("TextFieldReader", &studio::TextFieldReader::createInstance);
    ObjectFactory::TypeEntry("TextAtlasReader", &studio::TextAtlasReader::createInstance);
    ObjectFactory::TypeEntry("TextReader", &studio::TextReader::createInstance);
    ObjectFactory::TypeEntry("LayoutReader", &studio::LayoutReader::createInstance);
    ObjectFactory::TypeEntry("ScrollViewReader", &studio::ScrollViewReader::createInstance);
    ObjectFactory::TypeEntry("ListViewReader", &studio::ListViewReader::createInstance);
    ObjectFactory::TypeEntry("PageViewReader", &studio::PageViewReader::createInstance);
    ObjectFactory::TypeEntry("TextBMFontReader", &studio::TextBMFontReader::createInstance);
    // Reached only by the system-font swap below, but registered here too:
    // without it an emptied registry would drop every bitmap-font entry.
    ObjectFactory::TypeEntry("TextReaderEx", &studio::TextReaderEx::createInstance);
    ObjectFactory::TypeEntry("TabControlReader", &TabControlReader::createInstance);
    ObjectFactory::TypeEntry("SpriteReader", &studio::SpriteReader::createInstance);
    ObjectFactory::TypeEntry("ParticleReader", &studio::ParticleReader::createInstance);
    ObjectFactory::TypeEntry("GameMapReader", &studio::GameMapReader::createInstance);
    ObjectFactory::TypeEntry("Node3DReader", &studio::Node3DReader::createInstance);
    ObjectFactory::TypeEntry("Sprite3DReader", &studio::Sprite3DReader::createInstance);
    ObjectFactory::TypeEntry("Particle3DReader", &studio::Particle3DReader::createInstance);
    ObjectFactory::TypeEntry("Light3DReader", &studio::Light3DReader::createInstance);
    ObjectFactory::TypeEntry("UserCameraReader", &studio::UserCameraReader::createInstance);
    ObjectFactory::TypeEntry("GameNode3DReader", &studio::GameNode3DReader::createInstance);
    ObjectFactory::TypeEntry("ArmatureNodeReader", &ArmatureNodeReader::createInstance);
    ObjectFactory::TypeEntry("BoneNodeReader", &BoneNodeReader::createInstance);
    ObjectFactory::TypeEntry("SkeletonNodeReader", &SkeletonNodeReader::createInstance);
}

CSLoader::CSLoader() {
    registerBuiltInReaders();
    init();
}

CSLoader::~CSLoader() { _callbackHandlers.clear(); }

CSLoader* CSLoader::getInstance() {
    if (!csloader::s_instance) csloader::s_instance = new (std::nothrow) CSLoader();
    return csloader::s_instance;
}

void CSLoader::destroyInstance() {
    delete csloader::s_instance;
    csloader::s_instance = nullptr;
}

std::string CSLoader::normalizeClassName(const std::string& className) {
    static const std::pair<const char*, const char*> renames[] = {
        {"Panel", "Layout"}, {"TextArea", "Text"},        {"TextButton", "Button"},
        {"Label", "Text"},   {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"},
    };
    for (const auto& r : renames)
        if (className == r.first) return r.second;
    return className;
}

Node* CSLoader::createNode(const std::string& filename) {
    const std::string suffix = csloader::suffixOf(filename);
    CSLoader* loader = getInstance();
    if (!loader) return nullptr;
    if (suffix == "csb") return loader->createNodeWithFlatBuffersFile(filename, nullptr);
    if (suffix == "json" || suffix == "ExportJson") return loader->createNodeFromJson(filename);
    return nullptr;
}

Node* CSLoader::createNode(const std::string& filename, const ccNodeLoadCallback& callback) {
    CSLoader* loader = getInstance();
    if (!loader || csloader::suffixOf(filename) != "csb") return nullptr;
    return loader->createNodeWithFlatBuffersFile(filename, callback);
}

Node* CSLoader::createNode(const Data& data) { return createNode(data, nullptr); }

Node* CSLoader::createNode(const Data& data, const ccNodeLoadCallback& callback) {
    CSLoader* loader = getInstance();
    if (!loader || data.isNull()) return nullptr;
    Node* node =
        loader->nodeFromBuffer(data.getBytes(), static_cast<size_t>(data.getSize()), "scene data", "", callback, false);
    loader->endHandlerScope(node);
    return node;
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename) {
    Node* node = createNode(filename);
    if (node) {
        node->setContentSize(Director::getInstance()->getVisibleSize());
        ui::Helper::doLayout(node);
    }
    return node;
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename, const ccNodeLoadCallback& callback) {
    Node* node = createNode(filename, callback);
    if (node) {
        node->setContentSize(Director::getInstance()->getVisibleSize());
        ui::Helper::doLayout(node);
    }
    return node;
}

Node* CSLoader::createNodeWithFlatBuffersFile(const std::string& filename) {
    return createNodeWithFlatBuffersFile(filename, nullptr);
}

Node* CSLoader::createNodeWithFlatBuffersFile(const std::string& filename, const ccNodeLoadCallback& callback) {
    Node* node = nodeWithFlatBuffersFile(filename, callback);
    endHandlerScope(node);
    return node;
}

void CSLoader::endHandlerScope(Node* root) {
    if (!dynamic_cast<studio::WidgetCallBackHandlerProtocol*>(root) || _callbackHandlers.empty()) return;
    _callbackHandlers.popBack();
    _callbackHandler = _callbackHandlers.empty() ? nullptr : _callbackHandlers.back();
}

Node* CSLoader::nodeWithFlatBuffersFile(const std::string& filename, const ccNodeLoadCallback& callback) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(filename);
    const Data data = files->getDataFromFile(path);
    if (data.isNull()) return nullptr;
    LoadingFile loading(this, path);
    return nodeFromBuffer(data.getBytes(), static_cast<size_t>(data.getSize()), filename, path, callback, false);
}

CSLoader::LoadingFile::LoadingFile(CSLoader* loader, const std::string& path) : _loader(loader) {
    _loader->_loadingFiles.push_back(path);
}

CSLoader::LoadingFile::~LoadingFile() { _loader->_loadingFiles.pop_back(); }

CSLoader::BudgetScope::BudgetScope(const std::string& path, size_t bytes) {
    csloader::LoadBudget& b = csloader::s_budget;
    _outermost = b.depth++ == 0;
    if (_outermost) {
        b.bytes = 0;
        b.nodes = 0;
        b.exceeded = false;
        b.files.clear();
    }
    // One file under two spellings is still one file.
    if (path.empty() || b.files.insert(std::filesystem::path(path).lexically_normal().string()).second)
        b.bytes = bytes > UINT64_MAX - b.bytes ? UINT64_MAX : b.bytes + bytes;
}

CSLoader::BudgetScope::~BudgetScope() {
    csloader::LoadBudget& b = csloader::s_budget;
    if (--b.depth == 0) b.files.clear();
}

bool CSLoader::BudgetScope::refused() const { return _outermost && csloader::s_budget.exceeded; }

bool CSLoader::takeNode() {
    csloader::LoadBudget& b = csloader::s_budget;
    if (b.depth == 0) return true;  // a tree built outside a load: its buffer bounds it
    if (b.exceeded) return false;
    const uint64_t limit =
        b.bytes > (UINT64_MAX - kNodeAllowance) / kNodesPerByte ? UINT64_MAX : b.bytes * kNodesPerByte + kNodeAllowance;
    if (++b.nodes <= limit) return true;
    b.exceeded = true;
    log("CSLoader: a scene and the files it nests make more than %llu nodes, the most %llu bytes of scene files "
        "allow; the load is refused",
        static_cast<unsigned long long>(limit), static_cast<unsigned long long>(b.bytes));
    return false;
}

bool CSLoader::isLoading(const std::string& path) const {
    for (const std::string& p : _loadingFiles)
        if (p == path) return true;
    return false;
}

Node* CSLoader::nodeFromBuffer(const unsigned char* bytes, size_t size, const std::string& source,
                               const std::string& path, const ccNodeLoadCallback& callback, bool simulator) {
    BudgetScope budget(path, size);
    // Readers are cached through this load's verification and build only,
    // so a reader registered between loads is seen by the next one.
    if (_loadsRunning++ == 0) registerBuiltInReaders();
    Node* node = nullptr;
    flatbuffers::Verifier verifier(bytes, size, csloader::kVerifierDepth, csloader::verifierTables(size));
    std::string why;
    if (!verifier.VerifyBuffer<CSBRootTable>(nullptr)) {
        why = "not a scene buffer";
    } else {
        std::unordered_set<const void*> seen;
        std::unordered_set<const void*>* outer = _treesSeen;
        _treesSeen = &seen;
        verifyTree(verifier, flatbuffers::GetRoot<CSBRootTable>(bytes)->nodeTree(), 0, simulator, why);
        _treesSeen = outer;
    }
    if (!why.empty()) {
        log("CSLoader: %s cannot be loaded: %s", source.c_str(), why.c_str());
    } else {
        const CSBRootTable* root = flatbuffers::GetRoot<CSBRootTable>(bytes);
        if (const auto* sheets = root->textures()) {
            SpriteFrameCache* cache = SpriteFrameCache::getInstance();
            for (const flatbuffers::String* sheet : *sheets)
                if (sheet) cache->addSpriteFramesWithFile(sheet->str());
        }
        node =
            simulator ? buildTree(root->nodeTree(), nullptr, 0, true) : nodeWithFlatBuffers(root->nodeTree(), callback);
    }
    if (--_loadsRunning == 0) _readerCache.clear();
    // What was built goes with the autorelease pool.
    return budget.refused() ? nullptr : node;
}

studio::NodeReaderProtocol* CSLoader::readerFor(const CSBNodeTreeTable* tree) const { return readerFor(tree, false); }

studio::NodeReaderProtocol* CSLoader::readerFor(const CSBNodeTreeTable* tree, bool simulator) const {
    if (!tree) return nullptr;
    std::string className = tree->classname() ? tree->classname()->str() : std::string();
    if (!simulator && tree->customClassName() && tree->customClassName()->size() > 0)
        className = tree->customClassName()->str();
    std::string readerName = normalizeClassName(className) + "Reader";
    // Read per entry: a script may turn the switch between two loads.
    if (!simulator && readerName == "TextBMFontReader" && Director::getInstance()->getUseSystemFont())
        readerName = "TextReaderEx";
    return cachedReader(readerName);
}

studio::NodeReaderProtocol* CSLoader::cachedReader(const std::string& readerName) const {
    if (_loadsRunning == 0)
        return dynamic_cast<studio::NodeReaderProtocol*>(ObjectFactory::getInstance()->createObject(readerName));
    auto it = _readerCache.find(readerName);
    if (it != _readerCache.end()) return it->second;
    auto* reader = dynamic_cast<studio::NodeReaderProtocol*>(ObjectFactory::getInstance()->createObject(readerName));
    _readerCache.emplace(readerName, reader);
    return reader;
}

namespace csloader {

const flatbuffers::Table* optionsOf(const CSBNodeTreeTable* tree) {
    const CSBOptionsTable* options = tree->options();
    return options ? reinterpret_cast<const flatbuffers::Table*>(options->data()) : nullptr;
}

// Nested scene files and audio entries have readers of their own that are
// never looked up by name: the loader builds them itself.
bool isProjectNode(const CSBNodeTreeTable* tree) {
    return tree->classname() && tree->classname()->str() == "ProjectNode";
}
bool isAudioNode(const CSBNodeTreeTable* tree) {
    return tree->classname() && tree->classname()->str() == "SimpleAudio";
}

}  // namespace csloader

bool CSLoader::verifyTree(flatbuffers::Verifier& verifier, const CSBNodeTreeTable* tree, int depth, bool simulator,
                          std::string& why) const {
    if (!tree) return true;
    if (depth > kMaxTreeDepth) {
        why = "the node tree is nested deeper than " + std::to_string(kMaxTreeDepth) + " levels";
        return false;
    }
    if (_treesSeen && !_treesSeen->insert(tree).second) {
        why = "a node tree entry is the child of more than one parent";
        return false;
    }
    studio::NodeReaderProtocol* reader = nullptr;
    if (csloader::isProjectNode(tree))
        reader = studio::ProjectNodeReader::getInstance();
    else if (csloader::isAudioNode(tree))
        reader = studio::ComAudioReader::getInstance();
    else
        reader = readerFor(tree, simulator);
    // An entry nobody reads is skipped with its subtree, so it is not checked.
    if (!reader) return true;
    const flatbuffers::Table* options = csloader::optionsOf(tree);
    if (options && !reader->verifyOptions(verifier, options)) {
        why = "the options of a \"" + (tree->classname() ? tree->classname()->str() : std::string()) +
              "\" entry are damaged";
        return false;
    }
    if (const auto* children = tree->children()) {
        for (const CSBNodeTreeTable* child : *children)
            if (!verifyTree(verifier, child, depth + 1, simulator, why)) return false;
    }
    return true;
}

bool CSLoader::verifyNodeTree(flatbuffers::Verifier& verifier, const CSBNodeTreeTable* nodeTree) const {
    std::string why;
    // Outside a load the tree is checked on its own.
    std::unordered_set<const void*> seen;
    std::unordered_set<const void*>* outer = _treesSeen;
    if (!outer) _treesSeen = &seen;
    const bool ok = verifyTree(verifier, nodeTree, 0, false, why);
    _treesSeen = outer;
    if (ok) return true;
    log("CSLoader: a nested node tree is damaged: %s", why.c_str());
    return false;
}

Node* CSLoader::nodeWithFlatBuffers(const CSBNodeTreeTable* nodeTree) { return nodeWithFlatBuffers(nodeTree, nullptr); }

Node* CSLoader::nodeWithFlatBuffers(const CSBNodeTreeTable* nodeTree, const ccNodeLoadCallback& callback) {
    return buildTree(nodeTree, callback, 0, false);
}

Node* CSLoader::nodeWithFlatBuffersForSimulator(const CSBNodeTreeTable* nodeTree) {
    return buildTree(nodeTree, nullptr, 0, true);
}

Node* CSLoader::createNodeWithFlatBuffersForSimulator(const std::string& filename) {
    studio::CsdToBinaryConverter* converter = studio::CsdToBinaryConverter::getInstance();
    if (!converter) return nullptr;
    // The conversion asks the readers too, before the load below does.
    registerBuiltInReaders();
    converter->enterSimulatorMode();
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(filename);
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder = converter->createBufferFromCsdFile(filename);
    if (!builder) return nullptr;
    Node* node = nullptr;
    {
        LoadingFile loading(this, path.empty() ? filename : path);
        node = nodeFromBuffer(builder->GetBufferPointer(), builder->GetSize(), filename, path.empty() ? filename : path,
                              nullptr, true);
    }
    _callbackHandler = nullptr;
    return node;
}

Node* CSLoader::buildProjectNode(const CSBNodeTreeTable* tree, const ccNodeLoadCallback& callback, bool simulator) {
    studio::ProjectNodeReader* reader = studio::ProjectNodeReader::getInstance();
    if (!reader) return nullptr;
    const flatbuffers::Table* table = csloader::optionsOf(tree);
    const auto* options = reinterpret_cast<const CSBProjectNodeOptionsTable*>(table);
    const std::string fileName = options && options->fileName() ? options->fileName()->str() : std::string();
    FileUtils* files = FileUtils::getInstance();
    Node* node = nullptr;
    studio::timeline::ActionTimeline* action = nullptr;
    if (!fileName.empty() && files->isFileExist(fileName)) {
        const std::string path = files->fullPathForFilename(fileName);
        if (isLoading(path)) {
            // A scene that contains itself, directly or through others, would
            // load for ever: the repeat stands as a plain node.
            log("CSLoader: %s nests itself; the nested copy is left empty", fileName.c_str());
        } else if (simulator) {
            node = createNodeWithFlatBuffersForSimulator(fileName);
            if (node)
                action = studio::timeline::ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(
                    fileName);
        } else {
            const Data data = files->getDataFromFile(path);
            {
                LoadingFile loading(this, path);
                // As the buffer entry loads, under the nested file's name.
                if (!data.isNull()) {
                    node = nodeFromBuffer(data.getBytes(), static_cast<size_t>(data.getSize()), fileName, path,
                                          callback, false);
                    endHandlerScope(node);
                }
            }
            if (node) {
                node->setCsb(true);
                action = createTimeline(data, fileName);
            }
        }
    }
    if (!node) node = Node::create();
    if (!node) return nullptr;
    reader->applyOptions(node, table);
    if (action) {
        action->setTimeSpeed(options ? options->innerActionSpeed() : 0.0f);
        node->runAction(action);
        action->gotoFrameAndPause(0);
    }
    return node;
}

Node* CSLoader::buildAudioNode(const CSBNodeTreeTable* tree, bool simulator) {
    Node* node = Node::create();
    studio::ComAudioReader* reader = studio::ComAudioReader::getInstance();
    if (!node || !reader) return node;
    const flatbuffers::Table* options = csloader::optionsOf(tree);
    studio::ComAudio* audio = reader->createComAudio(options);
    if (!audio) return node;
    // Playable frames of a timeline start and stop the component by this name.
    if (!simulator) audio->setName("playable_extension");
    node->addComponent(audio);
    reader->applyOptions(node, options);
    return node;
}

Node* CSLoader::buildTree(const CSBNodeTreeTable* tree, const ccNodeLoadCallback& callback, int depth, bool simulator) {
    if (!tree || depth > kMaxTreeDepth || !takeNode()) return nullptr;
    Node* node = nullptr;
    if (csloader::isProjectNode(tree)) {
        node = buildProjectNode(tree, callback, simulator);
    } else if (csloader::isAudioNode(tree)) {
        node = buildAudioNode(tree, simulator);
    } else {
        studio::NodeReaderProtocol* reader = readerFor(tree, simulator);
        node = reader ? reader->createNodeFromOptions(csloader::optionsOf(tree)) : nullptr;
        if (node) {
            if (auto* widget = dynamic_cast<ui::Widget*>(node))
                bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, _callbackHandler);
            if (!simulator && dynamic_cast<studio::WidgetCallBackHandlerProtocol*>(node)) {
                _callbackHandlers.pushBack(node);
                _callbackHandler = node;
            }
        }
        if (simulator && !_callbackHandler) _callbackHandler = node;
        if (!reader) return nullptr;
    }
    if (!node) return nullptr;
    const auto* children = tree->children();
    if (!children) return node;
    for (const CSBNodeTreeTable* childTree : *children) {
        Node* child = buildTree(childTree, callback, depth + 1, simulator);
        if (!child) continue;
        if (auto* pageView = dynamic_cast<ui::PageView*>(node)) {
            if (auto* page = dynamic_cast<ui::Layout*>(child)) pageView->addPage(page);
        } else if (auto* listView = dynamic_cast<ui::ListView*>(node)) {
            if (auto* item = dynamic_cast<ui::Widget*>(child)) listView->pushBackCustomItem(item);
        } else {
            node->addChild(child);
        }
        if (callback) callback(child);
    }
    return node;
}

bool CSLoader::bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                            Node* handler) {
    if (!handler || !sender || callbackName.empty()) return false;
    auto* protocol = dynamic_cast<studio::WidgetCallBackHandlerProtocol*>(handler);
    if (!protocol) return false;
    if (callbackType == "Click") {
        auto fn = protocol->clickCallbackFor(callbackName);
        if (!fn) return false;
        sender->addClickEventListener(fn);
        return true;
    }
    if (callbackType == "Touch") {
        auto fn = protocol->touchCallbackFor(callbackName);
        if (!fn) return false;
        sender->addTouchEventListener(fn);
        return true;
    }
    if (callbackType == "Event") {
        auto fn = protocol->eventCallbackFor(callbackName);
        if (!fn) return false;
        sender->addCCSEventListener(fn);
        return true;
    }
    return false;
}

studio::timeline::ActionTimeline* CSLoader::createTimeline(const std::string& filename) {
    const size_t dot = filename.rfind('.');
    const std::string suffix = dot == std::string::npos ? filename : filename.substr(dot + 1);
    auto* cache = studio::timeline::ActionTimelineCache::getInstance();
    if (suffix == "csb") return cache->createActionWithFlatBuffersFile(filename);
    if (suffix == "json" || suffix == "ExportJson") return cache->createActionFromJson(filename);
    return nullptr;
}

studio::timeline::ActionTimeline* CSLoader::createTimeline(const Data& data, const std::string& filename) {
    const size_t dot = filename.rfind('.');
    const std::string suffix = dot == std::string::npos ? filename : filename.substr(dot + 1);
    auto* cache = studio::timeline::ActionTimelineCache::getInstance();
    if (suffix == "csb") return cache->createActionFromBuffer(data, filename);
    if (suffix == "json" || suffix == "ExportJson") {
        const std::string text = data.isNull() ? std::string()
                                               : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                                             static_cast<size_t>(data.getSize()));
        return cache->createActionFromContent(filename, text);
    }
    return nullptr;
}

}  // namespace cairn
