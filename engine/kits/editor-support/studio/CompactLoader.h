#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace studio {

class CompactLoader;

// The 88-byte header of a compact binary tree file (little-endian).
struct CompactFileHeader {
    char text[64];
    uint32_t dataSize;        // uncompressed body
    uint32_t compressedSize;  // zlib stream after the header; 0: stored
    uint32_t unused;
    uint32_t attributeOffset;  // in the body
    uint32_t nodeOffset;       // root is the first record there
    uint32_t stringOffset;
};
static_assert(sizeof(CompactFileHeader) == 88, "compact header is 88 bytes");

// One 16-byte record of the node area. The kind follows from the two
// indices: object (class, -), array (-, -), attribute (class, attr), array
// item of a simple type (-, attr; byte 4 holds its type).
struct stExpCompactNode {
    int16_t objectIndex;
    int16_t attributeIndex;
    uint8_t childCount;
    uint8_t pad[3];
    uint32_t valueOffset;
    uint32_t childOffset;  // array item: offset of its name in the string area

    // RapidJSON's numbering: 0 null, 1 false, 2 true, 3 object, 4 array,
    // 5 string, 6 number.
    int getType(const CompactLoader* loader) const;
    const char* getValue(CompactLoader* loader);
    const char* getName(const CompactLoader* loader) const;
    int getChildCount() const { return childCount; }
    stExpCompactNode* getChildren(const CompactLoader* loader) const;
};
static_assert(sizeof(stExpCompactNode) == 16, "compact node record is 16 bytes");

// Reads a compact binary tree from memory. parseBuffer checks every index
// and offset reachable from the root before it accepts a file, so nodes
// taken from an accepted loader can be walked without further checks; a
// refused file leaves the loader empty. Nodes and texts live in the loader's
// own body and stay valid as long as it does.
class CompactLoader {
public:
    // Bodies larger than this are refused rather than allocated.
    static constexpr uint32_t kMaxDataSize = 64u << 20;
    // Readers walk the tree recursively; editor files nest a few levels.
    static constexpr uint32_t kMaxDepth = 256;

    CompactLoader() = default;
    CompactLoader(const CompactLoader&) = delete;
    CompactLoader& operator=(const CompactLoader&) = delete;

    // False, with a log line, for a file that does not hold a well-formed
    // tree. A loader that already holds a body keeps it and returns true.
    bool parseBuffer(const char* buffer, size_t size);

    stExpCompactNode* getRootNode() const { return _root; }

    // The children of a node: an object-valued member is read through the
    // one object it holds, and array items of a simple type have none.
    // Readers take members by position only through this.
    static stExpCompactNode* memberChildren(CompactLoader* loader, stExpCompactNode* node, int* count);
    const CompactFileHeader& header() const { return _header; }

private:
    friend struct stExpCompactNode;
    struct Area {
        uint32_t begin = 0, end = 0;
    };
    bool validate();
    bool validString(uint32_t offset) const;
    bool validNode(const stExpCompactNode& n, uint32_t index) const;
    const char* string(uint32_t offset) const { return _body.get() + _strings.begin + offset; }
    const char* attributeName(int cls, int attr) const;

    CompactFileHeader _header{};
    std::unique_ptr<char[]> _body;
    uint32_t _size = 0;
    Area _classes, _attributes, _nodes, _strings;
    stExpCompactNode* _root = nullptr;
};

}  // namespace studio
