// Wavefront files into model records, and triangle lists of model files.
#include <gtest/gtest.h>

#include <string>

#include "3d/Bundle3D.h"
#include "TestSupport.h"
#include "FileUtilsTestFixture.h"

using namespace cairn;

namespace bundle3dobjtest {

// Loads Wavefront files with Bundle3D::loadObj and checks the mesh, material and node records,
// then the flat corner lists that getTrianglesList makes from several model formats. Loaded runs
// the load in its constructor and keeps the result beside the records, so a test builds one,
// asserts ok and only then indexes into them. partIds flattens a node's parts into strings that
// can be compared in one step. The last test repeats some of these loads with the files served
// from a packed store.
std::string fixture(const std::string& name) { return test::fixturePath("3d/" + name); }

// The load runs in the constructor body, when all three record sets already exist to be filled. A
// refused file still gives an object, so ok has to be looked at first.
struct Loaded {
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    bool ok = false;
    explicit Loaded(const std::string& path) { ok = Bundle3D::loadObj(meshes, materials, nodes, path); }
};

// Returns the material ids when the flag is true and the sub mesh ids otherwise, in part order, so
// both lists of one node line up by position.
std::vector<std::string> partIds(const NodeData& node, bool material) {
    std::vector<std::string> out;
    for (const ModelData* part : node.modelNodeDatas) out.push_back(material ? part->materialId : part->subMeshId);
    return out;
}

TEST(Bundle3DObjTest, PartsFollowMaterialOrderAndTheFileCounter) {
    Loaded obj(fixture("three.obj"));
    ASSERT_TRUE(obj.ok);
    ASSERT_EQ(obj.materials.materials.size(), 3u);
    EXPECT_EQ(obj.materials.materials[0].id, "1");
    EXPECT_EQ(obj.materials.materials[1].textures[0].filename, fixture("green.png"));
    // No diffuse texture: still one entry, without a name.
    ASSERT_EQ(obj.materials.materials[2].textures.size(), 1u);
    EXPECT_EQ(obj.materials.materials[2].textures[0].filename, "");
    EXPECT_EQ(obj.materials.materials[2].textures[0].wrapS, 0x812Fu);

    ASSERT_EQ(obj.nodes.nodes.size(), 2u);
    EXPECT_EQ(obj.nodes.nodes[0]->id, "first");
    EXPECT_EQ(partIds(*obj.nodes.nodes[0], false), (std::vector<std::string>{"1", "2", "3"}));
    // The part without a material comes first, with an empty id, and the named materials follow.
    EXPECT_EQ(partIds(*obj.nodes.nodes[0], true), (std::vector<std::string>{"", "1", "2"}));
    // Numbering does not restart with each object: the first node used 1 to 3, so this one begins
    // at 4.
    EXPECT_EQ(partIds(*obj.nodes.nodes[1], false), (std::vector<std::string>{"4", "5"}));

    ASSERT_EQ(obj.meshes.meshDatas.size(), 2u);
    const MeshData& first = *obj.meshes.meshDatas[0];
    // 32 bytes are eight floats: three for position, three for the normal and two for the texture
    // coordinate.
    EXPECT_EQ(first.getPerVertexSize(), 32);
    EXPECT_EQ(first.subMeshIds, (std::vector<std::string>{"1", "2", "3"}));
    // Four corners, each with its one normal and texture coordinate.
    EXPECT_EQ(first.vertex.size(), 4u * 8u);
    EXPECT_EQ(first.subMeshAABB[0]._max, Vec3(1, 1, 0));
    // Three triangles use nine indices but share four stored corners.
    for (const auto& list : first.subMeshIndices) EXPECT_EQ(list.size(), 3u);
    // These two fields stay 0 for a Wavefront file, so sizes must be taken from the vectors
    // themselves.
    EXPECT_EQ(first.vertexSizeInFloat, 0);
    EXPECT_EQ(first.attribCount, 0);
}

TEST(Bundle3DObjTest, TwoObjectsAndAMissingLibrary) {
    Loaded two(fixture("two.obj"));
    ASSERT_TRUE(two.ok);
    ASSERT_EQ(two.nodes.nodes.size(), 2u);
    EXPECT_EQ(partIds(*two.nodes.nodes[0], false), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(partIds(*two.nodes.nodes[1], false), (std::vector<std::string>{"3", "4"}));

    Loaded missing(fixture("missing.obj"));
    ASSERT_TRUE(missing.ok);
    // A material library that cannot be found does not fail the load; the part is kept with an
    // empty material id.
    EXPECT_TRUE(missing.materials.materials.empty());
    ASSERT_EQ(missing.nodes.nodes.size(), 1u);
    EXPECT_EQ(partIds(*missing.nodes.nodes[0], true), std::vector<std::string>{""});
    // Twelve bytes are three floats, so a vertex here holds a position and nothing else.
    EXPECT_EQ(missing.meshes.meshDatas[0]->getPerVertexSize(), 12);
    EXPECT_EQ(missing.meshes.meshDatas[0]->subMeshIndices[0].size(), 6u);
}

TEST(Bundle3DObjTest, TooManyVerticesAndBadIndicesAreRefused) {
    test::TempDir dir;
    // 70,000 distinct corners: past what 16-bit indices reach.
    std::string text = "o big\n";
    // Each vertex has its own x, so no two corners can be merged to bring the count down.
    for (int i = 0; i < 70002; ++i) text += "v " + std::to_string(i) + " 0 0\n";
    // Face indices count from 1. The last face starts at 70000 and needs vertex 70002, which is
    // why that many are written.
    for (int i = 1; i <= 70000; i += 3)
        text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    ASSERT_TRUE(dir.write("big.obj", text));
    {
        test::LogCapture log;
        Loaded big(dir.file("big.obj"));
        EXPECT_FALSE(big.ok);
        // A refused file leaves no partial records behind.
        EXPECT_TRUE(big.meshes.meshDatas.empty());
        EXPECT_TRUE(big.nodes.nodes.empty());
        EXPECT_TRUE(log.contains("more than 65536 vertices"));
        EXPECT_TRUE(Bundle3D::getTrianglesList(dir.file("big.obj")).empty());
    }
    {
        Loaded bad(fixture("broken_index.obj"));
        EXPECT_FALSE(bad.ok);
        EXPECT_TRUE(bad.meshes.meshDatas.empty());
    }
}

TEST(Bundle3DObjTest, TriangleLists) {
    // Four characters: no file is touched (there is none by that name).
    EXPECT_TRUE(Bundle3D::getTrianglesList(".obj").empty());
    EXPECT_TRUE(Bundle3D::getTrianglesList(fixture("checker.png")).empty());
    // This file loads but its mesh section is refused, and the list then comes back empty as well.
    EXPECT_TRUE(Bundle3D::getTrianglesList(fixture("broken_index.c3b")).empty());
    // 3 + 6 indices.
    auto missing = Bundle3D::getTrianglesList(fixture("missing.obj"));
    ASSERT_EQ(missing.size(), 6u);
    EXPECT_EQ(missing[1], Vec3(1, 0, 0));
    auto three = Bundle3D::getTrianglesList(fixture("three.obj"));
    // Five parts of one triangle each give 15 corners; shared corners are repeated in the list.
    EXPECT_EQ(three.size(), 15u);
    auto cube = Bundle3D::getTrianglesList(fixture("cube.c3b"));
    ASSERT_EQ(cube.size(), 36u);
    // The corner is the mesh's own: the move stored on the cube's node is not added to it.
    EXPECT_EQ(cube[2], Vec3(-1, 1, 1));
    EXPECT_EQ(Bundle3D::getTrianglesList(fixture("cube.c3t")), cube);
}

}  // namespace bundle3dobjtest

namespace bundle3dobjtest {

using PackedModels = test::FileUtilsFixture;

// The model texts are read through the file utilities, so a packed store
// serves them like loose files, material libraries included.
TEST_F(PackedModels, LoadFromThePackedStore) {
    std::string pack, index;
    for (const char* name : {"cube.c3t", "three.obj", "three.mtl"}) {
        const std::string bytes = test::readFile(fixture(name));
        ASSERT_FALSE(bytes.empty());
        // An entry is name, pack file, offset and length. The offset is the pack's size so far, so
        // the entry must be written before the bytes are appended: the first file starts at 0, the
        // second at the first one's length.
        index +=
            std::string(name) + ",pack.bin," + std::to_string(pack.size()) + "," + std::to_string(bytes.size()) + "^";
        pack += bytes;
    }
    put("pack.bin", pack);
    put("FD", index);
    // Asked for once both the pack and its index are in place, so that it can find them.
    Decrypt::getInstance();

    Bundle3D* bundle = Bundle3D::createBundle();
    // The bare name, without the fixture folder, is the one listed in the index.
    ASSERT_TRUE(bundle->load("cube.c3t"));
    MeshDatas meshes;
    EXPECT_TRUE(bundle->loadMeshDatas(meshes));
    EXPECT_EQ(meshes.meshDatas.size(), 1u);
    Bundle3D::destroyBundle(bundle);

    Loaded obj("three.obj");
    ASSERT_TRUE(obj.ok);
    EXPECT_EQ(obj.materials.materials.size(), 3u);
    EXPECT_EQ(obj.nodes.nodes.size(), 2u);
    EXPECT_EQ(Bundle3D::getTrianglesList("three.obj").size(), 15u);
}

}  // namespace bundle3dobjtest
