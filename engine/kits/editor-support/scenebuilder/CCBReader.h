#pragma once
// Reads a builder document (".ccbi") into a subtree of nodes: the string
// table, the animation sequences and the node records, each built by the
// loader registered for its class name. Every read is checked against the
// data: a document can arrive through hot update, so a damaged or hostile
// one fails the load with a log line instead of reading past the bytes.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Data.h"
#include "base/Geometry.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vec2.h"
#include "base/Vector.h"
#include "editor-support/scenebuilder/CCBAnimationManager.h"
#include "editor-support/scenebuilder/CCBMemberVariableAssigner.h"
#include "editor-support/scenebuilder/CCBSelectorResolver.h"
#include "extension/controls/Control.h"

namespace cairn {
class Node;
class SpriteFrame;
}  // namespace cairn

namespace scenebuilder {

class NodeLoader;
class NodeLoaderLibrary;
class NodeLoaderListener;

class CCBReader : public cairn::Ref {
public:
    enum class PropertyType {
        POSITION = 0,
        SIZE,
        POINT,
        POINT_ALT,
        SCALE,
        DEGREES,
        INTEGER,
        FLOAT,
        FLOAT_VARIANCE,
        CHECK,
        SPRITEFRAME,
        TEXTURE,
        BYTE,
        COLOR3,
        COLOR4F_VARIANCE,
        FLIP,
        BLEND_FUNC,
        FNT_FILE,
        TEXT,
        FONT_TTF,
        INTEGER_CHOICE,
        BLOCK,
        ANIMATION,
        CCB_FILE,
        STRING,
        CONTROL_BLOCK,
        FLOAT_SCALE,
        FLOAT_XY,
    };

    enum class FloatType {
        _0 = 0,
        _1,
        MINUS1,
        _05,
        INTEGER,
        FULL,
    };

    enum class PositionType {
        RELATIVE_BOTTOM_LEFT = 0,
        RELATIVE_TOP_LEFT,
        RELATIVE_TOP_RIGHT,
        RELATIVE_BOTTOM_RIGHT,
        PERCENT,
        MULTIPLY_RESOLUTION,
    };

    enum class SizeType {
        ABSOLUTE = 0,
        PERCENT,
        RELATIVE_CONTAINER,
        HORIZONTAL_PERCENT,
        VERTICAL_PERCENT,
        MULTIPLY_RESOLUTION,
    };

    enum class ScaleType {
        ABSOLUTE = 0,
        MULTIPLY_RESOLUTION,
    };

    enum class TargetType {
        NONE = 0,
        DOCUMENT_ROOT = 1,
        OWNER = 2,
    };

    // One value for every reader of the process, 1.0 until set; scripts set
    // it before they load a document.
    static void setResolutionScale(float scale);
    static float getResolutionScale();

    using ManagerMap = cairn::Map<cairn::Node*, CCBAnimationManager*>;

    // Node records nest no deeper than this, sub-documents included: deeper
    // documents are refused before they exhaust the stack.
    static constexpr int kMaxNodeDepth = 128;

    CCBReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* assigner = nullptr,
              CCBSelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);
    explicit CCBReader(CCBReader* parent);
    CCBReader();
    ~CCBReader() override;

    // "name" and "name.ccbi" read "name.ccbi". Null on any failure.
    cairn::Node* load(const char* fileName);
    cairn::Node* load(const char* fileName, cairn::Ref* owner);
    cairn::Node* load(const char* fileName, cairn::Ref* owner, const cairn::Size& parentSize);
    cairn::Node* loadFromData(std::shared_ptr<cairn::Data> data, cairn::Ref* owner, const cairn::Size& parentSize);

    // Primitives at the cursor. A read past the data, an integer code of
    // more than 31 leading zeros or an index past the string table marks
    // the reader failed (logged once) and gives 0 or "".
    int readInt(bool pSigned);
    float readFloat();
    unsigned char readByte();
    bool readBool();
    std::string readUTF8();
    std::string readCachedString();
    // True once a read or a record went wrong; the load then yields null.
    bool hasFailed() const { return _failed; }
    // True while a document is attached and unread bytes remain: the value
    // readers called from outside a load check it first.
    bool hasUnreadData() const { return _bytes && !_failed && _currentByte < _size; }
    // Marks the load failed with a log line (the first one is kept).
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& getCCBRootPath() const { return _rootPath; }
    void setCCBRootPath(const char* path) { _rootPath = path ? path : ""; }
    CCBAnimationManager* getAnimationManager() const { return _animationManager; }
    void setAnimationManager(CCBAnimationManager* manager);
    std::shared_ptr<ManagerMap> getAnimationManagers() const { return _animationManagers; }
    void setAnimationManagers(std::shared_ptr<ManagerMap> managers) { _animationManagers = std::move(managers); }
    cairn::Ref* getOwner() const { return _owner; }
    bool isJSControlled() const { return _jsControlled; }
    std::set<std::string>* getAnimatedProperties() const { return _animatedProps; }
    std::set<std::string>& getLoadedSpriteSheets() { return _loadedSpriteSheets; }
    CCBSelectorResolver* getSelectorResolver() const { return _resolver; }
    CCBMemberVariableAssigner* getMemberVariableAssigner() const { return _assigner; }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return _library; }

    void addOwnerOutletName(const std::string& name) { _ownerOutletNames.push_back(name); }
    void addOwnerOutletNode(cairn::Node* node);
    void addOwnerCallbackName(const std::string& name) { _ownerCallbackNames.push_back(name); }
    void addOwnerCallbackNode(cairn::Node* node);
    void addOwnerCallbackControlEvents(cairn::extension::Control::EventType type);
    void addDocumentCallbackName(const std::string& name);
    void addDocumentCallbackNode(cairn::Node* node);
    void addDocumentCallbackControlEvents(cairn::extension::Control::EventType type);
    cairn::ValueVector getOwnerOutletNames() const;
    cairn::ValueVector getOwnerCallbackNames() const;
    cairn::Vector<cairn::Node*>& getOwnerOutletNodes() { return _ownerOutletNodes; }
    cairn::Vector<cairn::Node*>& getOwnerCallbackNodes() { return _ownerCallbackNodes; }
    cairn::ValueVector& getOwnerCallbackControlEvents() { return _ownerCallbackControlEvents; }
    cairn::Vector<cairn::Node*>& getNodesWithAnimationManagers() { return _nodesWithAnimationManagers; }
    cairn::Vector<CCBAnimationManager*>& getAnimationManagersForNodes() { return _animationManagersForNodes; }

    bool readCallbackKeyframesForSeq(CCBSequence* seq);
    bool readSoundKeyframesForSeq(CCBSequence* seq);

    // Loads the sub-document `fileName` (root path prepended, extension
    // made ".ccbi") for the placeholder `placeholder` under `parent`; null
    // when it gives no node. Used by the loaders.
    cairn::Node* loadSubDocument(const std::string& fileName, cairn::Node* parent);

    // The sprite frame of a sheet and file as stored (the root path is
    // prepended here); null when the image, sheet or frame is missing.
    cairn::SpriteFrame* spriteFrameFor(const std::string& sheet, const std::string& file);

    static std::string lastPathComponent(const char* path);
    static std::string deletePathExtension(const char* path);
    static bool endsWith(const std::string& text, const std::string& suffix);

protected:
    // Puts the cursor at the start of `data` (for a reader of primitives).
    void attach(std::shared_ptr<cairn::Data> data, cairn::Ref* owner);
    int64_t currentByte() const { return _currentByte; }

private:
    void construct();
    // Logs and answers false for this reader or a reader that it owns.
    bool takesOwner(const cairn::Ref* owner) const;
    // Unhooks the managers whose roots no longer hold them (before they go).
    void settleManagers();
    bool takeBits(int count, uint64_t* out);
    bool need(int64_t count);
    // An unsigned count; one past the 31 bits of an int fails the load.
    int readCount();
    cairn::Node* readDocument(bool clear, std::shared_ptr<ManagerMap> managers);
    bool readHeader();
    bool readStringCache();
    bool readSequences();
    CCBKeyframe* readKeyframe(int type);
    cairn::Node* readNodeGraph(cairn::Node* parent);

    std::shared_ptr<cairn::Data> _data;
    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
    int64_t _currentByte = -1;
    int _currentBit = -1;
    std::vector<std::string> _stringCache;
    std::set<std::string> _loadedSpriteSheets;
    cairn::Ref* _owner = nullptr;
    CCBAnimationManager* _animationManager = nullptr;
    std::shared_ptr<ManagerMap> _animationManagers;
    std::set<std::string>* _animatedProps = nullptr;
    NodeLoaderLibrary* _library = nullptr;
    NodeLoaderListener* _listener = nullptr;
    CCBMemberVariableAssigner* _assigner = nullptr;
    CCBSelectorResolver* _resolver = nullptr;
    std::vector<std::string> _ownerOutletNames;
    cairn::Vector<cairn::Node*> _ownerOutletNodes;
    cairn::Vector<cairn::Node*> _nodesWithAnimationManagers;
    cairn::Vector<CCBAnimationManager*> _animationManagersForNodes;
    std::vector<std::string> _ownerCallbackNames;
    cairn::Vector<cairn::Node*> _ownerCallbackNodes;
    cairn::ValueVector _ownerCallbackControlEvents;
    std::string _rootPath;
    bool _jsControlled = false;
    bool _failed = false;
    // A refusal that a parent document must share (a document that embeds
    // itself, nesting past the cap): it fails the whole load.
    bool _fatal = false;
    // Nesting of node records above this document's root, and the full
    // paths of the documents open above it, so that a child reader can
    // refuse a document that is already being read.
    int _depthBase = 0;
    int _depth = 0;
    std::vector<std::string> _openDocuments;
    std::string _documentPath;
};

// The point in the container's coordinates; an unknown type gives (0, 0).
// The property name only serves the log of a caller.
cairn::Vec2 getAbsolutePosition(const cairn::Vec2& pt, CCBReader::PositionType type, const cairn::Size& containerSize,
                                const std::string& propName);

// Scale type 1 multiplies both factors by the resolution scale first.
void setRelativeScale(cairn::Node* node, float scaleX, float scaleY, CCBReader::ScaleType type,
                      const std::string& propName);

}  // namespace scenebuilder
