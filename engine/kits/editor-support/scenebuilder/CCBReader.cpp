/*
 * Turns the bytes of a builder document into a tree of nodes, with one animation manager per
 * document. The load calls hand the file's data to loadFromData, which reads header, string table,
 * sequences and node records in that order. All reads share one cursor and one failure flag: after
 * the first failure they give zero values and the load ends in null. An embedded document gets a
 * child reader with its own cursor, strings and manager, while the map from root to manager is
 * shared. Once the outermost tree is complete, each mapped root receives its manager as user
 * object.
 */
#include "editor-support/scenebuilder/CCBReader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>

#include "base/Geometry.h"
#include "base/Log.h"
#include "director/Director.h"
#include "editor-support/scenebuilder/CCBAnimationManager.h"
#include "editor-support/scenebuilder/CCBFile.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/NodeLoaderListener.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/Node.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace scenebuilder {

namespace ccbreader_cpp {
float g_resolutionScale = 1.0f;
}  // namespace ccbreader_cpp

void CCBReader::setResolutionScale(float scale) { ccbreader_cpp::g_resolutionScale = scale; }

float CCBReader::getResolutionScale() { return ccbreader_cpp::g_resolutionScale; }

// Turns a stored position into points from the container's bottom left corner. In a container of
// 480 by 320, (10, 20) from the top left gives (10, 300) and from the top right (470, 300). A type
// outside the cases gives the origin.
cairn::Vec2 getAbsolutePosition(const cairn::Vec2& pt, CCBReader::PositionType type, const cairn::Size& containerSize,
                                const std::string&) {
    const float w = containerSize.width;
    const float h = containerSize.height;
    switch (type) {
        case CCBReader::PositionType::RELATIVE_BOTTOM_LEFT:
            return pt;
        case CCBReader::PositionType::RELATIVE_TOP_LEFT:
            return cairn::Vec2(pt.x, h - pt.y);
        case CCBReader::PositionType::RELATIVE_TOP_RIGHT:
            return cairn::Vec2(w - pt.x, h - pt.y);
        case CCBReader::PositionType::RELATIVE_BOTTOM_RIGHT:
            return cairn::Vec2(w - pt.x, pt.y);
        // With a width of 375, 50 percent gives 187 rather than 187.5.
        case CCBReader::PositionType::PERCENT:
            // Whole points, as the editor placed them.
            return cairn::Vec2(std::trunc(w * pt.x / 100.0f), std::trunc(h * pt.y / 100.0f));
        case CCBReader::PositionType::MULTIPLY_RESOLUTION: {
            const float s = CCBReader::getResolutionScale();
            return cairn::Vec2(pt.x * s, pt.y * s);
        }
    }
    return cairn::Vec2(0, 0);
}

// Multiplies both scales by the resolution scale for MULTIPLY_RESOLUTION alone: at a scale of 2, a
// stored 1.5 becomes 3. Other types go to the node as stored, and a null node is ignored.
void setRelativeScale(cairn::Node* node, float scaleX, float scaleY, CCBReader::ScaleType type, const std::string&) {
    if (!node) return;
    if (type == CCBReader::ScaleType::MULTIPLY_RESOLUTION) {
        const float s = CCBReader::getResolutionScale();
        scaleX *= s;
        scaleY *= s;
    }
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
}

// ---------------------------------------------------------------------------
// The document reader.

namespace ccbreader_cpp {

constexpr int kVersion = 5;

// The depth of node records being read, undone on every way out.
struct DepthScope {
    explicit DepthScope(int& depth) : _depth(depth) { ++_depth; }
    ~DepthScope() { --_depth; }
    int& _depth;
};

// The set of animated property names exists only while one record is read.
struct AnimatedScope {
    // The slot points at a set on the caller's stack, so the destructor must put the old pointer
    // back on early returns too, or it would dangle.
    AnimatedScope(std::set<std::string>*& slot, std::set<std::string>* set) : _slot(slot), _saved(slot) { _slot = set; }
    ~AnimatedScope() { _slot = _saved; }
    std::set<std::string>*& _slot;
    std::set<std::string>* _saved;
};

// Walks the whole tree, embedded documents included. It must run before loadFromData stores the
// managers as user objects, because it would strip them again.
void clearUserObjects(cairn::Node* node) {
    node->setUserObject(nullptr);
    for (cairn::Node* child : node->getChildren()) clearUserObjects(child);
}

}  // namespace ccbreader_cpp

CCBReader::CCBReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* assigner, CCBSelectorResolver* resolver,
                     NodeLoaderListener* listener)
    : _library(library), _listener(listener), _assigner(assigner), _resolver(resolver) {
    if (_library) _library->retain();
    construct();
}

// Makes the reader of an embedded document. It takes the parent's settings and a copy of the
// loaded sheet names, but not the owner, which loadSubDocument passes through attach. The manager
// is a new one.
CCBReader::CCBReader(CCBReader* parent) {
    if (parent) {
        _loadedSpriteSheets = parent->_loadedSpriteSheets;
        _library = parent->_library;
        if (_library) _library->retain();
        _listener = parent->_listener;
        _assigner = parent->_assigner;
        _resolver = parent->_resolver;
        _rootPath = parent->_rootPath;
    }
    construct();
}

CCBReader::CCBReader() { construct(); }

// The new manager's first reference belongs to this reader. The allocation may give null, so
// loadFromData and loadSubDocument check for it before reading.
void CCBReader::construct() {
    _animationManager = new (std::nothrow) CCBAnimationManager();
    if (_animationManager) _animationManager->setRootContainerSize(cairn::Director::getInstance()->getWinSize());
}

// settleManagers has to come before the reader's manager is released: it compares reference counts
// that include the reader's own reference.
CCBReader::~CCBReader() {
    if (_owner) _owner->release();
    if (_library) _library->release();
    _ownerOutletNames.clear();
    _ownerCallbackNames.clear();
    _stringCache.clear();
    settleManagers();
    if (_animationManager) _animationManager->release();
}

// Decides by reference count whether a manager may still be a root's user object. For this
// reader's own manager in the map, reader and map make 2, so 3 means that something else holds it;
// for another manager the map alone makes 1. At or below those counts the root pointer is cleared.
void CCBReader::settleManagers() {
    // A manager held by nobody but this reader and the map is no root's
    // user object any more, so its root may be gone: it must not touch that
    // node as it dies. The map's last reader settles for every manager in it.
    const bool lastOfMap = _animationManagers && _animationManagers.use_count() == 1;
    bool ownInMap = false;
    if (lastOfMap) {
        for (auto& entry : *_animationManagers) {
            const bool own = entry.second == _animationManager;
            ownInMap = ownInMap || own;
            if (entry.second->getReferenceCount() <= (own ? 2u : 1u)) entry.second->setRootNode(nullptr);
        }
    }
    // Covers a manager that is not in the map, as after a failed load. If another reader shares a
    // map that holds it, the count is at least 2 and the manager is left for the last of them.
    if (_animationManager && _animationManager->getReferenceCount() <= (ownInMap ? 2u : 1u))
        _animationManager->setRootNode(nullptr);
}

void CCBReader::setAnimationManager(CCBAnimationManager* manager) {
    if (manager == _animationManager) return;
    if (manager) manager->retain();
    if (_animationManager) _animationManager->release();
    _animationManager = manager;
}

// Logs the first failure and sets the flag that stops every later read. Follow-on failures are
// silent, so the log names the original cause.
void CCBReader::fail(const char* format, ...) {
    if (_failed) return;
    _failed = true;
    va_list args;
    va_start(args, format);
    cairn::logv(format, args);
    va_end(args);
}

// ----- primitives -----------------------------------------------------------

bool CCBReader::need(int64_t count) {
    if (_failed) return false;
    if (!_bytes || _currentByte < 0 || count > _size - _currentByte) {
        fail("CCBReader: the document ends at byte %lld inside a value", static_cast<long long>(_size));
        return false;
    }
    return true;
}

// Appends count bits to *out, taking each byte's lowest bit first and shifting earlier bits up.
// What *out held before stays as the upper part. On failure neither the cursor nor *out changes.
bool CCBReader::takeBits(int count, uint64_t* out) {
    // One bounds check for all the bits: they end in byte
    // (bit + count - 1) / 8 after the current one.
    if (count <= 0) return true;
    if (!need((_currentBit + count + 7) / 8)) return false;
    for (int i = 0; i < count; ++i) {
        *out = (*out << 1) | ((_bytes[_currentByte] >> _currentBit) & 1u);
        if (++_currentBit == 8) {
            _currentBit = 0;
            ++_currentByte;
        }
    }
    return true;
}

// Reads a variable-length integer: n zero bits, a one bit, then n more bits which, with the one in
// front, form the code. Unsigned values are code - 1. Signed values alternate: codes 1, 2, 3, 4, 5
// give 0, -1, 1, -2, 2. The byte 0x14 holds, lowest bit first, 0 0 1 0 1: two zeros and code 5, so
// 4 unsigned or 2 signed.
int CCBReader::readInt(bool pSigned) {
    if (_failed) return 0;
    // The zeros before the first one bit, a byte at a time.
    int zeros = 0;
    for (;;) {
        if (!need(1)) return 0;
        const unsigned rest = static_cast<unsigned>(_bytes[_currentByte]) >> _currentBit;
        if (rest) {
            const int z = __builtin_ctz(rest);
            zeros += z;
            _currentBit += z + 1;
            if (_currentBit == 8) {
                _currentBit = 0;
                ++_currentByte;
            }
            break;
        }
        // The rest of this byte is zeros. Four whole zero bytes make 32 and end the loop.
        zeros += 8 - _currentBit;
        _currentBit = 0;
        ++_currentByte;
        if (zeros > 31) break;
    }
    if (zeros > 31) {
        fail("CCBReader: an integer at byte %lld has more than 31 leading zero bits",
             static_cast<long long>(_currentByte));
        return 0;
    }
    // Starts as the one bit already consumed; with at most 31 bits to follow, the code fits in 32
    // bits.
    uint64_t code = 1;
    if (!takeBits(zeros, &code)) return 0;
    // The unused bits of the last byte are skipped, so the next value starts on a byte boundary.
    // The byte, float and string reads ignore _currentBit and depend on this.
    if (_currentBit != 0) {
        _currentBit = 0;
        ++_currentByte;
    }
    // Values from 2^31 upward come out negative; readCount and readCachedString test for that.
    if (!pSigned) return static_cast<int>(static_cast<uint32_t>(code - 1));
    if (code & 1u) return static_cast<int>((code - 1) / 2);
    return -static_cast<int>(code / 2);
}

// A type byte comes first. Four common values need no further bytes, whole numbers follow as a
// signed integer, and any other type byte means four bytes of raw float.
float CCBReader::readFloat() {
    const unsigned char type = readByte();
    switch (static_cast<FloatType>(type)) {
        case FloatType::_0:
            return 0.0f;
        case FloatType::_1:
            return 1.0f;
        case FloatType::MINUS1:
            return -1.0f;
        case FloatType::_05:
            return 0.5f;
        case FloatType::INTEGER:
            return static_cast<float>(readInt(true));
        default:
            break;
    }
    if (!need(4)) return 0.0f;
    const unsigned char* b = _bytes + _currentByte;
    // Lowest byte first, put together by shifts so the host's byte order does not matter: 00 00 C0
    // 3F gives 0x3FC00000, which is 1.5.
    const uint32_t bits = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    _currentByte += 4;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

unsigned char CCBReader::readByte() {
    if (!need(1)) return 0;
    return _bytes[_currentByte++];
}

bool CCBReader::readBool() { return readByte() != 0; }

std::string CCBReader::readUTF8() {
    if (!need(2)) return std::string();
    const int64_t length = (int64_t(_bytes[_currentByte]) << 8) | _bytes[_currentByte + 1];
    _currentByte += 2;
    if (!need(length)) return std::string();
    const char* text = reinterpret_cast<const char*>(_bytes + _currentByte);
    // The cursor passes the full stored length, even when the text below is cut at its first zero
    // byte, so the next read stays in step.
    _currentByte += length;
    return std::string(text, strnlen(text, static_cast<size_t>(length)));
}

// Names and paths are stored as an index into the string table, so readStringCache must have run.
// An index out of range fails the document, and the caller gets an empty string.
std::string CCBReader::readCachedString() {
    const int index = readInt(false);
    if (_failed) return std::string();
    if (index < 0 || static_cast<size_t>(index) >= _stringCache.size()) {
        fail("CCBReader: string index %u is past the table of %zu strings", static_cast<unsigned>(index),
             _stringCache.size());
        return std::string();
    }
    return _stringCache[static_cast<size_t>(index)];
}

// ----- loading --------------------------------------------------------------

std::string CCBReader::lastPathComponent(const char* path) {
    std::string p = path ? path : "";
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string CCBReader::deletePathExtension(const char* path) {
    std::string p = path ? path : "";
    const size_t dot = p.rfind('.');
    return dot == std::string::npos ? p : p.substr(0, dot);
}

bool CCBReader::endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

cairn::Node* CCBReader::load(const char* fileName) {
    return load(fileName, nullptr, cairn::Director::getInstance()->getWinSize());
}

cairn::Node* CCBReader::load(const char* fileName, cairn::Ref* owner) {
    return load(fileName, owner, cairn::Director::getInstance()->getWinSize());
}

// Appends .ccbi unless the name ends in it. A file that is not found becomes an empty Data, which
// readHeader refuses. The full path is kept for loadSubDocument to detect a document that embeds
// itself.
cairn::Node* CCBReader::load(const char* fileName, cairn::Ref* owner, const cairn::Size& parentSize) {
    if (!fileName || !*fileName) return nullptr;
    std::string name = fileName;
    if (!endsWith(name, ".ccbi")) name += ".ccbi";
    cairn::FileUtils* files = cairn::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(name);
    auto data = std::make_shared<cairn::Data>(full.empty() ? cairn::Data() : files->getDataFromFile(full));
    _documentPath = full;
    return loadFromData(std::move(data), owner, parentSize);
}

// Puts the reader at the start of new data; _data keeps alive the buffer _bytes points into. The
// new owner is retained first, so passing the current one again does not free it.
void CCBReader::attach(std::shared_ptr<cairn::Data> data, cairn::Ref* owner) {
    _data = std::move(data);
    _bytes = _data ? _data->getBytes() : nullptr;
    _size = _data && _bytes ? _data->getSize() : 0;
    _currentByte = 0;
    _currentBit = 0;
    _failed = false;
    _fatal = false;
    _depth = 0;
    if (owner) owner->retain();
    if (_owner) _owner->release();
    _owner = owner;
}

// The reader holds its owner until it loads again or goes. This reader, or
// a reader whose chain of owners leads back to this one, would then hold it
// in turn, and none of them would ever be freed.
bool CCBReader::takesOwner(const cairn::Ref* owner) const {
    for (const cairn::Ref* held = owner; held;) {
        if (held == this) {
            cairn::log("CCBReader: refused an owner that is this reader or a reader it owns; loading without one");
            return false;
        }
        const auto* reader = dynamic_cast<const CCBReader*>(held);
        held = reader ? reader->_owner : nullptr;
    }
    return true;
}

cairn::Node* CCBReader::loadFromData(std::shared_ptr<cairn::Data> data, cairn::Ref* owner,
                                     const cairn::Size& parentSize) {
    // A manager serves one document: a reader used again starts a new one
    // rather than hand the old root's records to the new tree.
    if (_animationManager && _animationManager->getRootNode()) {
        // The old map must be settled while this reader still holds both it and the old manager,
        // since the counts rely on both.
        settleManagers();
        _animationManagers.reset();
        auto* fresh = new (std::nothrow) CCBAnimationManager();
        if (!fresh) return nullptr;
        setAnimationManager(fresh);
        fresh->release();
    }
    if (!_animationManager) return nullptr;
    if (!takesOwner(owner)) owner = nullptr;
    attach(std::move(data), owner);
    _animationManager->setRootContainerSize(parentSize);
    _animationManager->setOwner(owner);
    auto managers = std::make_shared<ManagerMap>();
    cairn::Node* root = readDocument(true, managers);
    if (!root) {
        // The half-read tree goes with the autorelease pool; no manager may
        // keep pointing at it.
        _animationManager->setRootNode(nullptr);
        for (auto& entry : *managers) entry.second->setRootNode(nullptr);
        return nullptr;
    }
    // -1 means that no sequence starts by itself.
    if (_animationManager->getAutoPlaySequenceId() != -1)
        _animationManager->runAnimationsForSequenceIdTweenDuration(_animationManager->getAutoPlaySequenceId(), 0);
    for (auto& entry : *managers) {
        // From here each root keeps its manager alive. The map holds embedded roots as well as
        // this one, and their user objects were cleared inside readDocument.
        entry.first->setUserObject(entry.second);
        if (_jsControlled) {
            _nodesWithAnimationManagers.pushBack(entry.first);
            _animationManagersForNodes.pushBack(entry.second);
        }
    }
    return root;
}

// Reads one document from the attached data into the current manager. Sequences and nodes refer to
// strings by index, so the table comes before both. clear is true for the outermost document
// alone, whose tree includes the embedded ones.
cairn::Node* CCBReader::readDocument(bool clear, std::shared_ptr<ManagerMap> managers) {
    if (!readHeader()) return nullptr;
    if (!readStringCache()) return nullptr;
    if (!readSequences()) return nullptr;
    // Set before the node records are read, because an embedded document found among them passes
    // this map on to its child reader.
    _animationManagers = std::move(managers);
    cairn::Node* root = readNodeGraph(nullptr);
    if (!root || _failed) return nullptr;
    _animationManagers->insert(root, _animationManager);
    if (clear) ccbreader_cpp::clearUserObjects(root);
    return root;
}

// Too little data or a wrong signature fails without a log line; a wrong version is logged. The
// script flag comes early because it decides whether node records carry a controller name.
bool CCBReader::readHeader() {
    if (!_bytes || _size < 4) {
        _failed = true;
        return false;
    }
    if (std::memcmp(_bytes, "ibcc", 4) != 0) {
        _failed = true;
        return false;
    }
    _currentByte = 4;
    const int version = readInt(false);
    if (_failed) return false;
    if (version != ccbreader_cpp::kVersion) {
        fail("WARNING! Incompatible ccbi file version (file: %d reader: %d)", version, ccbreader_cpp::kVersion);
        return false;
    }
    _jsControlled = readBool();
    _animationManager->setJSControlled(_jsControlled);
    return !_failed;
}

// A stored count of 2147483648 arrives as a negative int and is refused. Large positive counts
// pass, but the loops that use them stop at the first failed read, so the data's end limits them.
int CCBReader::readCount() {
    const int count = readInt(false);
    if (count < 0) {
        fail("CCBReader: a count of %u at byte %lld cannot be in the document", static_cast<unsigned>(count),
             static_cast<long long>(_currentByte));
        return 0;
    }
    return count;
}

bool CCBReader::readStringCache() {
    // Every document indexes its own table from 0.
    _stringCache.clear();
    const int count = readCount();
    for (int i = 0; i < count && !_failed; ++i) _stringCache.push_back(readUTF8());
    return !_failed;
}

bool CCBReader::readSequences() {
    cairn::Vector<CCBSequence*>& sequences = _animationManager->getSequences();
    const int count = readCount();
    for (int i = 0; i < count && !_failed; ++i) {
        auto* seq = new (std::nothrow) CCBSequence();
        if (!seq) {
            fail("CCBReader: out of memory for a sequence");
            return false;
        }
        seq->autorelease();
        seq->setDuration(readFloat());
        seq->setName(readCachedString().c_str());
        seq->setSequenceId(readInt(false));
        seq->setChainedSequenceId(readInt(true));
        if (!readCallbackKeyframesForSeq(seq) || !readSoundKeyframesForSeq(seq)) return false;
        sequences.pushBack(seq);
    }
    const int autoPlay = readInt(true);
    if (_failed) return false;
    _animationManager->setAutoPlaySequenceId(autoPlay);
    return true;
}

// Each record is a time, a name and a target type; the last two become the keyframe's value. With
// no records the channel is not set and the call still succeeds.
bool CCBReader::readCallbackKeyframesForSeq(CCBSequence* seq) {
    const int count = readCount();
    if (_failed) return false;
    if (count == 0) return true;
    auto* channel = new (std::nothrow) CCBSequenceProperty();
    if (!channel) return false;
    channel->autorelease();
    for (int i = 0; i < count && !_failed; ++i) {
        const float time = readFloat();
        const std::string name = readCachedString();
        const int target = readInt(false);
        if (_failed) return false;
        auto* keyframe = new (std::nothrow) CCBKeyframe();
        if (!keyframe) return false;
        keyframe->autorelease();
        keyframe->setTime(time);
        keyframe->setValue(cairn::Value(cairn::ValueVector{cairn::Value(name), cairn::Value(target)}));
        // Collects keys in the form the manager uses for script callbacks: target 1 with the name
        // onHit gives 1:onHit.
        if (_jsControlled)
            _animationManager->getKeyframeCallbacks().push_back(cairn::Value(std::to_string(target) + ":" + name));
        channel->getKeyframes().pushBack(keyframe);
    }
    if (_failed) return false;
    seq->setCallbackChannel(channel);
    return true;
}

// Works as the callback channel does, with four-part values in the order file, pitch, pan, gain.
bool CCBReader::readSoundKeyframesForSeq(CCBSequence* seq) {
    const int count = readCount();
    if (_failed) return false;
    if (count == 0) return true;
    auto* channel = new (std::nothrow) CCBSequenceProperty();
    if (!channel) return false;
    channel->autorelease();
    for (int i = 0; i < count && !_failed; ++i) {
        const float time = readFloat();
        const std::string file = readCachedString();
        const float pitch = readFloat();
        const float pan = readFloat();
        const float gain = readFloat();
        if (_failed) return false;
        auto* keyframe = new (std::nothrow) CCBKeyframe();
        if (!keyframe) return false;
        keyframe->autorelease();
        keyframe->setTime(time);
        keyframe->setValue(cairn::Value(
            cairn::ValueVector{cairn::Value(file), cairn::Value(pitch), cairn::Value(pan), cairn::Value(gain)}));
        channel->getKeyframes().pushBack(keyframe);
    }
    if (_failed) return false;
    seq->setSoundChannel(channel);
    return true;
}

// Without a sheet, the file is an image and the frame covers all of its texture. With one, the
// file is a frame name looked up in the shared cache. An empty file name or an image that does not
// load gives null.
cairn::SpriteFrame* CCBReader::spriteFrameFor(const std::string& sheet, const std::string& file) {
    if (file.empty()) return nullptr;
    if (sheet.empty()) {
        cairn::Texture2D* texture = cairn::Director::getInstance()->getTextureCache()->addImage(_rootPath + file);
        if (!texture) return nullptr;
        const cairn::Size size = texture->getContentSize();
        return cairn::SpriteFrame::createWithTexture(texture, cairn::Rect(0, 0, size.width, size.height));
    }
    const std::string sheetPath = _rootPath + sheet;
    // A sheet is added once per path. The set is copied to child readers and merged back by
    // loadSubDocument, so sheets loaded by an embedded document count here too.
    if (_loadedSpriteSheets.find(sheetPath) == _loadedSpriteSheets.end()) {
        cairn::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetPath);
        _loadedSpriteSheets.insert(sheetPath);
    }
    return cairn::SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
}

// Reads time, easing and then a value whose layout depends on the property's type. A type outside
// the cases reads nothing more and leaves the keyframe without a value.
CCBKeyframe* CCBReader::readKeyframe(int type) {
    auto* keyframe = new (std::nothrow) CCBKeyframe();
    if (!keyframe) {
        fail("CCBReader: out of memory for a keyframe");
        return nullptr;
    }
    keyframe->autorelease();
    keyframe->setTime(readFloat());
    const int easing = readInt(false);
    float option = 0;
    // The option is in the data for codes 2 to 7 alone. Reading it for code 1 or 8 would take the
    // value's bytes and put the rest out of step.
    if (easing >= static_cast<int>(CCBKeyframe::EasingType::EASE_IN) &&
        easing <= static_cast<int>(CCBKeyframe::EasingType::ELASTIC_INOUT))
        option = readFloat();
    keyframe->setEasingType(easing);
    keyframe->setEasingOpt(option);
    cairn::Value value;
    bool hasValue = true;
    switch (static_cast<PropertyType>(type)) {
        case PropertyType::POSITION:
        case PropertyType::SCALE:
        case PropertyType::FLOAT_XY: {
            const float x = readFloat();
            const float y = readFloat();
            value = cairn::Value(cairn::ValueVector{cairn::Value(x), cairn::Value(y)});
            break;
        }
        case PropertyType::DEGREES:
            value = cairn::Value(readFloat());
            break;
        case PropertyType::CHECK:
            value = cairn::Value(readBool());
            break;
        case PropertyType::SPRITEFRAME: {
            const std::string sheet = readCachedString();
            const std::string file = readCachedString();
            if (_failed) return nullptr;
            keyframe->setObject(spriteFrameFor(sheet, file));
            hasValue = false;
            break;
        }
        case PropertyType::BYTE:
            value = cairn::Value(readByte());
            break;
        case PropertyType::COLOR3: {
            const unsigned char r = readByte();
            const unsigned char g = readByte();
            const unsigned char b = readByte();
            value =
                cairn::Value(cairn::ValueMap{{"r", cairn::Value(r)}, {"g", cairn::Value(g)}, {"b", cairn::Value(b)}});
            break;
        }
        default:
            hasValue = false;
            break;
    }
    if (_failed) return nullptr;
    if (hasValue) keyframe->setValue(value);
    return keyframe;
}

// Reads one node record and, by recursion, its children. The record runs class, controller name
// for script documents, target type, outlet name, animated sequences, properties, child count,
// children. The node returned may be an embedded root in place of the one the loader made.
cairn::Node* CCBReader::readNodeGraph(cairn::Node* parent) {
    ccbreader_cpp::DepthScope depth(_depth);
    // Depth counts through embedded documents: a placeholder at depth 3 gives its child reader a
    // base of 3, so that document's root is at depth 4. Setting _fatal makes the outer readers
    // stop too.
    if (_depthBase + _depth > kMaxNodeDepth) {
        _fatal = true;
        fail("CCBReader: node records nest deeper than %d", kMaxNodeDepth);
        return nullptr;
    }
    const std::string className = readCachedString();
    std::string controllerName;
    if (_jsControlled) controllerName = readCachedString();
    const int targetType = readInt(false);
    std::string assignmentName;
    if (targetType != static_cast<int>(TargetType::NONE)) assignmentName = readCachedString();
    if (_failed) return nullptr;

    NodeLoader* loader = _library ? _library->getNodeLoader(className.c_str()) : nullptr;
    if (!loader) {
        // The record has no length: what follows cannot be read in step.
        fail("no corresponding node loader for %s", className.c_str());
        return nullptr;
    }
    cairn::Node* node = loader->loadNode(parent, this);
    if (!node) {
        fail("CCBReader: the loader of %s made no node", className.c_str());
        return nullptr;
    }
    // Parents are read before children, so the first node made is the root. It has to be known
    // before the outlets below, which may target the document root.
    if (!_animationManager->getRootNode()) _animationManager->setRootNode(node);
    if (_jsControlled && node == _animationManager->getRootNode())
        _animationManager->setDocumentControllerName(controllerName);

    bool wasPlaceholder = false;
    std::set<std::string> animated;
    {
        ccbreader_cpp::AnimatedScope scope(_animatedProps, &animated);
        CCBAnimationManager::SequenceMap sequences;
        const int sequenceCount = readCount();
        for (int i = 0; i < sequenceCount && !_failed; ++i) {
            const int sequenceId = readInt(false);
            const int propertyCount = readCount();
            CCBAnimationManager::PropertyMap properties;
            for (int j = 0; j < propertyCount && !_failed; ++j) {
                auto* property = new (std::nothrow) CCBSequenceProperty();
                if (!property) {
                    fail("CCBReader: out of memory for an animated property");
                    break;
                }
                property->autorelease();
                const std::string name = readCachedString();
                property->setName(name.c_str());
                property->setType(readInt(false));
                animated.insert(name);
                const int keyframes = readCount();
                for (int k = 0; k < keyframes && !_failed; ++k) {
                    CCBKeyframe* keyframe = readKeyframe(property->getType());
                    if (keyframe) property->getKeyframes().pushBack(keyframe);
                }
                properties.insert(name, property);
            }
            sequences[sequenceId] = properties;
        }
        if (_failed) return nullptr;
        // Registered under the placeholder at first; moveAnimationsFromNode hands the entries on
        // if an embedded root takes over.
        if (sequenceCount > 0) _animationManager->addNode(node, sequences);

        loader->parseProperties(node, parent, this);
        if (_failed) return nullptr;

        auto* placeholder = dynamic_cast<CCBFile*>(node);
        if (placeholder) {
            wasPlaceholder = true;
            cairn::Node* embedded = placeholder->getCCBFileNode();
            if (embedded) {
                // The embedded root takes the placement that was parsed into the placeholder,
                // since the placeholder itself does not enter the tree.
                embedded->setPosition(placeholder->getPosition());
                embedded->setRotation(placeholder->getRotation());
                embedded->setScaleX(placeholder->getScaleX());
                embedded->setScaleY(placeholder->getScaleY());
                embedded->setTag(placeholder->getTag());
                embedded->setVisible(true);
                _animationManager->moveAnimationsFromNode(placeholder, embedded);
                // The placeholder held the only reference beyond the pool's.
                embedded->retain();
                embedded->autorelease();
                // Drops the placeholder's reference; without the retain and autorelease above,
                // this could free the embedded root.
                placeholder->setCCBFileNode(nullptr);
                node = embedded;
            } else {
                cairn::log("CCBReader: a sub-document of %s gave no node; an empty node stands in its place",
                           className.c_str());
            }
        }

        if (targetType != static_cast<int>(TargetType::NONE)) {
            if (!_jsControlled) {
                // Stays null for an owner target when the load had no owner, and the outlet is
                // then passed over.
                cairn::Ref* target = nullptr;
                if (targetType == static_cast<int>(TargetType::DOCUMENT_ROOT))
                    target = _animationManager->getRootNode();
                else if (targetType == static_cast<int>(TargetType::OWNER))
                    target = _owner;
                if (target) {
                    bool assigned = false;
                    // The target itself is asked first. The reader's assigner gets the outlet when
                    // the target is not an assigner or returns false.
                    if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(target))
                        assigned = assigner->onAssignMemberVariable(target, assignmentName.c_str(), node);
                    if (!assigned && _assigner) _assigner->onAssignMemberVariable(target, assignmentName.c_str(), node);
                }
            } else if (targetType == static_cast<int>(TargetType::DOCUMENT_ROOT)) {
                _animationManager->addDocumentOutletName(assignmentName);
                _animationManager->addDocumentOutletNode(node);
            } else {
                addOwnerOutletName(assignmentName);
                addOwnerOutletNode(node);
            }
        }

        // As with outlets, the node is asked before the reader's assigner, but for a node that is
        // no assigner the custom properties reach neither.
        const cairn::ValueMap& custom = loader->getCustomProperties();
        if (!custom.empty() && !_jsControlled) {
            if (auto* assigner = dynamic_cast<CCBMemberVariableAssigner*>(node)) {
                for (const auto& entry : custom) {
                    const bool assigned = assigner->onAssignCustomProperty(node, entry.first.c_str(), entry.second);
                    if (!assigned && _assigner)
                        _assigner->onAssignCustomProperty(node, entry.first.c_str(), entry.second);
                }
            }
        }
    }

    const int childCount = readCount();
    for (int i = 0; i < childCount && !_failed; ++i) {
        cairn::Node* child = readNodeGraph(node);
        // Records carry no length, so after a failed child the start of its next sibling is
        // unknown.
        if (!child) return nullptr;
        node->addChild(child);
    }
    if (_failed) return nullptr;

    // An embedded root was reported by the reader of its own document.
    if (!wasPlaceholder) {
        // Runs once the children are attached, so children are reported before their parents. A
        // node that is itself a listener is told in place of the reader's listener, not in
        // addition.
        if (auto* listener = dynamic_cast<NodeLoaderListener*>(node))
            listener->onNodeLoaded(node, loader);
        else if (_listener)
            _listener->onNodeLoaded(node, loader);
    }
    return node;
}

// Reads an embedded document with a child reader that shares this one's map. The stored name has
// its extension replaced: ui/menu.ccb is looked up as ui/menu.ccbi under the root path. Null
// without _fatal, as for a missing file, lets the outer document go on, because the child's reads
// do not move this reader's cursor.
cairn::Node* CCBReader::loadSubDocument(const std::string& fileName, cairn::Node* parent) {
    if (_failed) return nullptr;
    const std::string path = deletePathExtension((_rootPath + fileName).c_str()) + ".ccbi";
    cairn::FileUtils* files = cairn::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    // Covers this document and those around it. If a embeds b and b embeds a, the reader of b
    // finds a in _openDocuments. The same document used twice side by side is not refused.
    if (!full.empty() && (full == _documentPath ||
                          std::find(_openDocuments.begin(), _openDocuments.end(), full) != _openDocuments.end())) {
        _fatal = true;
        fail("CCBReader: %s embeds itself", full.c_str());
        return nullptr;
    }
    auto data = std::make_shared<cairn::Data>(full.empty() ? cairn::Data() : files->getDataFromFile(full));
    auto* child = new (std::nothrow) CCBReader(this);
    if (!child) return nullptr;
    child->autorelease();
    if (!child->_animationManager) return nullptr;
    child->_openDocuments = _openDocuments;
    child->_openDocuments.push_back(_documentPath);
    child->_documentPath = full;
    child->_depthBase = _depthBase + _depth;
    child->_animationManager->setRootContainerSize(parent ? parent->getContentSize()
                                                          : _animationManager->getRootContainerSize());
    child->attach(std::move(data), _owner);
    child->_animationManager->setOwner(_owner);
    // User objects are not cleared here: the outermost document does it for the whole tree.
    cairn::Node* root = child->readDocument(false, _animationManagers);
    _loadedSpriteSheets.insert(child->_loadedSpriteSheets.begin(), child->_loadedSpriteSheets.end());
    if (!root) {
        child->_animationManager->setRootNode(nullptr);
        if (child->_fatal) {
            // The child logged why; this document cannot go on either.
            _fatal = true;
            _failed = true;
        }
        return nullptr;
    }
    CCBAnimationManager* childManager = child->_animationManager;
    if (childManager->getAutoPlaySequenceId() != -1)
        childManager->runAnimationsForSequenceIdTweenDuration(childManager->getAutoPlaySequenceId(), 0);
    // The owner lists of a child would go with its reader. With no owner set, they are copied up
    // one level, so nested entries end in the outermost reader's lists.
    if (child->_jsControlled && _jsControlled && !_owner) {
        if (!child->_ownerCallbackNames.empty() && !child->_ownerCallbackNodes.empty()) {
            // Names and nodes are paired by index, so the copy stops at the shorter list.
            const size_t n = std::min(child->_ownerCallbackNames.size(), size_t(child->_ownerCallbackNodes.size()));
            for (size_t i = 0; i < n; ++i) {
                addOwnerCallbackName(child->_ownerCallbackNames[i]);
                addOwnerCallbackNode(child->_ownerCallbackNodes.at(static_cast<ssize_t>(i)));
            }
        }
        if (!child->_ownerOutletNames.empty() && !child->_ownerOutletNodes.empty()) {
            const size_t n = std::min(child->_ownerOutletNames.size(), size_t(child->_ownerOutletNodes.size()));
            for (size_t i = 0; i < n; ++i) {
                addOwnerOutletName(child->_ownerOutletNames[i]);
                addOwnerOutletNode(child->_ownerOutletNodes.at(static_cast<ssize_t>(i)));
            }
        }
    }
    return root;
}

// ----- outlet and callback lists ---------------------------------------------

void CCBReader::addOwnerOutletNode(cairn::Node* node) {
    if (node) _ownerOutletNodes.pushBack(node);
}

void CCBReader::addOwnerCallbackNode(cairn::Node* node) {
    if (node) _ownerCallbackNodes.pushBack(node);
}

void CCBReader::addOwnerCallbackControlEvents(cairn::extension::Control::EventType type) {
    _ownerCallbackControlEvents.push_back(cairn::Value(static_cast<int>(type)));
}

void CCBReader::addDocumentCallbackName(const std::string& name) { _animationManager->addDocumentCallbackName(name); }

void CCBReader::addDocumentCallbackNode(cairn::Node* node) { _animationManager->addDocumentCallbackNode(node); }

void CCBReader::addDocumentCallbackControlEvents(cairn::extension::Control::EventType type) {
    _animationManager->addDocumentCallbackControlEvents(static_cast<int>(type));
}

// Builds a new list of Values on each call, so changing the result does not touch the reader's
// names.
cairn::ValueVector CCBReader::getOwnerOutletNames() const {
    cairn::ValueVector names;
    for (const std::string& name : _ownerOutletNames) names.push_back(cairn::Value(name));
    return names;
}

cairn::ValueVector CCBReader::getOwnerCallbackNames() const {
    cairn::ValueVector names;
    for (const std::string& name : _ownerCallbackNames) names.push_back(cairn::Value(name));
    return names;
}

}  // namespace scenebuilder
