// Wavefront files through the file utilities, and triangle lists of any
// model file.
#include <tiny_obj_loader.h>

#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "3d/Bundle3D.h"
#include "base/Log.h"
#include "files/FileUtils.h"

namespace cairn {

namespace bundle3dobj {

// Material libraries come through the file utilities like the model, so
// packed and searched paths work; a missing library is no error.
class FileUtilsMaterialReader : public tinyobj::MaterialReader {
public:
    explicit FileUtilsMaterialReader(std::string base) : _base(std::move(base)) {}

    // Empty text returns false before any parsing, so materials and matMap stay untouched.
    bool operator()(const std::string& matId, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* matMap, std::string* warn, std::string* /*err*/) override {
        std::string text = FileUtils::getInstance()->getStringFromFile(_base + matId);
        if (text.empty()) return false;
        std::istringstream stream(text);
        std::string mtlError;
        // mtlError is dropped here, so a complaint about the library can't reach err and fail the
        // whole model in loadObj.
        tinyobj::LoadMtl(matMap, materials, &stream, warn, &mtlError);
        return true;
    }

private:
    std::string _base;
};

// One unified vertex index a face corner gets for its three file indices.
using Corner = std::tuple<int, int, int>;

}  // namespace bundle3dobj

// Parses the file with tinyobj, then turns each shape into one mesh and one node whose parts tie
// submesh ids to material ids. The outputs are emptied first, so data from an earlier load is gone
// even when this one fails. A shape without faces still yields an empty mesh and node.
bool Bundle3D::loadObj(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                       const std::string& fullPath, const char* mtlBasePath) {
    using namespace bundle3dobj;
    meshdatas.resetData();
    materialdatas.materials.clear();
    nodedatas.resetData();

    // The reader joins base and library name by plain concatenation, so base keeps its trailing
    // separator: "models/a.obj" gives "models/". A given mtlBasePath needs its own.
    std::string base;
    if (mtlBasePath) {
        base = mtlBasePath;
    } else {
        size_t cut = fullPath.find_last_of("/\\");
        if (cut != std::string::npos) base = fullPath.substr(0, cut + 1);
    }
    std::istringstream stream(FileUtils::getInstance()->getStringFromFile(fullPath));
    FileUtilsMaterialReader materialReader(base);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    // The last argument asks for triangulation, which lets the loop below take three corners per
    // face.
    tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &stream, &materialReader, true);
    // The reader's error text is the only failure, and it is not passed on.
    if (!err.empty()) return false;

    size_t slash = fullPath.find_last_of('/');
    const std::string textureDir = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    int n = 0;
    for (tinyobj::material_t& material : materials) {
        MaterialData data;
        // Ids count from 1 in the order of the materials, so tinyobj's material 0 is "1"; the
        // part's materialId below uses the same shift.
        data.id = std::to_string(++n);
        MaterialTextureData texture;
        texture.filename = material.diffuse_texname.empty() ? std::string() : textureDir + material.diffuse_texname;
        texture.type = MaterialTextureData::Usage::Diffuse;
        texture.wrapS = 0x812F;
        texture.wrapT = 0x812F;
        data.textures.push_back(texture);
        material.name = data.id;
        materialdatas.materials.push_back(std::move(data));
    }

    const size_t positionCount = attrib.vertices.size() / 3;
    const size_t normalCount = attrib.normals.size() / 3;
    const size_t texCount = attrib.texcoords.size() / 2;
    const bool hasNormals = !attrib.normals.empty();
    const bool hasTex = !attrib.texcoords.empty();
    // Leaves all three outputs empty, dropping shapes already finished, so the caller never gets
    // half a model. The mesh in progress is freed by its unique_ptr.
    auto fail = [&](const char* what, const std::string& shape) {
        log("Bundle3D: %s: object \"%s\": %s", fullPath.c_str(), shape.c_str(), what);
        meshdatas.resetData();
        materialdatas.materials.clear();
        nodedatas.resetData();
        return false;
    };
    int partCounter = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        std::unique_ptr<MeshData> mesh(new MeshData());
        // The attributes must stand in the order their floats are appended below: position,
        // normal, texture coordinate. With all three, a vertex takes 12 + 12 + 8 = 32 bytes, or 8
        // floats.
        if (!attrib.vertices.empty()) mesh->attribs.push_back({3, 0x1406, 0, 12});
        if (hasNormals) mesh->attribs.push_back({3, 0x1406, 6, 12});
        if (hasTex) mesh->attribs.push_back({2, 0x1406, 2, 8});

        // The file indexes positions, normals and texture coordinates apart;
        // each distinct triple becomes one vertex of 16-bit index.
        std::map<Corner, uint16_t> unified;
        // Ordered by material index; faces without a material gather under a negative key and so
        // become the first part.
        std::map<int, std::vector<uint16_t>> byMaterial;
        const size_t faces = shape.mesh.material_ids.size();
        // Checking the corner count once here keeps 3 * f + c inside indices for the whole loop.
        if (shape.mesh.indices.size() < faces * 3) return fail("faces without corners", shape.name);
        for (size_t f = 0; f < faces; ++f) {
            std::vector<uint16_t>& list = byMaterial[shape.mesh.material_ids[f]];
            for (size_t c = 0; c < 3; ++c) {
                const tinyobj::index_t& idx = shape.mesh.indices[3 * f + c];
                // A position is required, while a negative normal or texture index means the
                // corner has none and passes. This must come before the copies below, which read
                // the arrays through raw pointers.
                if (idx.vertex_index < 0 || static_cast<size_t>(idx.vertex_index) >= positionCount ||
                    (hasNormals && (idx.normal_index >= 0 && static_cast<size_t>(idx.normal_index) >= normalCount)) ||
                    (hasTex && (idx.texcoord_index >= 0 && static_cast<size_t>(idx.texcoord_index) >= texCount)))
                    return fail("an index past the vertices", shape.name);
                Corner key(idx.vertex_index, hasNormals ? idx.normal_index : -1, hasTex ? idx.texcoord_index : -1);
                auto it = unified.find(key);
                if (it == unified.end()) {
                    // A new vertex gets the map's size before insertion as its index: the first
                    // gets 0 and the 65536th gets 65535, the largest uint16_t. One more would wrap
                    // to 0.
                    if (unified.size() >= 65536) return fail("more than 65536 vertices", shape.name);
                    it = unified.emplace(key, static_cast<uint16_t>(unified.size())).first;
                    const float* p = &attrib.vertices[3 * static_cast<size_t>(idx.vertex_index)];
                    mesh->vertex.insert(mesh->vertex.end(), p, p + 3);
                    if (hasNormals) {
                        if (idx.normal_index >= 0) {
                            const float* q = &attrib.normals[3 * static_cast<size_t>(idx.normal_index)];
                            mesh->vertex.insert(mesh->vertex.end(), q, q + 3);
                        } else {
                            // Zeros keep every vertex the same length; without them all later
                            // vertices would be shifted against the stride.
                            mesh->vertex.insert(mesh->vertex.end(), 3, 0.0f);
                        }
                    }
                    if (hasTex) {
                        if (idx.texcoord_index >= 0) {
                            const float* t = &attrib.texcoords[2 * static_cast<size_t>(idx.texcoord_index)];
                            mesh->vertex.insert(mesh->vertex.end(), t, t + 2);
                        } else {
                            mesh->vertex.insert(mesh->vertex.end(), 2, 0.0f);
                        }
                    }
                }
                list.push_back(it->second);
            }
        }

        std::unique_ptr<NodeData> node(new NodeData());
        node->id = shape.name;
        const int stride = mesh->getPerVertexSize();
        for (auto& entry : byMaterial) {
            // The box has to be computed before the next line moves the index list away.
            mesh->subMeshAABB.push_back(calculateAABB(mesh->vertex, stride, entry.second));
            mesh->subMeshIndices.push_back(std::move(entry.second));
            // The counter runs on across shapes, so part ids are unique in the file: two shapes
            // with two materials each give "1" to "4".
            const std::string id = std::to_string(++partCounter);
            mesh->subMeshIds.push_back(id);
            ModelData* part = new ModelData();
            part->subMeshId = id;
            part->materialId = entry.first < 0 ? std::string() : std::to_string(entry.first + 1);
            node->modelNodeDatas.push_back(part);
        }
        nodedatas.nodes.push_back(node.release());
        meshdatas.meshDatas.push_back(mesh.release());
    }
    return true;
}

std::vector<Vec3> Bundle3D::getTrianglesList(const std::string& path) {
    std::vector<Vec3> triangles;
    if (path.size() <= 4) return triangles;
    Bundle3D* bundle = createBundle();
    if (!bundle) return triangles;
    MeshDatas meshes;
    const std::string ext = FileUtils::getInstance()->getFileExtension(path);
    bool ok = false;
    if (ext == ".obj") {
        MaterialDatas materials;
        NodeDatas nodes;
        ok = loadObj(meshes, materials, nodes, path, nullptr);
    } else if (bundle->load(path)) {
        ok = true;
        bundle->loadMeshDatas(meshes);
    }
    // The returns above come before a bundle exists, so it is destroyed on every path. The meshes
    // stay usable, since MeshDatas owns them.
    destroyBundle(bundle);
    if (!ok) return triangles;
    for (const MeshData* mesh : meshes.meshDatas) {
        const int stride = mesh->getPerVertexSize();
        for (const std::vector<uint16_t>& indices : mesh->subMeshIndices) {
            // Meshes are checked on load; one that is not is left out whole.
            if (!indicesInRange(mesh->vertex, stride, indices)) {
                log("Bundle3D: %s: a mesh indexes past its vertices", path.c_str());
                // This also drops the triangles gathered from earlier meshes.
                return {};
            }
            // The stride is in bytes but vertex holds floats: at 32 bytes k is 8, so index 5
            // starts at float 40. The position is read from the first three floats of the vertex.
            const size_t k = static_cast<size_t>(stride / 4);
            for (uint16_t i : indices) {
                const float* p = &mesh->vertex[static_cast<size_t>(i) * k];
                triangles.emplace_back(p[0], p[1], p[2]);
            }
        }
    }
    return triangles;
}

}  // namespace cairn
