#pragma once
// Turns a scene file of the studio editor into a tree of nodes. The binary
// form (.csb) is one FlatBuffers buffer: it is verified whole, each entry's
// options as the type its reader reads, before any node is made, so a
// damaged or hot-updated file gives null and a log line instead of a read
// out of bounds. Main thread only.
#include <rapidjson/fwd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Data.h"
#include "base/Vector.h"
#include "ui/Widget.h"

namespace flatbuffers {
class Verifier;
}

namespace cairn {

struct CSBNodeTreeTable;
class Component;
class Node;
class Ref;

}  // namespace cairn

namespace studio {

class NodeReaderProtocol;
namespace timeline {
class ActionTimeline;
}

// A node class that hands out widget callbacks by name. The loader binds
// the callbacks of the widgets built after such a node (its descendants and
// later siblings) through it.
class WidgetCallBackHandlerProtocol {
public:
    WidgetCallBackHandlerProtocol() = default;
    virtual ~WidgetCallBackHandlerProtocol() = default;
    virtual cairn::ui::Widget::ccWidgetTouchCallback touchCallbackFor(const std::string& callbackName) = 0;
    virtual cairn::ui::Widget::ccWidgetClickCallback clickCallbackFor(const std::string& callbackName) = 0;
    virtual cairn::ui::Widget::ccWidgetEventCallback eventCallbackFor(const std::string& callbackName) = 0;
};

}  // namespace studio

namespace cairn {

class CSLoader {
public:
    // Called with every node built below a file's root, after it was
    // attached (or dropped by a page or list view).
    using ccNodeLoadCallback = std::function<void(Ref*)>;

    // Entries nested deeper than this make the whole file fail: the
    // verifier and the recursive build both stop there.
    static constexpr int kMaxTreeDepth = 64;

    // The nodes one load builds, across every scene file it nests (JSON and
    // binary alike), are at most kNodesPerByte for each byte of the distinct
    // files it read plus kNodeAllowance. A file alone never comes near it
    // (an entry takes a dozen bytes or more), while a scene may still reuse
    // a small one many times over; but files that name others several
    // times each would otherwise multiply at every level (20 KB reaching a
    // million nodes). Past the budget the whole load gives null, logged.
    static constexpr uint64_t kNodesPerByte = 1;
    static constexpr uint64_t kNodeAllowance = 16384;

    // Scripts may make loaders of their own besides the singleton.
    CSLoader();
    ~CSLoader();

    static CSLoader* getInstance();
    static void destroyInstance();

    static Node* createNode(const std::string& filename);
    static Node* createNode(const std::string& filename, const ccNodeLoadCallback& callback);
    // A .csb held in memory; the bytes are verified like a file's.
    static Node* createNode(const Data& data);
    static Node* createNode(const Data& data, const ccNodeLoadCallback& callback);
    // The node sized to the visible area and laid out.
    static Node* createNodeWithVisibleSize(const std::string& filename);
    static Node* createNodeWithVisibleSize(const std::string& filename, const ccNodeLoadCallback& callback);
    // The animation of a scene file from the timeline cache, by the name's
    // suffix (.csb, .json, .ExportJson): a copy of its own per call, or null.
    static studio::timeline::ActionTimeline* createTimeline(const std::string& filename);
    // The same for the file's bytes already in memory.
    static studio::timeline::ActionTimeline* createTimeline(const Data& data, const std::string& filename);

    // Names of older files mapped to the current widget class names.
    static std::string normalizeClassName(const std::string& className);

    Node* createNodeWithFlatBuffersFile(const std::string& filename);
    Node* createNodeWithFlatBuffersFile(const std::string& filename, const ccNodeLoadCallback& callback);
    Node* nodeWithFlatBuffersFile(const std::string& filename, const ccNodeLoadCallback& callback);
    // `nodeTree` must belong to a buffer this loader verified (readers that
    // build nested trees pass their own subtrees).
    Node* nodeWithFlatBuffers(const CSBNodeTreeTable* nodeTree);
    Node* nodeWithFlatBuffers(const CSBNodeTreeTable* nodeTree, const ccNodeLoadCallback& callback);

    // The editor's XML form, converted in memory on the simulator path. A
    // nested scene there is loaded by its .csd name with its timeline.
    Node* createNodeWithFlatBuffersForSimulator(const std::string& filename);
    Node* nodeWithFlatBuffersForSimulator(const CSBNodeTreeTable* nodeTree);

    // The JSON scene form. The loader tables are filled at construction.
    void init();
    Node* createNodeFromJson(const std::string& filename);
    Node* loadNodeWithFile(const std::string& filename);
    // Null, with a log line, for text that is no JSON object.
    Node* loadNodeWithContent(const std::string& content);
    Node* loadNodeFromJson(const rapidjson::Value& json);
    Component* loadComponentFromJson(const rapidjson::Value& json);
    void applyJsonNodeProperties(Node* node, const rapidjson::Value& options);
    Node* loadPlainNode(const rapidjson::Value& options);
    // A nested file that yields nothing, or one already being loaded, leaves
    // an empty node with the entry's properties.
    Node* loadSubGraphNode(const rapidjson::Value& options);
    Node* loadSpriteNode(const rapidjson::Value& options);
    // Without a loadable particle file: an empty node with the properties.
    Node* loadParticleNode(const rapidjson::Value& options);
    // The map keeps its own position and tag.
    Node* loadTiledMapNode(const rapidjson::Value& options);
    Node* loadWidgetNode(const rapidjson::Value& options);
    Component* loadAudioComponent(const rapidjson::Value& json);
    bool isWidgetClassName(const std::string& name) const;
    bool isCustomWidgetClassName(const std::string& name) const;
    std::string readerNameForWidget(ui::Widget* widget) const;

    void setRecordJsonPath(bool record) { _recordJsonPath = record; }
    bool isRecordJsonPath() const { return _recordJsonPath; }
    void setJsonPath(const std::string& path) { _jsonPath = path; }
    const std::string& getJsonPath() const { return _jsonPath; }
    // The engine version the last JSON scene was made for.
    const std::string& getCairnVersion() const { return _cairnVersion; }

    bool bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                      Node* handler);

    // The reader an entry asks for (its custom class name first), or null.
    studio::NodeReaderProtocol* readerFor(const CSBNodeTreeTable* nodeTree) const;
    // Every entry of a tree held inside another reader's options (a tab's
    // container), checked by its own reader.
    bool verifyNodeTree(flatbuffers::Verifier& verifier, const CSBNodeTreeTable* nodeTree) const;

private:
    static void registerBuiltInReaders();
    // `path` is the file the bytes came from, empty for bytes in memory.
    Node* nodeFromBuffer(const unsigned char* bytes, size_t size, const std::string& source, const std::string& path,
                         const ccNodeLoadCallback& callback, bool simulator);
    Node* loadJsonScene(const std::string& content);
    // Every entry's options checked by its reader; `why` says what failed.
    bool verifyTree(flatbuffers::Verifier& verifier, const CSBNodeTreeTable* tree, int depth, bool simulator,
                    std::string& why) const;
    Node* buildTree(const CSBNodeTreeTable* tree, const ccNodeLoadCallback& callback, int depth, bool simulator);
    Node* buildProjectNode(const CSBNodeTreeTable* tree, const ccNodeLoadCallback& callback, bool simulator);
    Node* buildAudioNode(const CSBNodeTreeTable* tree, bool simulator);
    // The simulator form reads no custom class names.
    studio::NodeReaderProtocol* readerFor(const CSBNodeTreeTable* tree, bool simulator) const;

    // Full paths of the files being loaded, outermost first, while they
    // load: a nested scene already among them is not loaded again.
    class LoadingFile {
    public:
        LoadingFile(CSLoader* loader, const std::string& path);
        ~LoadingFile();
        LoadingFile(const LoadingFile&) = delete;
        LoadingFile& operator=(const LoadingFile&) = delete;

    private:
        CSLoader* _loader;
    };
    bool isLoading(const std::string& path) const;
    std::vector<std::string> _loadingFiles;

    // The node budget of the load under way, shared by every loader (a
    // nested file loads through the singleton). A scope is one file or
    // buffer of it; the outermost starts the count, and a file's bytes
    // count once however often it is nested.
    class BudgetScope {
    public:
        BudgetScope(const std::string& path, size_t bytes);
        ~BudgetScope();
        BudgetScope(const BudgetScope&) = delete;
        BudgetScope& operator=(const BudgetScope&) = delete;
        // True for the outermost scope of a load that went past the budget:
        // its result is dropped.
        bool refused() const;

    private:
        bool _outermost;
    };
    // Counts one node built; false (logged once) past the budget, and for
    // every node after, so the rest of the load stops short.
    static bool takeNode();
    // A file whose root hands out callbacks stops doing so for later files.
    void endHandlerScope(Node* root);

    // Readers by the name an entry asks for, while a buffer loads: the
    // verifier and the build ask for every entry's reader.
    studio::NodeReaderProtocol* cachedReader(const std::string& readerName) const;
    mutable std::unordered_map<std::string, studio::NodeReaderProtocol*> _readerCache;
    int _loadsRunning = 0;
    // The entries met by the verification under way. Every entry has one
    // parent: a table shared by several would be built once per path to it,
    // and a few hundred bytes could name millions of nodes.
    mutable std::unordered_set<const void*>* _treesSeen = nullptr;

    using NodeLoader = std::function<Node*(const rapidjson::Value&)>;
    using ComponentLoader = std::function<Component*(const rapidjson::Value&)>;
    std::unordered_map<std::string, NodeLoader> _nodeLoaders;
    std::unordered_map<std::string, ComponentLoader> _componentLoaders;
    bool _recordJsonPath = true;
    std::string _jsonPath;
    std::string _cairnVersion;
    int _jsonDepth = 0;  // entries being built, outermost first

    Node* _callbackHandler = nullptr;  // not retained: the list holds it
    Vector<Node*> _callbackHandlers;
};

}  // namespace cairn
