/*
 * Turns a compact binary file in memory into a tree of node records that readers walk in place.
 * parseBuffer copies the header, stores or inflates the body, then has validate split it into
 * class, attribute, node and string areas and check the records reachable from the root. The node
 * methods afterwards resolve types, names, values and children by plain offset arithmetic with no
 * bounds checks of their own, so a new read added to them needs a matching test in validNode or
 * validate. Nodes point into the loader's body and make sense only with the loader they came from.
 */
#include "editor-support/studio/CompactLoader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/Log.h"

namespace studio {

namespace {

// A class record holds its name's string offset at byte 4 and, at byte 8, the byte offset of its
// first attribute in the attribute area. An attribute record holds a type letter at byte 0 and its
// name's string offset at byte 4.
constexpr uint32_t kClassRecord = 12;
constexpr uint32_t kAttributeRecord = 8;
constexpr uint32_t kNodeRecord = 16;

uint32_t readU32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool fail(const char* why) {
    cairn::log("CompactLoader: %s", why);
    return false;
}

}  // namespace

bool CompactLoader::parseBuffer(const char* buffer, size_t size) {
    if (_body) return true;
    if (!buffer || size < sizeof(CompactFileHeader)) return fail("file shorter than its 88-byte header");
    std::memcpy(&_header, buffer, sizeof(CompactFileHeader));
    const size_t payload = size - sizeof(CompactFileHeader);
    const uint32_t dataSize = _header.dataSize;
    if (dataSize > kMaxDataSize) return fail("body size exceeds the limit");
    if (_header.compressedSize ? _header.compressedSize > payload : dataSize > payload)
        return fail("body runs past the end of the file");
    // Deflate makes at most 1032 bytes of each one: a larger claim is no
    // body of these bytes, and allocating it would let a few hundred bytes
    // take up to the limit.
    if (_header.compressedSize && dataSize / 1032 > _header.compressedSize)
        return fail("body size exceeds what its compressed bytes can hold");

    std::unique_ptr<char[]> body(new (std::nothrow) char[dataSize ? dataSize : 1]);
    if (!body) return fail("out of memory for the body");
    const char* src = buffer + sizeof(CompactFileHeader);
    if (_header.compressedSize) {
        // length goes in as the capacity and comes back as the bytes written, so a stream that
        // ends early can return Z_OK yet leave the tail unset; both results are tested.
        uLongf length = dataSize;
        int rc = uncompress(reinterpret_cast<Bytef*>(body.get()), &length, reinterpret_cast<const Bytef*>(src),
                            _header.compressedSize);
        if (rc != Z_OK || length != dataSize) return fail("compressed body does not inflate to its stated size");
    } else {
        std::memcpy(body.get(), src, dataSize);
    }
    // The body is installed first because validate reads through _body and _size; a refusal undoes
    // it, so the early return at the top does not take a refused file for a loaded one.
    _body = std::move(body);
    _size = dataSize;
    if (!validate()) {
        _body.reset();
        _size = 0;
        _root = nullptr;
        _classes = _attributes = _nodes = _strings = Area{};
        return false;
    }
    return true;
}

// Requires a terminator inside the area as well as a start there, so later C-string reads cannot
// run past the body.
bool CompactLoader::validString(uint32_t offset) const {
    if (offset >= _strings.end - _strings.begin) return false;
    const char* p = string(offset);
    return std::memchr(p, 0, _strings.end - _strings.begin - offset) != nullptr;
}

const char* CompactLoader::attributeName(int cls, int attr) const {
    const char* c = _body.get() + _classes.begin + uint32_t(cls) * kClassRecord;
    const uint32_t at = readU32(c + 8) + uint32_t(attr) * kAttributeRecord;
    return string(readU32(_body.get() + _attributes.begin + at + 4));
}

bool CompactLoader::validNode(const stExpCompactNode& n, uint32_t) const {
    const uint32_t classCount = (_classes.end - _classes.begin) / kClassRecord;
    const uint64_t attrBytes = _attributes.end - _attributes.begin;
    if (!validString(n.valueOffset)) return fail("node value text outside the string area");
    if (n.objectIndex >= 0) {
        if (uint32_t(n.objectIndex) >= classCount) return fail("node names a class that does not exist");
        const char* c = _body.get() + _classes.begin + uint32_t(n.objectIndex) * kClassRecord;
        if (!validString(readU32(c + 4))) return fail("class name outside the string area");
        if (n.attributeIndex >= 0) {
            // The sum is 64-bit because the class's offset comes from the file and could wrap 32
            // bits to a small value that passes the test.
            const uint64_t at = uint64_t(readU32(c + 8)) + uint64_t(n.attributeIndex) * kAttributeRecord;
            if (at + kAttributeRecord > attrBytes) return fail("attribute index outside the attribute area");
            const char* a = _body.get() + _attributes.begin + at;
            // getType subtracts 'N' from this letter, so the range N to T is what keeps its result
            // within 0 to 6.
            if (a[0] < 'N' || a[0] > 'T') return fail("attribute has an unknown type letter");
            if (!validString(readU32(a + 4))) return fail("attribute name outside the string area");
        }
    } else if (n.attributeIndex >= 0) {
        if (n.childCount > 6) return fail("array item has an unknown type");
        if (!validString(n.childOffset)) return fail("array item name outside the string area");
    }
    return true;
}

bool CompactLoader::validate() {
    const uint32_t offsets[3] = {_header.attributeOffset, _header.nodeOffset, _header.stringOffset};
    for (uint32_t o : offsets)
        if (o > _size) return fail("area offset past the end of the body");
    // Each area runs to the next area that starts after it, or to the end.
    auto endOf = [&](uint32_t begin) {
        // With a 1000-byte body and attributes at 120, nodes at 400 and strings at 800, the areas
        // are 0-120, 120-400, 400-800 and 800-1000.
        uint32_t end = _size;
        for (uint32_t o : offsets)
            if (o > begin && o < end) end = o;
        return end;
    };
    _classes = {0, endOf(0)};
    _attributes = {_header.attributeOffset, endOf(_header.attributeOffset)};
    _nodes = {_header.nodeOffset, endOf(_header.nodeOffset)};
    _strings = {_header.stringOffset, _size};
    const uint32_t nodeCount = (_nodes.end - _nodes.begin) / kNodeRecord;
    if (nodeCount == 0) return fail("file has no root node");
    if (_strings.end == _strings.begin) return fail("file has no string area");
    // Node records are read in place through a cast pointer, so their start must suit the struct's
    // alignment.
    if (_header.nodeOffset % alignof(stExpCompactNode) != 0) return fail("node area is misaligned");

    auto* nodes = reinterpret_cast<stExpCompactNode*>(_body.get() + _nodes.begin);
    // Every record reachable from the root must be reached exactly once: that
    // rules out cycles and shared children, so walks of an accepted file end.
    std::vector<bool> seen(nodeCount, false);
    std::vector<std::pair<uint32_t, uint32_t>> pending{{0u, 0u}};  // record, depth
    seen[0] = true;
    while (!pending.empty()) {
        const uint32_t i = pending.back().first, depth = pending.back().second;
        pending.pop_back();
        if (depth > kMaxDepth) return fail("node tree is nested too deeply");
        const stExpCompactNode& n = nodes[i];
        if (!validNode(n, i)) return false;
        // In an array item childCount is a type and childOffset a name, so following them as
        // children would go astray.
        const bool arrayItem = n.objectIndex < 0 && n.attributeIndex >= 0;
        if (arrayItem || n.childCount == 0) continue;
        // Child offsets count bytes from the start of the node area: 48 with childCount 2 means
        // records 3 and 4, which needs at least five records.
        if (n.childOffset % kNodeRecord != 0) return fail("child offset is not on a node record");
        const uint64_t first = n.childOffset / kNodeRecord;
        if (first + n.childCount > nodeCount) return fail("children run past the node area");
        for (uint32_t k = 0; k < n.childCount; ++k) {
            const uint32_t c = uint32_t(first) + k;
            if (seen[c]) return fail("node tree has a cycle or a shared child");
            seen[c] = true;
            pending.push_back({c, depth + 1});
        }
    }
    _root = nodes;
    return true;
}

int stExpCompactNode::getType(const CompactLoader* loader) const {
    if (objectIndex >= 0 && attributeIndex < 0) return 3;
    if (objectIndex < 0 && attributeIndex < 0) return 4;
    int type;
    if (objectIndex >= 0) {
        const char* c = loader->_body.get() + loader->_classes.begin + uint32_t(objectIndex) * kClassRecord;
        const uint32_t at = readU32(c + 8) + uint32_t(attributeIndex) * kAttributeRecord;
        type = loader->_body[loader->_attributes.begin + at] - 'N';
    } else {
        type = childCount;
    }
    // The letters for false and true are interchangeable: the first character of the value text
    // decides, so 'P' with the text "0" gives 1, not 2.
    if (type == 1 || type == 2) type = loader->string(valueOffset)[0] == '0' ? 1 : 2;
    return type;
}

// Cuts the text "null" of a string node to empty inside the body itself, which is why the loader
// is not const; other nodes sharing that offset see the change.
const char* stExpCompactNode::getValue(CompactLoader* loader) {
    char* text = loader->_body.get() + loader->_strings.begin + valueOffset;
    if (getType(loader) == 5 && std::strcmp(text, "null") == 0) text[0] = '\0';
    return text;
}

const char* stExpCompactNode::getName(const CompactLoader* loader) const {
    if (objectIndex >= 0 && attributeIndex >= 0) return loader->attributeName(objectIndex, attributeIndex);
    if (objectIndex >= 0) {
        const char* value = loader->string(valueOffset);
        if (value[0]) return value;
        const char* c = loader->_body.get() + loader->_classes.begin + uint32_t(objectIndex) * kClassRecord;
        return loader->string(readU32(c + 4));
    }
    if (attributeIndex < 0) return loader->string(valueOffset);
    return loader->string(childOffset);
}

stExpCompactNode* stExpCompactNode::getChildren(const CompactLoader* loader) const {
    return reinterpret_cast<stExpCompactNode*>(loader->_body.get() + loader->_nodes.begin + childOffset);
}

stExpCompactNode* CompactLoader::memberChildren(CompactLoader* loader, stExpCompactNode* node, int* count) {
    *count = 0;
    if (!loader || !node) return nullptr;
    const bool arrayItem = node->objectIndex < 0 && node->attributeIndex >= 0;
    if (arrayItem || node->getChildCount() == 0) return nullptr;
    stExpCompactNode* children = node->getChildren(loader);
    // An attribute holding one object is stepped through: if that object has four members, the
    // caller gets those four and a count of 4, not the wrapper.
    if (node->attributeIndex >= 0 && node->getType(loader) == 3 && node->getChildCount() == 1 &&
        children[0].objectIndex >= 0 && children[0].attributeIndex < 0) {
        node = &children[0];
        if (node->getChildCount() == 0) return nullptr;
        children = node->getChildren(loader);
    }
    *count = node->getChildCount();
    return children;
}

}  // namespace studio
