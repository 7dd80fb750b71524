// Model files read into records: the binary and text forms of one cube,
// the older versions and layouts, skins and clips, and broken files that
// must fail with a logged line and no read outside the file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "3d/Bundle3D.h"
#include "TestSupport.h"

using namespace cairn;

namespace bundle3dtest {

// Reads model files through Bundle3D and compares the resulting records field by field. loaded()
// opens a fixture and returns it in a BundlePtr, whose deleter gives the bundle back to
// destroyBundle; the section loaders for meshes, materials, nodes, skin and clips are called on it
// afterwards. expectCube holds the expected cube in one place, so the text form, the binary form
// and a further version are held to the same values. The closing tests work below the files, on
// BundleReader, the name tables and the vertex helpers.
struct BundleDeleter {
    void operator()(Bundle3D* b) const { Bundle3D::destroyBundle(b); }
};
using BundlePtr = std::unique_ptr<Bundle3D, BundleDeleter>;

std::string fixture(const std::string& name) { return test::fixturePath("3d/" + name); }

// A failed load is reported with the file's name but the bundle is returned all the same, so the
// section checks that follow may fail too.
BundlePtr loaded(const std::string& name) {
    BundlePtr b(Bundle3D::createBundle());
    EXPECT_TRUE(b->load(fixture(name))) << name;
    return b;
}

// Elements 12 to 14 hold the translation in this column-major matrix, so this is a move by (2, 3,
// 4). The fixtures store the same move, and finding it shows that a transform was kept.
const Mat4 kMove = [] {
    Mat4 m;
    m.m[12] = 2;
    m.m[13] = 3;
    m.m[14] = 4;
    return m;
}();

// Compares bytes, without a tolerance, so 0 and -0 count as different. That works here because the
// expected values are small whole numbers, which floats hold exactly.
bool sameMat(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Returns void so that ASSERT can be used inside. A failed ASSERT leaves only this function, and
// the calling test goes on.
void expectCube(Bundle3D& b, const std::string& form) {
    SCOPED_TRACE(form);
    MeshDatas meshes;
    ASSERT_TRUE(b.loadMeshDatas(meshes));
    ASSERT_EQ(meshes.meshDatas.size(), 1u);
    const MeshData& m = *meshes.meshDatas[0];
    ASSERT_EQ(m.attribs.size(), 3u);
    EXPECT_EQ(m.attribCount, 3);
    // Each row is component count, component type, attribute slot and size in bytes. The sizes
    // follow from four-byte components: 12 + 12 + 8 gives the 32 bytes per vertex checked below.
    const int want[3][4] = {{3, 0x1406, 0, 12}, {3, 0x1406, 6, 12}, {2, 0x1406, 2, 8}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.attribs[i].size, want[i][0]);
        EXPECT_EQ(m.attribs[i].type, static_cast<uint32_t>(want[i][1]));
        EXPECT_EQ(m.attribs[i].vertexAttrib, want[i][2]);
        EXPECT_EQ(m.attribs[i].attribSizeBytes, want[i][3]);
    }
    EXPECT_EQ(m.getPerVertexSize(), 32);
    // Eight corners of eight floats each.
    ASSERT_EQ(m.vertex.size(), 64u);
    // A vertex spans eight floats, so entry 8 is the x of the second vertex and entry 56 the x of
    // the eighth.
    EXPECT_EQ(m.vertex[8], -1.0f);
    EXPECT_EQ(m.vertex[56], 1.0f);
    // This is 1 although the list holds 36 entries, so it must not be taken for a number of
    // indices.
    EXPECT_EQ(m.numIndex, 1);
    ASSERT_EQ(m.subMeshIds, std::vector<std::string>{"cube_part"});
    ASSERT_EQ(m.subMeshIndices.size(), 1u);
    EXPECT_EQ(m.subMeshIndices[0].size(), 36u);
    EXPECT_EQ(m.subMeshIndices[0][2], 3);
    ASSERT_EQ(m.subMeshAABB.size(), 1u);
    // The box is that of the untransformed vertices; the node's move is not part of it.
    EXPECT_EQ(m.subMeshAABB[0]._min, Vec3(-1, -1, -1));
    EXPECT_EQ(m.subMeshAABB[0]._max, Vec3(1, 1, 1));

    MaterialDatas materials;
    ASSERT_TRUE(b.loadMaterials(materials));
    ASSERT_EQ(materials.materials.size(), 1u);
    EXPECT_EQ(materials.materials[0].id, "cube_mat");
    ASSERT_EQ(materials.materials[0].textures.size(), 1u);
    const MaterialTextureData& t = materials.materials[0].textures[0];
    // The name comes out with the model's folder in front, ready to be opened.
    EXPECT_EQ(t.filename, fixture("checker.png"));
    EXPECT_EQ(t.type, MaterialTextureData::Usage::Diffuse);
    // The two directions have different values, so a reader that swapped them would be caught.
    EXPECT_EQ(t.wrapS, 0x2901u);
    EXPECT_EQ(t.wrapT, 0x812Fu);

    NodeDatas nodes;
    EXPECT_TRUE(b.loadNodes(nodes));
    ASSERT_EQ(nodes.nodes.size(), 1u);
    EXPECT_TRUE(nodes.skeleton.empty());
    EXPECT_EQ(nodes.nodes[0]->id, "cube");
    EXPECT_TRUE(sameMat(nodes.nodes[0]->transform, kMove));
    ASSERT_EQ(nodes.nodes[0]->modelNodeDatas.size(), 1u);
    EXPECT_EQ(nodes.nodes[0]->modelNodeDatas[0]->subMeshId, "cube_part");
    EXPECT_EQ(nodes.nodes[0]->modelNodeDatas[0]->materialId, "cube_mat");
}

TEST(Bundle3DTest, CubeReadsTheSameFromBothForms) {
    auto binary = loaded("cube.c3b");
    EXPECT_EQ(binary->getVersion(), "0.9");
    expectCube(*binary, "c3b");
    auto text = loaded("cube.c3t");
    expectCube(*text, "c3t");
    // The text form keeps the declared float count; the binary form does not.
    MeshDatas a, b;
    // expectCube has already read this section from the same bundle, so this also shows that a
    // section can be read more than once.
    binary->loadMeshDatas(a);
    text->loadMeshDatas(b);
    EXPECT_EQ(a.meshDatas[0]->vertex, b.meshDatas[0]->vertex);
    EXPECT_EQ(a.meshDatas[0]->subMeshIndices, b.meshDatas[0]->subMeshIndices);
    EXPECT_EQ(a.meshDatas[0]->vertexSizeInFloat, 0);
    EXPECT_EQ(b.meshDatas[0]->vertexSizeInFloat, 64);
}

TEST(Bundle3DTest, LoadPicksTheFormByExtensionAndSkipsTheSamePath) {
    BundlePtr b(Bundle3D::createBundle());
    EXPECT_FALSE(b->load(""));
    EXPECT_FALSE(b->load(fixture("checker.png")));
    // A failed load must not leave its path behind: since a repeated path is skipped, a second try
    // would otherwise pass without any data.
    EXPECT_EQ(b->getPath(), "");
    test::TempDir dir;
    // The extension is in capitals, so its case must not matter when the form is chosen.
    ASSERT_TRUE(dir.write("CUBE.C3T", test::readFile(fixture("cube.c3t"))));
    ASSERT_TRUE(b->load(dir.file("CUBE.C3T")));
    // Gone from the disk: the same path is not read again.
    std::remove(dir.file("CUBE.C3T").c_str());
    EXPECT_TRUE(b->load(dir.file("CUBE.C3T")));
    MeshDatas meshes;
    // The file no longer exists, so the records have to come from what the first load kept in
    // memory.
    EXPECT_TRUE(b->loadMeshDatas(meshes));
    EXPECT_EQ(meshes.meshDatas.size(), 1u);
}

TEST(Bundle3DTest, BinaryVersionsSelectTheirLayouts) {
    {
        auto b = loaded("cube_v0_10.c3b");
        // Versions are compared as text. As numbers, 0.10 would equal 0.1, which has quite another
        // layout, and would sort before 0.9.
        EXPECT_EQ(b->getVersion(), "0.10");
        expectCube(*b, "0.10");
    }
    {
        // 0.4: no stored boxes; the two-level tree keeps its transforms.
        auto b = loaded("cube_v0_4.c3b");
        MeshDatas meshes;
        ASSERT_TRUE(b->loadMeshDatas(meshes));
        // The box is worked out from the vertices instead and comes to the same corner as a stored
        // one.
        EXPECT_EQ(meshes.meshDatas[0]->subMeshAABB[0]._min, Vec3(-1, -1, -1));
        NodeDatas nodes;
        b->loadNodes(nodes);
        ASSERT_EQ(nodes.nodes.size(), 1u);
        // One top-level node: identity for the whole subtree.
        EXPECT_TRUE(sameMat(nodes.nodes[0]->transform, Mat4::IDENTITY));
        ASSERT_EQ(nodes.nodes[0]->children.size(), 1u);
        EXPECT_TRUE(sameMat(nodes.nodes[0]->children[0]->transform, Mat4::IDENTITY));
        Animation3DData anim;
        EXPECT_TRUE(b->loadAnimationData("walk", &anim));
        // Indexing with a bone name that is absent adds an empty list, so a missing bone shows up
        // here as a size of 0.
        EXPECT_EQ(anim.rotationKeys["a"].size(), 2u);
        EXPECT_EQ(anim.scaleKeys["a"].size(), 1u);
        EXPECT_FALSE(b->loadAnimationData("run", &anim));
        // A clip that is not found also empties the record passed in, so the keys of walk do not
        // linger in it.
        EXPECT_TRUE(anim.rotationKeys.empty());
    }
    {
        // 0.6: a skinned node loses its transform, a plain one keeps it;
        // the skeleton flag sorts the top-level nodes.
        auto b = loaded("cube_v0_6.c3b");
        NodeDatas nodes;
        b->loadNodes(nodes);
        ASSERT_EQ(nodes.nodes.size(), 1u);
        ASSERT_EQ(nodes.skeleton.size(), 1u);
        EXPECT_TRUE(sameMat(nodes.nodes[0]->transform, Mat4::IDENTITY));
        EXPECT_TRUE(sameMat(nodes.skeleton[0]->transform, kMove));
        EXPECT_EQ(nodes.nodes[0]->modelNodeDatas[0]->bones, std::vector<std::string>{"b"});
    }
    {
        // 0.1: one mesh, one texture path, nodes built from the skin.
        auto b = loaded("cube_v0_1.c3b");
        MeshDatas meshes;
        ASSERT_TRUE(b->loadMeshDatas(meshes));
        const MeshData& m = *meshes.meshDatas[0];
        // This layout fills the declared float count and leaves attribCount at 0, the reverse of
        // the 0.9 binary form. Code that serves both should go by the vector sizes.
        EXPECT_EQ(m.vertexSizeInFloat, 64);
        EXPECT_EQ(m.attribs[1].vertexAttrib, 6);
        EXPECT_EQ(m.attribCount, 0);
        EXPECT_TRUE(m.subMeshIds.empty());
        MaterialDatas materials;
        ASSERT_TRUE(b->loadMaterials(materials));
        EXPECT_EQ(materials.materials[0].textures[0].filename, fixture("checker.png"));
        NodeDatas nodes;
        b->loadNodes(nodes);
        ASSERT_EQ(nodes.skeleton.size(), 1u);
        EXPECT_EQ(nodes.skeleton[0]->id, "root");
        ASSERT_EQ(nodes.skeleton[0]->children.size(), 2u);
        EXPECT_EQ(nodes.skeleton[0]->children[1]->id, "b");
        ASSERT_EQ(nodes.nodes.size(), 1u);
        // The bones are listed in skin order, which is what the bone indices in the vertices refer
        // to.
        EXPECT_EQ(nodes.nodes[0]->modelNodeDatas[0]->bones, (std::vector<std::string>{"a", "b"}));
        Animation3DData anim;
        EXPECT_TRUE(b->loadAnimationData("", &anim));
        EXPECT_EQ(anim.translationKeys["a"].size(), 1u);
    }
    {
        auto b = loaded("cube_v0_2.c3b");
        MaterialDatas materials;
        ASSERT_TRUE(b->loadMaterials(materials));
        // Unlike the 0.1 file, this one carries two materials, each with its own texture.
        ASSERT_EQ(materials.materials.size(), 2u);
        EXPECT_EQ(materials.materials[1].textures[0].filename, fixture("two.png"));
    }
}

TEST(Bundle3DTest, SkinAndClipsOfTheCurrentVersion) {
    auto b = loaded("skinned.c3b");
    SkinData skin;
    ASSERT_TRUE(b->loadSkinData("", &skin));
    EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"b0", "b1", "b2"}));
    EXPECT_EQ(skin.rootBoneIndex, 0);
    // Children are filed under the parent's index: bone 0 has child 1 and bone 1 has child 2, a
    // chain of three.
    EXPECT_EQ(skin.boneChild[0], std::vector<int>{1});
    EXPECT_EQ(skin.boneChild[1], std::vector<int>{2});
    // Origin matrices share the index of the bone names, so entry 2 belongs to b2.
    EXPECT_TRUE(sameMat(skin.skinBoneOriginMatrices[2], kMove));
    Animation3DData anim;
    ASSERT_TRUE(b->loadAnimationData("walk", &anim));
    EXPECT_EQ(anim.totalTime, 2.0f);
    // Counted before the lookups below, since indexing with an unknown name would itself add an
    // entry.
    EXPECT_EQ(anim.rotationKeys.size(), 3u);
    // Flags 7 then 5: two rotations and translations, one scale.
    EXPECT_EQ(anim.rotationKeys["b1"].size(), 2u);
    EXPECT_EQ(anim.scaleKeys["b1"].size(), 1u);
    ASSERT_EQ(anim.translationKeys["b1"].size(), 2u);
    EXPECT_EQ(anim.translationKeys["b1"][1].time, 1.0f);
    EXPECT_EQ(anim.translationKeys["b1"][1].key, Vec3(1, 0, 0));
    ASSERT_TRUE(b->loadAnimationData("run", &anim));
    // The same record is used again and holds one bone now, not three, so each load starts from an
    // empty record.
    EXPECT_EQ(anim.rotationKeys.size(), 1u);
    // The reference exists but holds another clip.
    EXPECT_FALSE(b->loadAnimationData("jump", &anim));
    // This name has no reference at all, the other way in which a clip can be missing.
    EXPECT_FALSE(b->loadAnimationData("swim", &anim));
}

TEST(Bundle3DTest, SkinBuiltNodesStayInStepAndOwnEachNodeOnce) {
    {
        // Parents named before they are known get an identity origin each.
        auto b = loaded("skin_parents.c3b");
        SkinData skin;
        ASSERT_TRUE(b->loadSkinData("", &skin));
        EXPECT_EQ(skin.nodeBoneNames, (std::vector<std::string>{"x", "p1", "y", "p2"}));
        // Names and matrices are paired by index, so a parent added without its matrix would shift
        // every later pair.
        ASSERT_EQ(skin.nodeBoneOriginMatrices.size(), skin.nodeBoneNames.size());
        // p1 ends up with its real origin, while p2 keeps the identity it was given.
        EXPECT_TRUE(sameMat(skin.nodeBoneOriginMatrices[1], kMove));
        EXPECT_TRUE(sameMat(skin.nodeBoneOriginMatrices[3], Mat4::IDENTITY));
        NodeDatas nodes;
        b->loadNodes(nodes);
        ASSERT_EQ(nodes.skeleton.size(), 1u);
        EXPECT_EQ(nodes.skeleton[0]->id, "a");
    }
    {
        // Links b under a, c under b, b under c, c under a: parents are
        // taken in index order, so a takes b and c; the later claims would
        // give c a second owner and make b its own ancestor: skipped.
        auto b = loaded("skin_cycle.c3b");
        NodeDatas nodes;
        b->loadNodes(nodes);
        ASSERT_EQ(nodes.skeleton.size(), 1u);
        NodeData* a = nodes.skeleton[0];
        // Every node ends up with a single owner, so walking the tree ends and meets each node
        // once.
        ASSERT_EQ(a->children.size(), 2u);
        EXPECT_EQ(a->children[0]->id, "b");
        EXPECT_EQ(a->children[1]->id, "c");
        EXPECT_TRUE(a->children[0]->children.empty());
        EXPECT_TRUE(a->children[1]->children.empty());
    }
}

TEST(Bundle3DTest, BrokenBinaryFilesFail) {
    struct Case {
        const char* file;
        bool loads;
        const char* section;  // which reader must fail
        const char* logged;   // null: a plain failure, not logged
    };
    // Damage to the header or the reference table is found by load itself. Damage inside a section
    // passes load and shows only when that section is read, which is why these rows name the
    // reader to call.
    const Case cases[] = {
        {"broken_5.c3b", false, "", nullptr},
        {"broken_6.c3b", false, "", "reference count"},
        {"broken_empty_ref.c3b", false, "", "bad reference"},
        {"broken_refcount.c3b", false, "", "reference count"},
        {"broken_index.c3b", true, "meshes", "index past the vertices"},
        {"broken_floats.c3b", true, "meshes", "vertex floats past the file"},
        {"broken_indexcount.c3b", true, "meshes", "indices past the file"},
        {"broken_second_mesh.c3b", true, "meshes", "mesh 1: no attributes"},
        {"broken_stride.c3b", true, "meshes", "bad attribute size"},
        {"broken_keyframes.c3b", true, "animation", "key frame count past the file"},
        {"broken_bones.c3b", true, "skin", "bone count past the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh capture for each case, started before the load, keeps one file's messages from
        // satisfying the next.
        test::LogCapture log;
        BundlePtr b(Bundle3D::createBundle());
        ASSERT_EQ(b->load(fixture(c.file)), c.loads);
        if (!c.loads) {
            // The refused file is not remembered as the current path.
            EXPECT_EQ(b->getPath(), "");
        } else if (std::string(c.section) == "meshes") {
            MeshDatas meshes;
            EXPECT_FALSE(b->loadMeshDatas(meshes));
            // In the file whose mesh 1 is broken, mesh 0 has been read by then, and it must be
            // dropped too: meshes come out whole or not at all.
            EXPECT_TRUE(meshes.meshDatas.empty());
        } else if (std::string(c.section) == "animation") {
            Animation3DData anim;
            EXPECT_FALSE(b->loadAnimationData("walk", &anim));
        } else {
            SkinData skin;
            EXPECT_FALSE(b->loadSkinData("", &skin));
        }
        // Without an expected message the log must stay empty, so a new message on that path fails
        // the test.
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged));
        else
            EXPECT_TRUE(log.lines().empty());
    }
}

TEST(Bundle3DTest, DeepNodeTreesFailInsteadOfOverflowing) {
    // The deep tree fails whole. Its text sibling still loads; in the
    // binary form the rest of the section cannot be found and is not read.
    const struct {
        const char* file;
        size_t survivors;
    } cases[] = {{"broken_deep.c3b", 0}, {"broken_deep.c3t", 1}};
    for (const auto& c : cases) {
        const char* file = c.file;
        SCOPED_TRACE(file);
        test::LogCapture log;
        BundlePtr b(Bundle3D::createBundle());
        ASSERT_TRUE(b->load(fixture(file)));
        NodeDatas nodes;
        // The call succeeds even when a tree is refused, so a caller has to look at the node count
        // rather than the result.
        EXPECT_TRUE(b->loadNodes(nodes));
        ASSERT_EQ(nodes.nodes.size(), c.survivors);
        // The binary case leaves an empty list, which must not be indexed.
        if (c.survivors) {
            EXPECT_EQ(nodes.nodes[0]->id, "ok");
        }
        EXPECT_TRUE(log.contains("deeper than"));
    }
}

TEST(Bundle3DTest, ReaderStopsAtTheEnd) {
    // The first four bytes are a little-endian length of 100; the other ten are zero.
    char bytes[14] = {100, 0, 0, 0};
    BundleReader r;
    r.init(bytes, sizeof bytes);
    // A length of 100 with 10 bytes left.
    EXPECT_EQ(r.readString(), "");
    // Only the length has been consumed: the position stays at 4 and does not jump to the end.
    EXPECT_EQ(r.tell(), 4);
    uint32_t v = 0;
    // Origin 2 counts from the end, as in fseek, which puts the position at 12 of 14.
    r.seek(-2, 2);
    // Two of the four bytes are there, yet the result is 1. A count equal to the one asked for
    // does not prove that the last element is complete.
    EXPECT_EQ(r.read(&v, 4, 1), 1u);  // a partial element counts
    EXPECT_TRUE(r.eof());
    EXPECT_EQ(r.read(&v, 4, 1), 0u);
    // Origins are 0, 1 and 2; another value is refused.
    EXPECT_FALSE(r.seek(0, 3));
    r.seek(100, 0);
    // Whether or not a seek beyond the end moves the position, no byte may be read after it.
    EXPECT_EQ(r.read(&v, 1, 1), 0u);
}

TEST(Bundle3DTest, NameTablesAndRecords) {
    // Names are matched with their case, so the lower-case form is unknown.
    EXPECT_EQ(Bundle3D::parseTextureUsage("diffuse"), MaterialTextureData::Usage::Unknown);
    EXPECT_EQ(Bundle3D::parseTextureUsage("REFLECTION"), MaterialTextureData::Usage::Reflection);
    EXPECT_EQ(Bundle3D::parseGLEnumName("CLAMP"), 0x812Fu);
    EXPECT_EQ(Bundle3D::parseGLEnumName("GL_INT"), 0x1404u);
    // A name outside the table gives 0 and not an error.
    EXPECT_EQ(Bundle3D::parseGLEnumName("LINEAR"), 0u);
    EXPECT_EQ(Bundle3D::parseVertexAttribName("VERTEX_ATTRIB_BINORMAL"), 10);
    // Slot 0 is a real attribute, so an unknown name needs -1 to be told apart from it.
    EXPECT_EQ(Bundle3D::parseVertexAttribName("VERTEX_ATTRIB_POS"), -1);
    SkinData skin;
    skin.addSkinBoneNames("a");
    skin.addSkinBoneNames("a");
    skin.addNodeBoneNames("a");
    skin.addNodeBoneNames("n");
    // The second a is ignored, which keeps the indices of later bones unchanged.
    EXPECT_EQ(skin.skinBoneNames.size(), 1u);
    EXPECT_EQ(skin.getBoneNameIndex("a"), 0);
    // Skin bones are numbered first and node bones after them: one skin bone, then a at 1 and n at
    // 2. The name a is in both lists and is found among the skin bones, at 0.
    EXPECT_EQ(skin.getBoneNameIndex("n"), 2);
    EXPECT_EQ(skin.getBoneNameIndex("z"), -1);
    // Stride 32, indices 0 and 2: floats 0-2 and 16-18; an index past the
    // vertices is refused by the readers and skipped here.
    std::vector<float> v(24, 0.0f);
    // 24 floats at a stride of 32 bytes are three vertices. Vertex 2 starts at float 2 * 8 = 16,
    // so these lines set the x of vertex 0 and the x and z of vertex 2.
    v[0] = -1;
    v[16] = 5;
    v[18] = 7;
    AABB box = Bundle3D::calculateAABB(v, 32, {0, 2, 3});
    EXPECT_EQ(box._min, Vec3(-1, 0, 0));
    EXPECT_EQ(box._max, Vec3(5, 0, 7));
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range and 2 the last that
    // passes.
    EXPECT_FALSE(Bundle3D::indicesInRange(v, 32, {0, 3}));
    EXPECT_TRUE(Bundle3D::indicesInRange(v, 32, {2}));
}

}  // namespace bundle3dtest
