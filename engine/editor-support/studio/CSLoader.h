#pragma once
// Turns a scene file of the studio editor into a tree of nodes. The binary
// form (.csb) is one FlatBuffers buffer: it is verified whole, each entry's
// options as the type its reader reads, before any node is made, so a
// damaged or hot-updated file gives null and a log line instead of a read
// out of bounds. Main thread only.
#include <functional>
#include <string>
#include <unordered_map>

#include "base/Data.h"
#include "base/Vector.h"
#include "ui/Widget.h"

namespace flatbuffers {
class Verifier;
}

namespace cairn {

struct CSBNodeTreeTable;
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

    bool bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                      Node* handler);

    // The reader an entry asks for (its custom class name first), or null.
    studio::NodeReaderProtocol* readerFor(const CSBNodeTreeTable* nodeTree) const;

private:

    Node* nodeFromBuffer(const unsigned char* bytes, size_t size, const std::string& source,
                         const ccNodeLoadCallback& callback);
    // Every entry's options checked by its reader; `why` says what failed.
    bool verifyTree(flatbuffers::Verifier& verifier, const CSBNodeTreeTable* tree, int depth, std::string& why) const;
    Node* buildTree(const CSBNodeTreeTable* tree, const ccNodeLoadCallback& callback, int depth);
    // A file whose root hands out callbacks stops doing so for later files.
    void endHandlerScope(Node* root);

    // Readers by the name an entry asks for, while a buffer loads: the
    // verifier and the build ask for every entry's reader.
    studio::NodeReaderProtocol* cachedReader(const std::string& readerName) const;
    mutable std::unordered_map<std::string, studio::NodeReaderProtocol*> _readerCache;
    int _loadsRunning = 0;

    Node* _callbackHandler = nullptr;  // not retained: the list holds it
    Vector<Node*> _callbackHandlers;
};

}  // namespace cairn
