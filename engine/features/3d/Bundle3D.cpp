/*
 * Loads 3D model bundles, binary (.c3b) or text (.c3t), and turns their sections into mesh,
 * material, node, skin and animation data. A successful load must come first: it fills the buffer,
 * the version string and either the section table or the parsed document, and the later load calls
 * read from these. Each of those calls picks a reader by format and version, since old versions
 * store the same data in other layouts. Binary readers share one moving cursor, so they seek to
 * their section first and then consume its fields in exact file order. Text readers look values up
 * by name, and counts and indices taken from a file are mostly checked before use.
 */
#include "3d/Bundle3D.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "files/FileUtils.h"

namespace cairn {

namespace bundle3d {

// These values are compared with the type field of each entry in the binary reference table, so
// they belong to the file format and cannot be renumbered.
enum SectionType : uint32_t {
    kNodes = 2,
    kAnimation = 3,
    kMaterials = 16,
    kMeshes = 34,
    kSkin = 36,
};

// Floats of one vertex at most: keeps strides far from int overflow.
constexpr int64_t kMaxVertexFloats = 4096;

// The smallest reference entry: an id of one byte, its length, type, offset.
constexpr int64_t kMinReferenceBytes = 13;

// The terminating zero is part of the signature: loadBinary reads and compares all four bytes.
const char kIdentifier[4] = {'C', '3', 'B', '\0'};

// Versions are compared as whole strings, not as numbers, so "0.10" does not match "0.1" and no
// ordering is implied. A version on no list falls through to the newest layout in the callers that
// dispatch on it.
bool isVersion(const std::string& version, std::initializer_list<const char*> list) {
    for (const char* v : list)
        if (version == v) return true;
    return false;
}

// A count of elements of `elementBytes` each that the bytes left can hold;
// a count that cannot is a corrupt file, refused before any allocation.
bool countFits(const BundleReader& reader, uint32_t count, int64_t elementBytes) {
    // Dividing the bytes left, instead of multiplying the count, keeps the test free of overflow
    // for a 32-bit count. With 100 bytes left and 13 per element the limit is 100 / 13 = 7, so a
    // count of 8 is refused. elementBytes must not be zero.
    return static_cast<int64_t>(count) <= reader.bytesLeft() / elementBytes;
}

// Type-tested access to the text document: a member of the wrong type reads
// as absent, so no accessor of the parser ever sees a value it cannot take.
using JValue = rapidjson::Value;

const JValue* member(const JValue& object, const char* name) {
    // FindMember may only be called on an object, so this test lets callers pass any value,
    // including array elements of unknown type. The pointer returned leads into the document and
    // is good only while that document is unchanged.
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Missing and wrongly typed members both come back as null. A reader that must refuse a wrong type
// while accepting absence calls member() and tests IsArray() itself, as the mesh and node parsers
// do for "parts".
const JValue* arrayMember(const JValue& object, const char* name) {
    const JValue* v = member(object, name);
    return v && v->IsArray() ? v : nullptr;
}

std::string stringMember(const JValue& object, const char* name) {
    const JValue* v = member(object, name);
    // The length is passed along so that a string with an embedded zero is copied whole. Absent
    // members give an empty string, which callers treat as "not given".
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

float numberMember(const JValue& object, const char* name) {
    const JValue* v = member(object, name);
    return v && v->IsNumber() ? static_cast<float>(v->GetDouble()) : 0.0f;
}

// Up to `max` numbers into `out`; false for a longer array or a value that
// is not a number. A missing member leaves `out` as it is.
bool readFloats(const JValue& object, const char* name, float* out, unsigned max) {
    const JValue* v = member(object, name);
    if (!v) return true;
    // A shorter array is accepted and fills only the first values: 12 numbers for a matrix leave
    // elements 12 to 15 as the caller set them. On a false return some of `out` may already be
    // overwritten.
    if (!v->IsArray() || v->Size() > max) return false;
    for (unsigned i = 0; i < v->Size(); ++i) {
        if (!(*v)[i].IsNumber()) return false;
        out[i] = static_cast<float>((*v)[i].GetDouble());
    }
    return true;
}

// Exactly `count` numbers, for the members read by position.
bool readExactFloats(const JValue& v, float* out, unsigned count) {
    // The size is tested before any element is touched, so a wrong length leaves `out` unchanged,
    // while a value of the wrong type halfway leaves the earlier ones written. Callers use `out`
    // only after a true return.
    if (!v.IsArray() || v.Size() != count) return false;
    for (unsigned i = 0; i < count; ++i) {
        if (!v[i].IsNumber()) return false;
        out[i] = static_cast<float>(v[i].GetDouble());
    }
    return true;
}

// Takes the result of member() directly: null means the list is absent and counts as an empty one.
// IsInt() is false for a number such as 1.5, so fractional indices are refused rather than
// truncated.
bool readIndices(const JValue* v, std::vector<uint16_t>& out) {
    if (!v) return true;
    if (!v->IsArray()) return false;
    out.reserve(v->Size());
    for (const JValue& i : v->GetArray()) {
        if (!i.IsInt()) return false;
        out.push_back(static_cast<uint16_t>(i.GetInt()));
    }
    return true;
}

// Fills the vertex layout that getPerVertexSize() is later asked about, so the mesh parsers call
// it before they use a stride. A mesh without an "attributes" array succeeds with no attributes.
bool readAttributes(const JValue& mesh, MeshData* data) {
    const JValue* attributes = arrayMember(mesh, "attributes");
    if (!attributes) return true;
    data->attribCount = static_cast<int>(attributes->Size());
    int64_t vertexFloats = 0;
    for (const JValue& a : attributes->GetArray()) {
        const JValue* size = member(a, "size");
        // The order of the tests matters: GetInt() is valid only after IsInt(). The running sum is
        // updated inside the condition and bounds the whole vertex, not just one attribute; sizes
        // 3, 3 and 2 add up to 8 floats.
        if (!size || !size->IsInt() || size->GetInt() < 0 || (vertexFloats += size->GetInt()) > kMaxVertexFloats)
            return false;
        MeshVertexAttrib attrib;
        attrib.size = size->GetInt();
        attrib.type = Bundle3D::parseGLEnumName(stringMember(a, "type"));
        attrib.vertexAttrib = Bundle3D::parseVertexAttribName(stringMember(a, "attribute"));
        // Each component counts as four bytes whatever the type says, because the vertex array
        // holds floats: size 3 gives 12 bytes.
        attrib.attribSizeBytes = attrib.size * 4;
        data->attribs.push_back(attrib);
    }
    return true;
}

// Like readIndices, accepts null as an empty list and stops at the first element that is not a
// number. The caller must drop `out` on false, since it then holds the values read up to that
// point.
bool readNumbers(const JValue* v, std::vector<float>& out) {
    if (!v) return true;
    if (!v->IsArray()) return false;
    out.reserve(v->Size());
    for (const JValue& f : v->GetArray()) {
        if (!f.IsNumber()) return false;
        out.push_back(static_cast<float>(f.GetDouble()));
    }
    return true;
}

}  // namespace bundle3d

using namespace bundle3d;

// Gives null when memory runs out instead of throwing, so callers have to test the result. The
// object is released through destroyBundle.
Bundle3D* Bundle3D::createBundle() { return new (std::nothrow) Bundle3D(); }

void Bundle3D::destroyBundle(Bundle3D* bundle) { delete bundle; }

Bundle3D::~Bundle3D() { clear(); }

void Bundle3D::clear() {
    if (_isBinary) {
        _binaryBuffer.clear();
        // The reader works on the buffer's memory without owning it, so it is detached whenever
        // the buffer is emptied.
        _binaryReader.init(nullptr, 0);
        // A null table is what the binary load calls test to see that no file is loaded. The count
        // goes to zero with it so that the two stay in step.
        _references.reset();
        _referenceCount = 0;
    } else {
        _jsonBuffer.clear();
        // The document was parsed in place and its strings lie inside _jsonBuffer, so both go
        // together. A null document is not an object, which is how the text load calls recognise
        // that nothing is loaded.
        _jsonReader.SetNull();
    }
}

// Remembers the last path that loaded, so asking for the same file again returns at once without
// touching the disk. After a failure the remembered path is empty and the same file can be tried
// again.
bool Bundle3D::load(const std::string& path) {
    if (path.empty()) return false;
    if (path == _path) return true;
    size_t slash = path.find_last_of('/');
    // The slash is kept, because texture names are appended directly: "models/orc/orc.c3b" gives
    // "models/orc/". A path without a slash gives an empty prefix.
    _modelPath = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string ext = FileUtils::getInstance()->getFileExtension(path);
    bool ok = false;
    // The extension alone selects the format. The flag is set before the loader runs because
    // clear(), which each loader calls first, depends on it.
    if (ext == ".c3t") {
        _isBinary = false;
        ok = loadJson(path);
    } else if (ext == ".c3b") {
        _isBinary = true;
        ok = loadBinary(path);
    }
    _path = ok ? path : std::string();
    return ok;
}

// Reads only the header and the reference table; the sections stay in the buffer until a load call
// seeks to them. The header is the 4-byte signature, two version bytes and the entry count,
// followed by an id, a type and an offset for each entry.
bool Bundle3D::loadBinary(const std::string& path) {
    clear();
    _binaryBuffer = FileUtils::getInstance()->getDataFromFile(path);
    if (_binaryBuffer.isNull()) {
        clear();
        return false;
    }
    _binaryReader.init(reinterpret_cast<char*>(_binaryBuffer.getBytes()), _binaryBuffer.getSize());
    char identifier[4] = {};
    if (_binaryReader.read(identifier, 1, 4) != 4 || std::memcmp(identifier, kIdentifier, 4) != 0) {
        clear();
        return false;
    }
    unsigned char ver[2] = {};
    if (_binaryReader.read(ver, 1, 2) != 2) {
        // The buffer goes too: nothing may read a file whose header failed.
        clear();
        return false;
    }
    // The bytes are major and minor number: 0 and 7 give "0.7". Layout choices throughout the
    // class compare this exact spelling.
    _version = std::to_string(ver[0]) + "." + std::to_string(ver[1]);
    uint32_t count = 0;
    if (!_binaryReader.read(&count) || !countFits(_binaryReader, count, kMinReferenceBytes)) {
        log("Bundle3D: %s has a bad reference count", path.c_str());
        clear();
        return false;
    }
    _references.reset(new (std::nothrow) Reference[count]);
    // A count of zero still yields a non-null array, so a valid file without sections differs from
    // no file at all. Null with a nonzero count means the allocation failed.
    if (!_references && count) {
        clear();
        return false;
    }
    _referenceCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        Reference& ref = _references[i];
        ref.id = _binaryReader.readString();
        // An empty id is refused as well as a failed read. In a lookup an empty id matches
        // anything, so a stored one would carry no meaning.
        if (ref.id.empty() || !_binaryReader.read(&ref.type) || !_binaryReader.read(&ref.offset)) {
            log("Bundle3D: %s has a bad reference %u", path.c_str(), i);
            clear();
            return false;
        }
    }
    return true;
}

// Leaves the cursor at the start of the wanted section, which is the starting point the binary
// readers rely on. An empty id accepts any entry of the type, and the first match in table order
// wins if there are several. The entry returned still belongs to the bundle; an offset the reader
// cannot seek to gives null.
Bundle3D::Reference* Bundle3D::seekToReference(uint32_t type, const std::string& id) {
    if (!_references) return nullptr;
    for (uint32_t i = 0; i < _referenceCount; ++i) {
        Reference& ref = _references[i];
        if (ref.type == type && (id.empty() || ref.id == id)) {
            if (!_binaryReader.seek(ref.offset, 0)) return nullptr;
            return &ref;
        }
    }
    return nullptr;
}

bool Bundle3D::loadMeshDatas(MeshDatas& meshdatas) {
    // The output is reset before anything can fail, so results of an earlier call do not mix with
    // this one.
    meshdatas.resetData();
    if (_isBinary) {
        if (!_references) return false;
        if (isVersion(_version, {"0.1", "0.2"})) return loadMeshDatasBinary_0_1(meshdatas);
        return loadMeshDatasBinary(meshdatas);
    }
    if (!_jsonReader.IsObject()) return false;
    // The lists differ by format: the old single-mesh layout is found in binary versions 0.1 and
    // 0.2 but in text versions 0.2 and 1.2, the latter being the name loadJson gives to a version
    // written as an array.
    if (isVersion(_version, {"1.2", "0.2"})) return loadMeshDataJson_0_1(meshdatas);
    return loadMeshDatasJson(meshdatas);
}

// Each mesh is an attribute list, its vertex floats, then parts with an id, indices and, outside
// versions 0.3 to 0.5, a stored box. One fault discards the meshes already read too, so the caller
// gets the full set or none.
bool Bundle3D::loadMeshDatasBinary(MeshDatas& meshdatas) {
    if (!seekToReference(kMeshes, "")) return false;
    uint32_t meshSize = 0;
    if (!_binaryReader.read(&meshSize)) return false;
    MeshData* mesh = nullptr;
    // Captures `mesh` by reference, so it frees whichever mesh is under construction at the time
    // of the fault, or nothing when the pointer is null. The number it logs is the zero-based
    // position of the failing mesh, since only finished meshes are in the list.
    auto fail = [&](const char* what) {
        log("Bundle3D: %s: mesh %zu: %s", _path.empty() ? "model" : _path.c_str(), meshdatas.meshDatas.size(), what);
        delete mesh;
        meshdatas.resetData();
        return false;
    };
    for (uint32_t i = 0; i < meshSize; ++i) {
        uint32_t attribSize = 0;
        if (!_binaryReader.read(&attribSize) || attribSize == 0) return fail("no attributes");
        // An attribute takes at least 12 bytes: its size and two lengths.
        if (!countFits(_binaryReader, attribSize, 12)) return fail("attribute count past the file");
        mesh = new MeshData();
        mesh->attribCount = static_cast<int>(attribSize);
        mesh->attribs.resize(attribSize);
        int64_t vertexFloats = 0;
        for (uint32_t j = 0; j < attribSize; ++j) {
            uint32_t size = 0;
            // The sum is 64 bits wide, so adding a 32-bit size cannot wrap before the comparison.
            // The limit also guarantees that the later cast to int and the multiplication by 4
            // stay in range: at most 4096 * 4 = 16384 bytes per vertex.
            if (!_binaryReader.read(&size) || (vertexFloats += size) > kMaxVertexFloats)
                return fail("bad attribute size");
            std::string type = _binaryReader.readString();
            std::string attribute = _binaryReader.readString();
            MeshVertexAttrib& a = mesh->attribs[j];
            a.size = static_cast<int>(size);
            a.type = parseGLEnumName(type);
            a.vertexAttrib = parseVertexAttribName(attribute);
            a.attribSizeBytes = a.size * 4;
        }
        uint32_t floatSize = 0;
        if (!_binaryReader.read(&floatSize) || floatSize == 0) return fail("no vertex floats");
        if (!countFits(_binaryReader, floatSize, 4)) return fail("vertex floats past the file");
        mesh->vertex.resize(floatSize);
        if (_binaryReader.read(mesh->vertex.data(), 4, floatSize) != floatSize) return fail("short vertex floats");
        // Taken after the attributes are complete, because the stride comes from the layout. The
        // index check and the box calculation both need it in bytes.
        const int stride = mesh->getPerVertexSize();
        uint32_t subMeshCount = 1;
        if (!_binaryReader.read(&subMeshCount)) subMeshCount = 1;
        for (uint32_t k = 0; k < subMeshCount; ++k) {
            mesh->subMeshIds.push_back(_binaryReader.readString());
            uint32_t indexCount = 0;
            if (!_binaryReader.read(&indexCount)) return fail("no index count");
            if (!countFits(_binaryReader, indexCount, 2)) return fail("indices past the file");
            std::vector<uint16_t> indices(indexCount);
            if (indexCount && _binaryReader.read(indices.data(), 2, indexCount) != indexCount)
                return fail("short indices");
            // Checked before the indices are stored, so code that later follows them into the
            // vertex array meets only whole vertices.
            if (!indicesInRange(mesh->vertex, stride, indices)) return fail("an index past the vertices");
            mesh->subMeshIndices.push_back(std::move(indices));
            // This counts the index lists stored so far, one for each part, not the indices in
            // them: a mesh with three parts ends at 3.
            mesh->numIndex = static_cast<int>(mesh->subMeshIndices.size());
            // These versions store no box with a part, so it is worked out from the vertices the
            // part uses. Reading one here would take the six floats from the next part's fields
            // and shift everything after it.
            if (isVersion(_version, {"0.3", "0.4", "0.5"})) {
                mesh->subMeshAABB.push_back(calculateAABB(mesh->vertex, stride, mesh->subMeshIndices.back()));
            } else {
                float box[6];
                if (_binaryReader.read(box, 4, 6) != 6) return fail("short part box");
                mesh->subMeshAABB.emplace_back(Vec3(box[0], box[1], box[2]), Vec3(box[3], box[4], box[5]));
            }
        }
        meshdatas.meshDatas.push_back(mesh);
        // The list now holds the mesh. Clearing the pointer keeps a fault in the next round from
        // deleting it a second time.
        mesh = nullptr;
    }
    return true;
}

// The old layout has a single mesh with one unnamed index list and no stored box. The unique_ptr
// frees the mesh on each early return; it is released to the output only after the last check.
bool Bundle3D::loadMeshDatasBinary_0_1(MeshDatas& meshdatas) {
    if (!seekToReference(kMeshes, "")) return false;
    meshdatas.resetData();
    std::unique_ptr<MeshData> mesh(new MeshData());
    auto fail = [&](const char* what) {
        log("Bundle3D: %s: mesh: %s", _path.c_str(), what);
        return false;
    };
    uint32_t attribSize = 0;
    if (!_binaryReader.read(&attribSize) || attribSize == 0) return fail("no attributes");
    // An attribute here is exactly two 32-bit numbers, usage and size, hence 8 bytes; there are no
    // type or name strings as in the newer layout.
    if (!countFits(_binaryReader, attribSize, 8)) return fail("attribute count past the file");
    int64_t vertexFloats = 0;
    for (uint32_t i = 0; i < attribSize; ++i) {
        uint32_t usage = 0, size = 0;
        if (!_binaryReader.read(&usage) || !_binaryReader.read(&size) || (vertexFloats += size) > kMaxVertexFloats)
            return fail("bad attribute");
        MeshVertexAttrib a;
        a.size = static_cast<int>(size);
        // The old layout stores no component type. This is the value parseGLEnumName returns for
        // GL_FLOAT, so both layouts end up describing float vertices the same way.
        a.type = 0x1406;
        // Translates old usage numbers to the numbering of parseVertexAttribName, where three more
        // texture coordinates sit between the first one and the normal: usage 3 becomes 6, the
        // normal, and usage 5 becomes 8, the blend index. Usages from 6 up are passed on
        // unchanged.
        static const int kUsageMap[] = {0, 1, 2, 6, 7, 8};
        a.vertexAttrib = usage < 6 ? kUsageMap[usage] : static_cast<int>(usage);
        a.attribSizeBytes = a.size * 4;
        mesh->attribs.push_back(a);
    }
    uint32_t floatSize = 0;
    if (!_binaryReader.read(&floatSize) || floatSize == 0) return fail("no vertex floats");
    if (!countFits(_binaryReader, floatSize, 4)) return fail("vertex floats past the file");
    mesh->vertexSizeInFloat = static_cast<int>(floatSize);
    mesh->vertex.resize(floatSize);
    if (_binaryReader.read(mesh->vertex.data(), 4, floatSize) != floatSize) return fail("short vertex floats");
    uint32_t indexCount = 0;
    if (!_binaryReader.read(&indexCount)) return fail("no index count");
    if (!countFits(_binaryReader, indexCount, 2)) return fail("indices past the file");
    std::vector<uint16_t> indices(indexCount);
    if (indexCount && _binaryReader.read(indices.data(), 2, indexCount) != indexCount) return fail("short indices");
    const int stride = mesh->getPerVertexSize();
    if (!indicesInRange(mesh->vertex, stride, indices)) return fail("an index past the vertices");
    // The box has to be computed before the next line moves the indices away.
    mesh->subMeshAABB.push_back(calculateAABB(mesh->vertex, stride, indices));
    mesh->subMeshIndices.push_back(std::move(indices));
    meshdatas.meshDatas.push_back(mesh.release());
    return true;
}

bool Bundle3D::loadMaterials(MaterialDatas& materialdatas) {
    materialdatas.materials.clear();
    if (_isBinary) {
        if (!_references) return false;
        // Binary 0.1 holds one texture path, 0.2 a counted list of paths, and later versions full
        // materials with ids, colors and wrap modes. Each has its own reader because the bytes
        // cannot be told apart by content.
        if (_version == "0.1") return loadMaterialsBinary_0_1(materialdatas);
        if (_version == "0.2") return loadMaterialsBinary_0_2(materialdatas);
        return loadMaterialsBinary(materialdatas);
    }
    if (!_jsonReader.IsObject()) return false;
    if (_version == "1.2") return loadMaterialDataJson_0_1(materialdatas);
    if (_version == "0.2") return loadMaterialDataJson_0_2(materialdatas);
    return loadMaterialsJson(materialdatas);
}

bool Bundle3D::loadMaterialsBinary_0_1(MaterialDatas& materialdatas) {
    if (!seekToReference(kMaterials, "")) return false;
    std::string path = _binaryReader.readString();
    // A material in this layout is nothing but its texture path, so an empty one means there is no
    // material to return.
    if (path.empty()) return false;
    MaterialData material;
    MaterialTextureData texture;
    texture.filename = _modelPath + path;
    texture.type = MaterialTextureData::Usage::Diffuse;
    material.textures.push_back(texture);
    materialdatas.materials.push_back(std::move(material));
    return true;
}

bool Bundle3D::loadMaterialsBinary_0_2(MaterialDatas& materialdatas) {
    if (!seekToReference(kMaterials, "")) return false;
    uint32_t count = 1;
    if (!_binaryReader.read(&count)) count = 1;
    for (uint32_t i = 0; i < count; ++i) {
        std::string path = _binaryReader.readString();
        // An empty path ends the list and still counts as success; the materials read before it
        // are kept. Each path becomes a material of its own with one diffuse texture.
        if (path.empty()) return true;
        MaterialData material;
        MaterialTextureData texture;
        texture.filename = _modelPath + path;
        texture.type = MaterialTextureData::Usage::Diffuse;
        material.textures.push_back(texture);
        materialdatas.materials.push_back(std::move(material));
    }
    return true;
}

bool Bundle3D::loadMaterialsBinary(MaterialDatas& materialdatas) {
    if (!seekToReference(kMaterials, "")) return false;
    uint32_t count = 1;
    if (!_binaryReader.read(&count)) count = 1;
    for (uint32_t i = 0; i < count; ++i) {
        MaterialData material;
        material.id = _binaryReader.readString();
        float colors[14];
        // The colors are read to bring the cursor to the texture count and are not kept. The same
        // holds for the four mapping floats of each texture below; leaving out either read would
        // misalign the strings that follow.
        _binaryReader.read(colors, 4, 14);
        uint32_t textureCount = 1;
        if (!_binaryReader.read(&textureCount)) textureCount = 1;
        for (uint32_t j = 0; j < textureCount; ++j) {
            MaterialTextureData texture;
            texture.id = _binaryReader.readString();
            // A texture must have both an id and a file name. The call fails without one, though
            // materials finished earlier remain in the output list.
            if (texture.id.empty()) return false;
            std::string filename = _binaryReader.readString();
            if (filename.empty()) return false;
            texture.filename = _modelPath + filename;
            float mapping[4];
            _binaryReader.read(mapping, 4, 4);
            // The three strings come in the fixed order usage, wrap S, wrap T, so these statements
            // cannot be rearranged. Unknown names turn into Unknown for the usage and 0 for a wrap
            // mode.
            texture.type = parseTextureUsage(_binaryReader.readString());
            texture.wrapS = parseGLEnumName(_binaryReader.readString());
            texture.wrapT = parseGLEnumName(_binaryReader.readString());
            material.textures.push_back(std::move(texture));
        }
        materialdatas.materials.push_back(std::move(material));
    }
    return true;
}

bool Bundle3D::loadNodes(NodeDatas& nodedatas) {
    // For these versions the node tree is built from the skin's bone hierarchy instead of a node
    // section.
    if (isVersion(_version, {"0.1", "1.2", "0.2"})) {
        getModelRelationship(nodedatas);
        return true;
    }
    if (_isBinary) {
        if (_references) loadNodesBinary(nodedatas);
    } else if (_jsonReader.IsObject()) {
        loadNodesJson(nodedatas);
    }
    // The result is true even when the file has no usable node section, so a caller learns that
    // from the lists in nodedatas, not from the return value.
    return true;
}

// Rebuilds a skeleton from the flat name lists and parent-child links of the skin. Bones are
// numbered with the skin bones first and the node bones after them: with 3 skin bones and 2 node
// bones, index 4 is the second node bone. The root index and boneChild use the same numbering.
void Bundle3D::getModelRelationship(NodeDatas& nodedatas) {
    SkinData skin;
    // A model without a readable skin still gets one node with an empty part, so that it has
    // something to attach its mesh to.
    if (!loadSkinData("", &skin)) {
        NodeData* node = new NodeData();
        node->modelNodeDatas.push_back(new ModelData());
        nodedatas.nodes.push_back(node);
        return;
    }
    const size_t skinCount = skin.skinBoneNames.size();
    const size_t total = skinCount + skin.nodeBoneNames.size();
    std::vector<NodeData*> nodes(total);
    std::vector<int> parent(total, -1);
    for (size_t i = 0; i < total; ++i) {
        nodes[i] = new NodeData();
        if (i < skinCount) {
            nodes[i]->id = skin.skinBoneNames[i];
            if (i < skin.skinBoneOriginMatrices.size()) nodes[i]->transform = skin.skinBoneOriginMatrices[i];
        } else {
            size_t j = i - skinCount;
            nodes[i]->id = skin.nodeBoneNames[j];
            if (j < skin.nodeBoneOriginMatrices.size()) nodes[i]->transform = skin.nodeBoneOriginMatrices[j];
        }
    }
    const int root = skin.rootBoneIndex;
    // A file may name a bone as the child of two parents, of itself or of
    // its own descendant: each node is hung once and never under itself,
    // so the tree owns every node exactly once.
    auto isAncestorOrSelf = [&](int candidate, int node) {
        // Follows the parent links upward from `node`. With links 0 to 1 and 1 to 2 in place,
        // hanging 0 under 2 is refused, because the walk 2, 1, 0 meets the candidate. It
        // terminates because links that would close a loop are never recorded.
        for (int n = node; n >= 0; n = parent[static_cast<size_t>(n)])
            if (n == candidate) return true;
        return false;
    };
    for (const auto& entry : skin.boneChild) {
        const int p = entry.first;
        if (p < 0 || static_cast<size_t>(p) >= total) continue;
        for (int c : entry.second) {
            // The first parent to claim a child keeps it, and the root is never made a child, so
            // its own parent entry stays -1. Refused links are skipped one by one and the rest of
            // the tree is still built.
            if (c < 0 || static_cast<size_t>(c) >= total || c == root || parent[static_cast<size_t>(c)] >= 0 ||
                isAncestorOrSelf(c, p))
                continue;
            parent[static_cast<size_t>(c)] = p;
            nodes[static_cast<size_t>(p)]->children.push_back(nodes[static_cast<size_t>(c)]);
        }
    }
    if (root >= 0 && static_cast<size_t>(root) < total) nodedatas.skeleton.push_back(nodes[static_cast<size_t>(root)]);
    // Nodes the tree does not reach have no owner: freed here.
    for (size_t i = 0; i < total; ++i) {
        if (static_cast<int>(i) == root || parent[i] >= 0) continue;
        delete nodes[i];
    }
    NodeData* node = new NodeData();
    ModelData* part = new ModelData();
    // The single mesh of these versions uses the whole skin, so its part takes every skin bone
    // with the inverse bind matrices in the same order. Node bones belong to the skeleton only.
    part->bones = skin.skinBoneNames;
    part->invBindPose = skin.inverseBindPoseMatrices;
    node->modelNodeDatas.push_back(part);
    nodedatas.nodes.push_back(node);
}

bool Bundle3D::loadNodesBinary(NodeDatas& nodedatas) {
    if (!seekToReference(kNodes, "")) return false;
    uint32_t count = 0;
    if (!_binaryReader.read(&count)) return false;
    const bool single = count == 1;
    _nodeTreeTooDeep = false;
    // Once a tree is too deep the cursor stands somewhere inside it, and there is no way to find
    // where the next top-level node begins, so the loop ends. Trees completed before that are
    // kept.
    for (uint32_t i = 0; i < count && !_binaryReader.eof() && !_nodeTreeTooDeep; ++i) {
        bool skeleton = false;
        NodeData* node = parseNodesRecursivelyBinary(skeleton, single, 0);
        if (!node) continue;
        (skeleton ? nodedatas.skeleton : nodedatas.nodes).push_back(node);
    }
    return true;
}

// Reads one node and, by recursion, its children, each starting where the previous one ended.
// `skeleton` is shared by the whole recursion: a flagged node at any level sends its entire
// top-level tree to the skeleton list. The depth limit keeps a file from exhausting the call
// stack.
NodeData* Bundle3D::parseNodesRecursivelyBinary(bool& skeleton, bool singleSprite, int depth) {
    if (depth >= kMaxNodeDepth) {
        log("Bundle3D: %s: node tree deeper than %d", _path.c_str(), kMaxNodeDepth);
        _nodeTreeTooDeep = true;
        return nullptr;
    }
    std::unique_ptr<NodeData> node(new NodeData());
    node->id = _binaryReader.readString();
    uint8_t flag = 0;
    if (!_binaryReader.read(&flag)) return nullptr;
    if (flag) skeleton = true;
    Mat4 transform;
    if (!_binaryReader.readMatrix(transform.m)) return nullptr;
    uint32_t partCount = 0;
    if (!_binaryReader.read(&partCount)) return nullptr;
    bool skinned = false;
    for (uint32_t i = 0; i < partCount; ++i) {
        std::unique_ptr<ModelData> part(new ModelData());
        part->subMeshId = _binaryReader.readString();
        part->materialId = _binaryReader.readString();
        if (part->subMeshId.empty() || part->materialId.empty()) return nullptr;
        uint32_t boneCount = 0;
        // A bone takes at least 68 bytes: a name length and a matrix.
        if (!_binaryReader.read(&boneCount) || !countFits(_binaryReader, boneCount, 68)) return nullptr;
        part->bones.reserve(boneCount);
        part->invBindPose.reserve(boneCount);
        for (uint32_t j = 0; j < boneCount; ++j) {
            part->bones.push_back(_binaryReader.readString());
            Mat4 m;
            if (!_binaryReader.readMatrix(m.m)) return nullptr;
            part->invBindPose.push_back(m);
            skinned = true;
        }
        uint32_t mappingCount = 0;
        if (!_binaryReader.read(&mappingCount)) return nullptr;
        for (uint32_t j = 0; j < mappingCount; ++j) {
            uint32_t indexCount = 0;
            if (!_binaryReader.read(&indexCount) || !countFits(_binaryReader, indexCount, 4)) return nullptr;
            // The mapping indices are not used, but their bytes have to be passed over to reach
            // the next field: 10 indices move the cursor 40 bytes forward from its current place.
            // The count is widened first so that the product cannot overflow.
            if (!_binaryReader.seek(static_cast<int64_t>(indexCount) * 4, 1)) return nullptr;
        }
        node->modelNodeDatas.push_back(part.release());
    }
    // Which matrix applies is known only after the parts are read, since `skinned` depends on
    // their bones. In these versions a skinned node, or the sole top-level node with its
    // descendants, gets the identity instead of its stored matrix.
    if (isVersion(_version, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"}) && (skinned || singleSprite))
        node->transform = Mat4::IDENTITY;
    else
        node->transform = transform;
    uint32_t childCount = 0;
    if (!_binaryReader.read(&childCount)) return nullptr;
    for (uint32_t i = 0; i < childCount && !_binaryReader.eof(); ++i) {
        NodeData* child = parseNodesRecursivelyBinary(skeleton, singleSprite, depth + 1);
        // A tree past the depth limit fails whole, up to its top-level node.
        if (_nodeTreeTooDeep) return nullptr;
        if (child) node->children.push_back(child);
    }
    // Until this point the unique_ptr owns the node, so the early returns above free it. From here
    // the caller has to place it in a list.
    return node.release();
}

// The id is not used: the first skin section, or the first skin entry of a text file, is the one
// that is read.
bool Bundle3D::loadSkinData(const std::string& /*id*/, SkinData* skindata) {
    if (!skindata) return false;
    skindata->resetData();
    if (_isBinary) return _references && loadSkinDataBinary(skindata);
    return _jsonReader.IsObject() && loadSkinDataJson(skindata);
}

bool Bundle3D::loadSkinDataBinary(SkinData* skindata) {
    if (!seekToReference(kSkin, "")) return false;
    // This string and the matrix after it are read only to reach the bone count.
    _binaryReader.readString();
    Mat4 bindShape;
    if (!_binaryReader.readMatrix(bindShape.m)) return false;
    uint32_t boneCount = 0;
    if (!_binaryReader.read(&boneCount) || boneCount == 0) return false;
    if (!countFits(_binaryReader, boneCount, 68)) {
        log("Bundle3D: %s: skin bone count past the file", _path.c_str());
        return false;
    }
    for (uint32_t i = 0; i < boneCount; ++i) {
        skindata->skinBoneNames.push_back(_binaryReader.readString());
        Mat4 m;
        if (!_binaryReader.readMatrix(m.m)) return false;
        skindata->inverseBindPoseMatrices.push_back(m);
    }
    // Origin matrices start as identity, one for each skin bone, so that the lookup below can
    // assign by index. Bones that the hierarchy never mentions keep the identity.
    skindata->skinBoneOriginMatrices.assign(boneCount, Mat4::IDENTITY);
    // Every node bone gets its origin matrix when its name is added, so the
    // two node-bone lists stay parallel.
    auto indexWithMatrix = [&](const std::string& name, const Mat4* transform) {
        int index = skindata->getSkinBoneNameIndex(name);
        if (index >= 0) {
            if (transform) skindata->skinBoneOriginMatrices[static_cast<size_t>(index)] = *transform;
            return index;
        }
        size_t before = skindata->nodeBoneNames.size();
        skindata->addNodeBoneNames(name);
        index = skindata->getBoneNameIndex(name);
        if (skindata->nodeBoneNames.size() > before)
            skindata->nodeBoneOriginMatrices.push_back(transform ? *transform : Mat4::IDENTITY);
        else if (transform)
            skindata->nodeBoneOriginMatrices[static_cast<size_t>(index) - skindata->skinBoneNames.size()] = *transform;
        return index;
    };
    std::string rootName = _binaryReader.readString();
    Mat4 rootTransform;
    _binaryReader.readMatrix(rootTransform.m);
    // The root is registered before any link is read, with its own matrix, because it is not the
    // child in a link and would otherwise never receive one.
    skindata->rootBoneIndex = indexWithMatrix(rootName, &rootTransform);
    uint32_t linkCount = 0;
    // A file that ends after the root transform has no links.
    if (!_binaryReader.read(&linkCount)) return true;
    for (uint32_t i = 0; i < linkCount; ++i) {
        std::string name = _binaryReader.readString();
        std::string parentName = _binaryReader.readString();
        Mat4 transform;
        if (!_binaryReader.readMatrix(transform.m)) return false;
        // The child is looked up first with its matrix, the parent by name only. The parent may be
        // listed later as a child itself, and its matrix is then filled in.
        int index = indexWithMatrix(name, &transform);
        int parentIndex = indexWithMatrix(parentName, nullptr);
        skindata->boneChild[parentIndex].push_back(index);
    }
    return true;
}

bool Bundle3D::loadAnimationData(const std::string& id, Animation3DData* animationdata) {
    if (!animationdata) return false;
    animationdata->resetData();
    if (_isBinary) return _references && loadAnimationDataBinary(id, animationdata);
    return _jsonReader.IsObject() && loadAnimationDataJson(id, animationdata);
}

bool Bundle3D::loadAnimationDataBinary(const std::string& id, Animation3DData* animationdata) {
    const bool old = isVersion(_version, {"0.1", "0.2", "0.3", "0.4"});
    if (old || id.empty()) {
        // The oldest versions keep their animations in one section, so the id cannot be used to
        // find it and is compared after reading. Later versions have a section per animation,
        // named by the id with "animation" appended: "run" is looked up as "runanimation".
        if (!seekToReference(kAnimation, "")) return false;
    } else if (!seekToReference(kAnimation, id + "animation")) {
        return false;
    }
    uint32_t animationCount = 1;
    // Only these two versions store a count in front of the animations; in the others one
    // animation follows directly and the count stays 1.
    if (isVersion(_version, {"0.3", "0.4"})) {
        if (!_binaryReader.read(&animationCount)) return false;
        if (animationCount == 0) {
            animationdata->resetData();
            return false;
        }
    }
    // Key frames carry a flag byte from version 0.4 on. Before that each frame has all three
    // values, which makes it 4 + 16 + 12 + 12 = 44 bytes.
    const bool hasFlags = !isVersion(_version, {"0.1", "0.2", "0.3"});
    for (uint32_t a = 0; a < animationCount; ++a) {
        // Animations have no stored length, so one that is not wanted must still be read through
        // to reach the next. The reset throws its keys away before the next is read into the same
        // object.
        animationdata->resetData();
        std::string animationId = _binaryReader.readString();
        uint32_t boneCount = 0;
        if (!_binaryReader.read(&animationdata->totalTime) || !_binaryReader.read(&boneCount)) return false;
        for (uint32_t b = 0; b < boneCount; ++b) {
            std::string bone = _binaryReader.readString();
            uint32_t frameCount = 0;
            if (!_binaryReader.read(&frameCount)) return false;
            // A key frame takes at least its time (and its flags).
            if (!countFits(_binaryReader, frameCount, hasFlags ? 5 : 44)) {
                log("Bundle3D: %s: key frame count past the file", _path.c_str());
                return false;
            }
            auto& rotations = animationdata->rotationKeys[bone];
            auto& scales = animationdata->scaleKeys[bone];
            auto& translations = animationdata->translationKeys[bone];
            // Adds to the present size because a bone listed twice appends to the same tracks.
            rotations.reserve(rotations.size() + frameCount);
            scales.reserve(scales.size() + frameCount);
            translations.reserve(translations.size() + frameCount);
            for (uint32_t k = 0; k < frameCount; ++k) {
                float time = 0.0f;
                if (!_binaryReader.read(&time)) return false;
                // All three bits are set by default, so frames without a flag byte take every
                // branch below. With flags 5 only rotation and translation follow, and the frame
                // takes 4 + 1 + 16 + 12 = 33 bytes.
                uint8_t flags = 7;
                if (hasFlags && !_binaryReader.read(&flags)) return false;
                if (flags & 1) {
                    float q[4];
                    if (_binaryReader.read(q, 4, 4) != 4) return false;
                    rotations.push_back({time, Quaternion(q[0], q[1], q[2], q[3])});
                }
                if (flags & 2) {
                    float s[3];
                    if (_binaryReader.read(s, 4, 3) != 3) return false;
                    scales.push_back({time, Vec3(s[0], s[1], s[2])});
                }
                if (flags & 4) {
                    float t[3];
                    if (_binaryReader.read(t, 4, 3) != 3) return false;
                    translations.push_back({time, Vec3(t[0], t[1], t[2])});
                }
            }
        }
        // An empty id takes the first animation. Otherwise the name inside the section must match
        // as well; if none does, the output is emptied again after the loop.
        if (id.empty() || id == animationId) return true;
    }
    animationdata->resetData();
    return false;
}

AABB Bundle3D::calculateAABB(const std::vector<float>& vertex, int stride, const std::vector<uint16_t>& index) {
    AABB box;
    // The stride is in bytes and the array in floats: a stride of 32 gives 8 floats per vertex, so
    // index 3 starts at float 24. The position is taken from the first three floats of the vertex.
    const size_t k = stride > 0 ? static_cast<size_t>(stride / 4) : 0;
    for (uint16_t i : index) {
        const size_t at = static_cast<size_t>(i) * k;
        // Indices without three floats behind them are passed over, so the function can be called
        // with unchecked input. If no point is used, the box stays as constructed.
        if (at + 3 > vertex.size()) continue;
        Vec3 point(vertex[at], vertex[at + 1], vertex[at + 2]);
        box.updateMinMax(&point, 1);
    }
    return box;
}

bool Bundle3D::indicesInRange(const std::vector<float>& vertex, int stride, const std::vector<uint16_t>& index) {
    const size_t k = stride > 0 ? static_cast<size_t>(stride / 4) : 0;
    if (index.empty()) return true;
    // A vertex too short to hold a position cannot be indexed at all.
    if (k < 3) return false;
    // Only whole vertices count: 100 floats at 8 per vertex make 12, so index 11 passes and 12
    // does not. An empty index list is accepted above whatever the layout is.
    const size_t count = vertex.size() / k;
    for (uint16_t i : index)
        if (i >= count) return false;
    return true;
}

// Serves both component types and texture wrap modes, which is why the last two names have no GL_
// prefix. Names match exactly, and 0 stands for an unknown or missing one.
uint32_t Bundle3D::parseGLEnumName(const std::string& str) {
    static const struct {
        const char* name;
        uint32_t value;
    } kNames[] = {{"GL_BYTE", 0x1400},           {"GL_UNSIGNED_BYTE", 0x1401}, {"GL_SHORT", 0x1402},
                  {"GL_UNSIGNED_SHORT", 0x1403}, {"GL_INT", 0x1404},           {"GL_UNSIGNED_INT", 0x1405},
                  {"GL_FLOAT", 0x1406},          {"REPEAT", 0x2901},           {"CLAMP", 0x812F}};
    for (const auto& n : kNames)
        if (str == n.name) return n.value;
    return 0;
}

int Bundle3D::parseVertexAttribName(const std::string& str) {
    // The position in this table is the attribute number, so the order is fixed:
    // "VERTEX_ATTRIB_NORMAL" is 6. The usage map of the old binary mesh reader relies on the same
    // numbers. Unknown names give -1.
    static const char* const kNames[] = {
        "VERTEX_ATTRIB_POSITION",   "VERTEX_ATTRIB_COLOR",        "VERTEX_ATTRIB_TEX_COORD",
        "VERTEX_ATTRIB_TEX_COORD1", "VERTEX_ATTRIB_TEX_COORD2",   "VERTEX_ATTRIB_TEX_COORD3",
        "VERTEX_ATTRIB_NORMAL",     "VERTEX_ATTRIB_BLEND_WEIGHT", "VERTEX_ATTRIB_BLEND_INDEX",
        "VERTEX_ATTRIB_TANGENT",    "VERTEX_ATTRIB_BINORMAL"};
    for (int i = 0; i < 11; ++i)
        if (str == kNames[i]) return i;
    return -1;
}

MaterialTextureData::Usage Bundle3D::parseTextureUsage(const std::string& str) {
    static const char* const kNames[] = {"NONE",      "DIFFUSE", "EMISSIVE", "AMBIENT",      "SPECULAR",
                                         "SHININESS", "NORMAL",  "BUMP",     "TRANSPARENCY", "REFLECTION"};
    for (int i = 0; i < 10; ++i)
        if (str == kNames[i]) return static_cast<MaterialTextureData::Usage>(i + 1);
    return MaterialTextureData::Usage::Unknown;
}

// Text files.

bool Bundle3D::loadJson(const std::string& path) {
    clear();
    _jsonBuffer = FileUtils::getInstance()->getStringFromFile(path);
    // Parsed in place and without recursion: a deeply nested file fails
    // instead of overflowing the stack.
    _jsonReader.ParseInsitu<rapidjson::kParseIterativeFlag>(&_jsonBuffer[0]);
    if (_jsonBuffer.empty() || _jsonReader.HasParseError() || !_jsonReader.IsObject()) {
        clear();
        return false;
    }
    auto version = _jsonReader.FindMember("version");
    // Old text files write the version as an array of numbers; its values are not looked at and
    // the whole family is treated as "1.2". A file without a version gets an empty string, which
    // matches no list and so selects the newest readers.
    if (version != _jsonReader.MemberEnd() && version->value.IsArray())
        _version = "1.2";
    else if (version != _jsonReader.MemberEnd() && version->value.IsString())
        _version = version->value.GetString();
    else
        _version.clear();
    return true;
}

// Collects the first problem of a mesh in `fault` and skips the steps after it, so logging and
// clean-up happen in one place. A fault in one mesh drops all of them. A file without a "meshes"
// array succeeds with no meshes.
bool Bundle3D::loadMeshDatasJson(MeshDatas& meshdatas) {
    const JValue* meshes = arrayMember(_jsonReader, "meshes");
    if (!meshes) return true;
    for (const JValue& jmesh : meshes->GetArray()) {
        std::unique_ptr<MeshData> mesh(new MeshData());
        const char* fault = nullptr;
        if (!readAttributes(jmesh, mesh.get())) fault = "bad attributes";
        if (!fault && !readNumbers(member(jmesh, "vertices"), mesh->vertex)) fault = "bad vertices";
        mesh->vertexSizeInFloat = static_cast<int>(mesh->vertex.size());
        const int stride = mesh->getPerVertexSize();
        const bool storedBoxes = member(jmesh, "aabb") != nullptr;
        const JValue* parts = member(jmesh, "parts");
        if (!fault && parts && !parts->IsArray()) fault = "bad parts";
        if (!fault && parts) {
            for (const JValue& part : parts->GetArray()) {
                std::vector<uint16_t> indices;
                if (!readIndices(member(part, "indices"), indices)) {
                    fault = "bad indices";
                    break;
                }
                if (!indicesInRange(mesh->vertex, stride, indices)) {
                    fault = "an index past the vertices";
                    break;
                }
                mesh->subMeshIds.push_back(stringMember(part, "id"));
                float box[6];
                const JValue* jbox = member(part, "aabb");
                // A stored box is taken only if the mesh has an "aabb" member too and the part's
                // own has exactly six numbers, minimum before maximum. Anything else falls back to
                // computing the box from the vertices.
                if (storedBoxes && jbox && readExactFloats(*jbox, box, 6))
                    mesh->subMeshAABB.emplace_back(Vec3(box[0], box[1], box[2]), Vec3(box[3], box[4], box[5]));
                else
                    mesh->subMeshAABB.push_back(calculateAABB(mesh->vertex, stride, indices));
                // The indices are moved out last, after the range check and the box have used
                // them.
                mesh->subMeshIndices.push_back(std::move(indices));
                mesh->numIndex = static_cast<int>(mesh->subMeshIndices.size());
            }
        }
        if (fault) {
            log("Bundle3D: %s: mesh %zu: %s", _path.c_str(), meshdatas.meshDatas.size(), fault);
            meshdatas.resetData();
            return false;
        }
        meshdatas.meshDatas.push_back(mesh.release());
    }
    return true;
}

bool Bundle3D::loadMeshDataJson_0_1(MeshDatas& meshdatas) {
    const JValue* meshes = arrayMember(_jsonReader, "mesh");
    if (!meshes || meshes->Empty()) return true;
    // Only the first mesh and, below, its first body are read; this layout describes a model with
    // one mesh.
    const JValue& jmesh = (*meshes)[0];
    std::unique_ptr<MeshData> mesh(new MeshData());
    const JValue* body = arrayMember(jmesh, "body");
    const char* fault = nullptr;
    if (!readAttributes(jmesh, mesh.get())) fault = "bad attributes";
    if (!fault && (!body || body->Empty())) fault = "no body";
    std::vector<uint16_t> indices;
    if (!fault) {
        const JValue& jbody = (*body)[0];
        const JValue* vertexSize = member(jbody, "vertexsize");
        const JValue* indexNum = member(jbody, "indexnum");
        std::vector<float> vertices;
        if (!vertexSize || !vertexSize->IsInt() || vertexSize->GetInt() < 0 || !indexNum || !indexNum->IsInt() ||
            indexNum->GetInt() < 0)
            fault = "bad sizes";
        else if (!readNumbers(member(jbody, "vertices"), vertices) ||
                 vertices.size() > static_cast<size_t>(vertexSize->GetInt()))
            fault = "vertices past vertexsize";
        else if (!readIndices(member(jbody, "indices"), indices) ||
                 indices.size() > static_cast<size_t>(indexNum->GetInt()))
            fault = "indices past indexnum";
        else if (static_cast<int64_t>(vertexSize->GetInt()) > static_cast<int64_t>(_jsonBuffer.size()) ||
                 static_cast<int64_t>(indexNum->GetInt()) > static_cast<int64_t>(_jsonBuffer.size()))
            // The declared sizes are zero-filled; a file cannot declare
            // more values than it has bytes.
            fault = "sizes past the file";
        if (!fault) {
            mesh->vertexSizeInFloat = vertexSize->GetInt();
            // Pads with zeros up to the declared size: a vertexsize of 24 with 20 listed numbers
            // ends in four zeros. The declared size may therefore exceed the list but never fall
            // short of it.
            vertices.resize(static_cast<size_t>(vertexSize->GetInt()));
            mesh->vertex = std::move(vertices);
            indices.resize(static_cast<size_t>(indexNum->GetInt()));
            // Runs after the padding, because added indices are 0 and need a first vertex just
            // like the listed ones.
            if (!indicesInRange(mesh->vertex, mesh->getPerVertexSize(), indices)) fault = "an index past the vertices";
        }
    }
    if (fault) {
        log("Bundle3D: %s: mesh: %s", _path.c_str(), fault);
        return false;
    }
    mesh->subMeshAABB.push_back(calculateAABB(mesh->vertex, mesh->getPerVertexSize(), indices));
    mesh->subMeshIndices.push_back(std::move(indices));
    meshdatas.meshDatas.push_back(mesh.release());
    return true;
}

bool Bundle3D::loadMaterialsJson(MaterialDatas& materialdatas) {
    const JValue* materials = arrayMember(_jsonReader, "materials");
    if (!materials) return false;
    for (const JValue& jmaterial : materials->GetArray()) {
        MaterialData material;
        material.id = stringMember(jmaterial, "id");
        if (const JValue* textures = arrayMember(jmaterial, "textures")) {
            for (const JValue& jtexture : textures->GetArray()) {
                MaterialTextureData texture;
                std::string filename = stringMember(jtexture, "filename");
                // The folder is put in front only of a real name. A missing one stays empty, so it
                // can still be recognised instead of turning into the path of the folder.
                texture.filename = filename.empty() ? filename : _modelPath + filename;
                texture.type = parseTextureUsage(stringMember(jtexture, "type"));
                texture.wrapS = parseGLEnumName(stringMember(jtexture, "wrapModeU"));
                texture.wrapT = parseGLEnumName(stringMember(jtexture, "wrapModeV"));
                material.textures.push_back(std::move(texture));
            }
        }
        materialdatas.materials.push_back(std::move(material));
    }
    return true;
}

bool Bundle3D::loadMaterialDataJson_0_1(MaterialDatas& materialdatas) {
    const JValue* materials = arrayMember(_jsonReader, "material");
    if (!materials) return false;
    if (materials->Empty()) return true;
    const JValue* base = arrayMember((*materials)[0], "base");
    if (!base) return true;
    MaterialData material;
    MaterialTextureData texture;
    // Only the first "base" entry counts. Even when it is absent a material is produced, with a
    // diffuse texture whose file name is empty.
    std::string filename = base->Empty() ? std::string() : stringMember((*base)[0], "filename");
    texture.filename = filename.empty() ? filename : _modelPath + filename;
    texture.type = MaterialTextureData::Usage::Diffuse;
    material.textures.push_back(std::move(texture));
    materialdatas.materials.push_back(std::move(material));
    return true;
}

bool Bundle3D::loadMaterialDataJson_0_2(MaterialDatas& materialdatas) {
    const JValue* materials = arrayMember(_jsonReader, "material");
    if (!materials) return false;
    // All entries become textures of this one material, unlike the binary 0.2 reader, which makes
    // a material for each path.
    MaterialData material;
    for (const JValue& entry : materials->GetArray()) {
        MaterialTextureData texture;
        std::string filename = stringMember(entry, "textures");
        texture.filename = filename.empty() ? filename : _modelPath + filename;
        texture.type = MaterialTextureData::Usage::Diffuse;
        material.textures.push_back(std::move(texture));
    }
    materialdatas.materials.push_back(std::move(material));
    return true;
}

bool Bundle3D::loadNodesJson(NodeDatas& nodedatas) {
    const JValue* nodes = arrayMember(_jsonReader, "nodes");
    if (!nodes) return false;
    const bool single = nodes->Size() == 1;
    _nodeTreeTooDeep = false;
    for (const JValue& jnode : nodes->GetArray()) {
        NodeData* node = parseNodesRecursivelyJson(jnode, single, 0);
        // Each top-level node is a separate value in the document, so one that is too deep costs
        // only itself. The flag is cleared to let the next one parse, where the binary loader has
        // to stop.
        _nodeTreeTooDeep = false;
        if (!node) continue;
        const JValue* skeleton = member(jnode, "skeleton");
        (skeleton && skeleton->IsBool() && skeleton->GetBool() ? nodedatas.skeleton : nodedatas.nodes).push_back(node);
    }
    return true;
}

// Mirrors the binary node reader, but a faulty node is logged and dropped alone: its siblings are
// reached by name and position, not by a cursor, so they still load. Whether a tree is a skeleton
// is decided by the caller from the top-level node, not here.
NodeData* Bundle3D::parseNodesRecursivelyJson(const rapidjson::Value& jvalue, bool singleSprite, int depth) {
    if (depth >= kMaxNodeDepth) {
        log("Bundle3D: %s: node tree deeper than %d", _path.c_str(), kMaxNodeDepth);
        _nodeTreeTooDeep = true;
        return nullptr;
    }
    auto fail = [&](const char* what) -> NodeData* {
        log("Bundle3D: %s: node \"%s\" dropped: %s", _path.c_str(), stringMember(jvalue, "id").c_str(), what);
        return nullptr;
    };
    if (!jvalue.IsObject()) return fail("not an object");
    std::unique_ptr<NodeData> node(new NodeData());
    node->id = stringMember(jvalue, "id");
    Mat4 transform;
    // An absent or short "transform" is accepted and leaves the remaining elements of the matrix
    // as constructed.
    if (!readFloats(jvalue, "transform", transform.m, 16)) return fail("bad transform");
    bool skinned = false;
    if (const JValue* parts = member(jvalue, "parts")) {
        if (!parts->IsArray()) return fail("bad parts");
        for (const JValue& jpart : parts->GetArray()) {
            std::unique_ptr<ModelData> part(new ModelData());
            part->subMeshId = stringMember(jpart, "meshpartid");
            part->materialId = stringMember(jpart, "materialid");
            if (part->subMeshId.empty() || part->materialId.empty()) return fail("a part without mesh or material");
            // The bones are optional, and having at least one makes the node skinned for the
            // version rule below. The names and inverse bind matrices are added in pairs, so the
            // two lists stay parallel.
            if (const JValue* bones = member(jpart, "bones")) {
                if (!bones->IsArray()) return fail("bad bones");
                for (const JValue& bone : bones->GetArray()) {
                    const JValue* name = member(bone, "node");
                    if (!name || !name->IsString()) return fail("a bone without node");
                    Mat4 m;
                    if (!readFloats(bone, "transform", m.m, 16)) return fail("bad bone transform");
                    part->bones.emplace_back(name->GetString(), name->GetStringLength());
                    part->invBindPose.push_back(m);
                    skinned = true;
                }
            }
            node->modelNodeDatas.push_back(part.release());
        }
    }
    if (isVersion(_version, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"}) && (skinned || singleSprite))
        node->transform = Mat4::IDENTITY;
    else
        node->transform = transform;
    if (const JValue* children = arrayMember(jvalue, "children")) {
        for (const JValue& jchild : children->GetArray()) {
            NodeData* child = parseNodesRecursivelyJson(jchild, singleSprite, depth + 1);
            // A tree past the depth limit fails whole, up to its top-level node.
            if (_nodeTreeTooDeep) return nullptr;
            if (child) node->children.push_back(child);
        }
    }
    return node.release();
}

// Expects two entries in the "skin" array: the first lists the skin bones with their bind
// matrices, the second is the top of the bone hierarchy. The bones are read first so that the
// hierarchy can tell skin bones from plain node bones.
bool Bundle3D::loadSkinDataJson(SkinData* skindata) {
    const JValue* skin = arrayMember(_jsonReader, "skin");
    if (!skin || skin->Empty()) return false;
    const JValue* bones = arrayMember((*skin)[0], "bones");
    if (!bones) return false;
    for (const JValue& bone : bones->GetArray()) {
        skindata->addSkinBoneNames(stringMember(bone, "node"));
        Mat4 m;
        if (!readFloats(bone, "bindshape", m.m, 16)) {
            log("Bundle3D: %s: skin: bad bindshape", _path.c_str());
            return false;
        }
        skindata->inverseBindPoseMatrices.push_back(m);
    }
    skindata->skinBoneOriginMatrices.assign(skindata->skinBoneNames.size(), Mat4::IDENTITY);
    if (skin->Size() < 2) {
        log("Bundle3D: %s: skin without a hierarchy", _path.c_str());
        return false;
    }
    // The hierarchy is walked with a work list, depth-bounded like nodes.
    struct Pending {
        const JValue* object;
        int depth;
    };
    // The pointers lead into the parsed document, which is not modified during the walk, so they
    // stay valid while they wait on the list.
    std::vector<Pending> pending{{&(*skin)[1], 0}};
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        const JValue& object = *p.object;
        if (p.depth >= kMaxNodeDepth) {
            log("Bundle3D: %s: skin hierarchy deeper than %d", _path.c_str(), kMaxNodeDepth);
            return false;
        }
        Mat4 m;
        if (!object.IsObject() || !readFloats(object, "tansform", m.m, 16)) {
            log("Bundle3D: %s: skin: bad hierarchy entry", _path.c_str());
            return false;
        }
        const std::string id = stringMember(object, "id");
        int index = skindata->getSkinBoneNameIndex(id);
        if (index < 0) {
            size_t before = skindata->nodeBoneNames.size();
            skindata->addNodeBoneNames(id);
            index = skindata->getBoneNameIndex(id);
            // A bone may already have been added by its parent with an identity matrix; in that
            // case the entry is overwritten with the real one. Pushing a second matrix instead
            // would shift the matrices of all later bones.
            if (skindata->nodeBoneNames.size() > before)
                skindata->nodeBoneOriginMatrices.push_back(m);
            else
                skindata->nodeBoneOriginMatrices[static_cast<size_t>(index) - skindata->skinBoneNames.size()] = m;
        } else {
            skindata->skinBoneOriginMatrices[static_cast<size_t>(index)] = m;
        }
        // The first entry taken from the list is the top of the hierarchy, so it becomes the root
        // and later entries leave the index alone.
        if (skindata->rootBoneIndex < 0) skindata->rootBoneIndex = index;
        const JValue* children = arrayMember(object, "children");
        if (!children) continue;
        for (const JValue& child : children->GetArray()) {
            const std::string childId = stringMember(child, "id");
            int childIndex = skindata->getSkinBoneNameIndex(childId);
            if (childIndex < 0) {
                size_t before = skindata->nodeBoneNames.size();
                skindata->addNodeBoneNames(childId);
                // The child gets a placeholder so that its index exists for the link now. Its own
                // matrix replaces the identity when its entry is taken from the list.
                if (skindata->nodeBoneNames.size() > before) skindata->nodeBoneOriginMatrices.push_back(Mat4::IDENTITY);
                childIndex = skindata->getBoneNameIndex(childId);
            }
            skindata->boneChild[index].push_back(childIndex);
        }
        // Reversed onto the stack, so children are read in file order.
        for (unsigned i = children->Size(); i-- > 0;) pending.push_back({&(*children)[i], p.depth + 1});
    }
    return true;
}

bool Bundle3D::loadAnimationDataJson(const std::string& id, Animation3DData* animationdata) {
    const char* name = isVersion(_version, {"1.2", "0.2"}) ? "animation" : "animations";
    const JValue* animations = arrayMember(_jsonReader, name);
    if (!animations || animations->Empty()) return false;
    const JValue* chosen = nullptr;
    if (id.empty()) {
        chosen = &(*animations)[0];
    } else {
        for (const JValue& a : animations->GetArray())
            if (stringMember(a, "id") == id) chosen = &a;
    }
    if (!chosen) return false;
    animationdata->totalTime = numberMember(*chosen, "length");
    const JValue* bones = arrayMember(*chosen, "bones");
    // An animation without bones is valid and carries only its length.
    if (!bones) return true;
    for (const JValue& bone : bones->GetArray()) {
        const JValue* keyframes = arrayMember(bone, "keyframes");
        if (!keyframes) continue;
        const std::string boneId = stringMember(bone, "boneId");
        auto& translations = animationdata->translationKeys[boneId];
        auto& rotations = animationdata->rotationKeys[boneId];
        auto& scales = animationdata->scaleKeys[boneId];
        translations.reserve(translations.size() + keyframes->Size());
        rotations.reserve(rotations.size() + keyframes->Size());
        scales.reserve(scales.size() + keyframes->Size());
        for (const JValue& frame : keyframes->GetArray()) {
            const float time = numberMember(frame, "keytime");
            float v[4];
            const JValue* t = member(frame, "translation");
            const JValue* r = member(frame, "rotation");
            const JValue* sc = member(frame, "scale");
            // All three values are checked before any is stored, so a bad frame never leaves a
            // partial key. A value may be absent, but a present one needs its exact length: a
            // rotation with three numbers fails the whole call.
            if ((t && !readExactFloats(*t, v, 3)) || (r && !readExactFloats(*r, v, 4)) ||
                (sc && !readExactFloats(*sc, v, 3))) {
                log("Bundle3D: %s: animation: bad key frame of %s", _path.c_str(), boneId.c_str());
                return false;
            }
            // The values are read again because all three share `v`, which after the check holds
            // only the last one read. Each track gets a key only for a value the frame really has,
            // so the tracks of a bone can differ in length.
            if (t && readExactFloats(*t, v, 3)) translations.push_back({time, Vec3(v[0], v[1], v[2])});
            if (r && readExactFloats(*r, v, 4)) rotations.push_back({time, Quaternion(v[0], v[1], v[2], v[3])});
            if (sc && readExactFloats(*sc, v, 3)) scales.push_back({time, Vec3(v[0], v[1], v[2])});
        }
    }
    return true;
}

}  // namespace cairn
