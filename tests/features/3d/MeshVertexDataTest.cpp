// Mesh vertex and index data on real GL and the vertex-attribute bindings
// that feed them to programs: layout, sub-mesh ids and boxes, the shared
// binding per sub-mesh and program state, recorded bind and unbind with and
// without vertex-array objects, and sub-meshes that outlive their model.
#include <algorithm>
#include <string>
#include <vector>

#include "3d/MeshVertexData.h"
#include "MeshTestSupport.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

using namespace cairn;
using namespace cairn::meshtest;

namespace meshvertexdatatest {

using MeshVertexDataTest = MeshGLTest;

TEST_F(MeshVertexDataTest, LayoutIdsAndBoxes) {
    auto data = meshData(4, {{0, 1}, {2, 3}});
    data->subMeshIds = {"first"};
    MeshVertexData* mesh = MeshVertexData::create(*data);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->getVertexBuffer(), nullptr);
    EXPECT_EQ(mesh->getVertexBuffer()->getSizePerVertex(), 32);
    EXPECT_EQ(mesh->getVertexBuffer()->getVertexNumber(), 4);
    const int offsets[][2] = {{GLProgram::VERTEX_ATTRIB_POSITION, 0},
                              {GLProgram::VERTEX_ATTRIB_NORMAL, 12},
                              {GLProgram::VERTEX_ATTRIB_TEX_COORD, 24}};
    for (const auto& o : offsets) {
        const VertexStreamAttribute* stream = mesh->getVertexData()->getStreamAttribute(o[0]);
        ASSERT_NE(stream, nullptr) << o[0];
        EXPECT_EQ(stream->_offset, o[1]);
    }
    // Two lists, one id: the second has the empty id and is found by it.
    ASSERT_EQ(mesh->getMeshIndexDataCount(), 2);
    EXPECT_EQ(mesh->getMeshIndexDataById("first"), mesh->getMeshIndexDataByIndex(0));
    EXPECT_EQ(mesh->getMeshIndexDataById(""), mesh->getMeshIndexDataByIndex(1));
    EXPECT_EQ(mesh->getMeshIndexDataById("firs"), nullptr);
    EXPECT_EQ(mesh->getMeshIndexDataByIndex(2), nullptr);
    EXPECT_EQ(mesh->getMeshIndexDataByIndex(1)->getVertexBuffer(), mesh->getVertexBuffer());
    EXPECT_EQ(mesh->getMeshIndexDataByIndex(1)->getIndexBuffer()->getIndexNumber(), 2);
    EXPECT_TRUE(mesh->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_NORMAL));
    EXPECT_FALSE(mesh->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_COLOR));

    // Stored boxes only when there is one per list; else from the vertices
    // each list references (vertex v is at (v, 2v, 0)).
    const AABB stored(Vec3(-5, -5, -5), Vec3(5, 5, 5));
    struct Case {
        size_t boxes;
        Vec3 secondMax;
    } cases[] = {{0, Vec3(3, 6, 0)}, {2, Vec3(5, 5, 5)}, {3, Vec3(3, 6, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        data->subMeshAABB.assign(c.boxes, stored);
        MeshVertexData* boxed = MeshVertexData::create(*data);
        EXPECT_EQ(boxed->getMeshIndexDataByIndex(1)->getAABB()._max, c.secondMax);
    }

    auto none = meshData(0, {});
    none->attribs.clear();
    EXPECT_FALSE(MeshVertexData::create(*none)->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_NORMAL));
}

TEST_F(MeshVertexDataTest, EmptyListsAndGoneModelsDrawNothing) {
    // No vertex buffer for a stride below a float; no index buffer for an
    // empty list (the sub-mesh keeps its place).
    auto data = meshData(3, {{}, {0, 1, 2}});
    MeshVertexData* mesh = MeshVertexData::create(*data);
    EXPECT_EQ(mesh->getMeshIndexDataByIndex(0)->getIndexBuffer(), nullptr);
    EXPECT_NE(mesh->getMeshIndexDataByIndex(1)->getIndexBuffer(), nullptr);
    auto thin = meshData(3, {{0, 1, 2}});
    thin->attribs = {attrib(0, GLProgram::VERTEX_ATTRIB_POSITION)};
    thin->attribs[0].attribSizeBytes = 2;
    EXPECT_EQ(MeshVertexData::create(*thin)->getVertexBuffer(), nullptr);

    // A mesh kept while its model's vertex data goes away.
    Mesh* empty = Mesh::create("empty", mesh->getMeshIndexDataByIndex(0));
    Mesh* kept = nullptr;
    {
        AutoreleasePool inner("model");
        MeshVertexData* model = MeshVertexData::create(*data);
        kept = Mesh::create("kept", model->getMeshIndexDataByIndex(1));
        kept->retain();
    }
    EXPECT_EQ(kept->getMeshIndexData()->getMeshVertexData(), nullptr);
    EXPECT_EQ(kept->getMeshIndexData()->getVertexBuffer(), nullptr);
    EXPECT_EQ(kept->getMeshVertexAttribCount(), 0);
    EXPECT_EQ(kept->getVertexSizeInBytes(), 0);
    GLProgramState* state = programState(GLProgram::SHADER_3D_POSITION);
    ASSERT_NE(state, nullptr);
    Renderer renderer;
    for (Mesh* m : {kept, empty}) {
        SCOPED_TRACE(m->getName());
        m->setMaterial(Material::createWithGLStateProgram(state));
        m->draw(&renderer, 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
        // Nothing was queued: a render draws nothing.
        gl::Recorder rec(true);
        renderer.render();
        EXPECT_EQ(rec.count("glDrawElements"), 0u);
    }
    // And a binding of the orphan binds nothing without a layout.
    VertexAttribBinding* orphan = VertexAttribBinding::create(kept->getMeshIndexData(), state);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getVertexAttribsFlags(), 0u);
    gl::Recorder rec(true);
    orphan->bind();
    orphan->unbind();
    EXPECT_EQ(rec.count("glVertexAttribPointer"), 0u);
    kept->release();
}

TEST_F(MeshVertexDataTest, OneBindingPerSubMeshAndProgramState) {
    auto data = meshData(3, {{0, 1, 2}, {2, 1, 0}});
    MeshVertexData* mesh = MeshVertexData::create(*data);
    MeshIndexData* first = mesh->getMeshIndexDataByIndex(0);
    MeshIndexData* second = mesh->getMeshIndexDataByIndex(1);
    GLProgramState* lit = programState(GLProgram::SHADER_3D_POSITION_NORMAL);
    GLProgramState* other = programState(GLProgram::SHADER_3D_POSITION_NORMAL);
    ASSERT_NE(lit, nullptr);

    VertexAttribBinding* binding = VertexAttribBinding::create(first, lit);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(VertexAttribBinding::create(first, lit), binding);
    EXPECT_NE(VertexAttribBinding::create(second, lit), binding);
    EXPECT_NE(VertexAttribBinding::create(first, other), binding);
    EXPECT_EQ(VertexAttribBinding::create(nullptr, lit), nullptr);
    // Position and normal fed; the texture coordinate has no attribute.
    EXPECT_EQ(binding->getVertexAttribsFlags(),
              (1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_NORMAL));

    // Held elsewhere, it stays the pair's binding after the pool drains.
    binding->retain();
    _pool->clear();
    VertexAttribBinding* again = VertexAttribBinding::create(first, lit);
    EXPECT_EQ(again, binding);
    binding->release();
}

// Both device kinds: the layout recorded through a VAO once, or bound on
// every bind.
class VertexAttribBindingPathTest : public MeshGLTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VertexAttribBindingPathTest, BindAndUnbindThroughPasses) {
    const bool vao = GetParam();
    if (!withVAO(vao)) GTEST_SKIP() << "this device cannot run that path";
    // Position, colour (which the program lacks) and texture coordinate:
    // the colour's 16 bytes still move the texture coordinate to 28.
    auto data = meshData(3, {{0, 1, 2}});
    data->attribs = {attrib(3, GLProgram::VERTEX_ATTRIB_POSITION), attrib(4, GLProgram::VERTEX_ATTRIB_COLOR),
                     attrib(2, GLProgram::VERTEX_ATTRIB_TEX_COORD)};
    data->vertex.assign(27, 0.0f);
    MeshVertexData* mesh = MeshVertexData::create(*data);
    MeshIndexData* sub = mesh->getMeshIndexDataByIndex(0);
    GLProgramState* state = programState(GLProgram::SHADER_3D_POSITION_TEXTURE);
    ASSERT_NE(state, nullptr);
    GLProgram* program = state->getGLProgram();
    const auto location = [&](const char* name) { return std::to_string(program->getAttribLocation(name)); };
    const std::string vbo = std::to_string(mesh->getVertexBuffer()->getVBO());
    const std::string ibo = std::to_string(sub->getIndexBuffer()->getVBO());
    const std::vector<std::string> pointers = {
        "glVertexAttribPointer(" + location("a_position") + ", 3, 5126, 0, 36, 0)",
        "glVertexAttribPointer(" + location("a_texCoord") + ", 2, 5126, 0, 36, 28)"};

    std::vector<std::string> built;
    VertexAttribBinding* binding = nullptr;
    {
        gl::Recorder rec(true);
        binding = VertexAttribBinding::create(sub, state);
        built = rec.texts("glVertexAttribPointer");
    }
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->hasVAO(), vao);
    std::sort(built.begin(), built.end());
    std::vector<std::string> sortedPointers = pointers;
    std::sort(sortedPointers.begin(), sortedPointers.end());
    EXPECT_EQ(built, vao ? sortedPointers : std::vector<std::string>{});

    Material* material = Material::createWithGLStateProgram(state);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    pass->setVertexAttribBinding(binding);
    EXPECT_EQ(pass->getVertexAttributeBinding(), binding);
    EXPECT_EQ(pass->clone()->getVertexAttributeBinding(), binding);

    gl::Recorder rec(true);
    pass->bind(Mat4(), true);
    const std::vector<std::string> bound = rec.allTexts();
    rec.clear();
    pass->unbind();
    const std::vector<std::string> unbound = rec.allTexts();
    ASSERT_FALSE(bound.empty());
    if (vao) {
        // The binding comes first, and is the VAO and nothing else.
        EXPECT_EQ(bound[0].rfind("glBindVertexArrayOES(", 0), 0u) << bound[0];
        EXPECT_NE(bound[0], "glBindVertexArrayOES(0)");
        EXPECT_EQ(rec.count("glVertexAttribPointer"), 0u);
        EXPECT_EQ(unbound.back(), "glBindVertexArrayOES(0)");
    } else {
        EXPECT_EQ(bound[0], "glBindBuffer(34962, " + vbo + ")");
        EXPECT_EQ(bound[1], "glBindBuffer(34963, " + ibo + ")");
        std::vector<std::string> seen;
        for (const std::string& call : bound)
            if (call.rfind("glVertexAttribPointer", 0) == 0) seen.push_back(call);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, sortedPointers);
        const std::vector<std::string> tail(unbound.end() - 2, unbound.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"glBindBuffer(34962, 0)", "glBindBuffer(34963, 0)"}));
    }

    // Without attributes asked for, the pass leaves the layout alone.
    rec.clear();
    pass->bind(Mat4(), false);
    EXPECT_EQ(rec.count("glBindVertexArrayOES") + rec.count("glVertexAttribPointer"), 0u);
    pass->unbind();
}

INSTANTIATE_TEST_SUITE_P(Devices, VertexAttribBindingPathTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "VAO" : "NoVAO"; });

}  // namespace meshvertexdatatest
