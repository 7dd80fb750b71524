#pragma once
// Shared pieces of the mesh tests: small mesh records, a real-GL fixture
// with a Director (optionally on a device without vertex-array objects), a
// node that draws one mesh, and uniform read-back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "3d/Bundle3DData.h"
#include "3d/Mesh.h"
#include "3d/MeshVertexData.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "platform/GLRecorder.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "LayerTestSupport.h"

namespace cairn {
namespace meshtest {

// One attribute of a mesh record: component count, engine index, bytes.
inline MeshVertexAttrib attrib(int size, int vertexAttrib) {
    MeshVertexAttrib a;
    a.size = size;
    a.type = GL_FLOAT;
    a.vertexAttrib = vertexAttrib;
    a.attribSizeBytes = size * 4;
    return a;
}

// Position, normal and texture coordinate (stride 32) over `vertices`
// vertices on a line along x; one index list per entry of `lists`.
inline std::unique_ptr<MeshData> meshData(int vertices, const std::vector<std::vector<uint16_t>>& lists) {
    auto data = std::make_unique<MeshData>();
    data->attribs = {attrib(3, GLProgram::VERTEX_ATTRIB_POSITION), attrib(3, GLProgram::VERTEX_ATTRIB_NORMAL),
                     attrib(2, GLProgram::VERTEX_ATTRIB_TEX_COORD)};
    for (int v = 0; v < vertices; ++v) {
        const float x = static_cast<float>(v);
        const float vertex[8] = {x, 2 * x, 0, 0, 0, 1, 0, 0};
        data->vertex.insert(data->vertex.end(), vertex, vertex + 8);
    }
    data->vertexSizeInFloat = static_cast<int>(data->vertex.size());
    data->subMeshIndices = lists;
    return data;
}

// Real GL with a running Director; `withVAO(false)` hides vertex-array
// objects from the engine until the next test.
class MeshGLTest : public layertest::PixelSceneTest {
protected:
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        _pool = std::make_unique<AutoreleasePool>("mesh test");
    }
    void TearDown() override {
        _pool.reset();
        layertest::PixelSceneTest::TearDown();
        Configuration::getInstance()->gatherGPUInfo();
    }

    static const GLubyte* GL_APIENTRY noVAOExtensions(GLenum pname) {
        static const std::string filtered = "GL_OES_mapbuffer";
        if (pname == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>(filtered.c_str());
        return meshTestRealGetString()(pname);
    }
    static decltype(gl::Table::GetString)& meshTestRealGetString() {
        static decltype(gl::Table::GetString) real = nullptr;
        return real;
    }
    // True when the asked-for mode can run here.
    bool withVAO(bool vao) {
        if (vao) return Configuration::getInstance()->supportsShareableVAO();
        glstate::bindVAO(0);
        gl::Table table = gl::g_table;
        meshTestRealGetString() = table.GetString;
        table.GetString = noVAOExtensions;
        gl::Table previous = gl::install(table);
        Configuration::getInstance()->gatherGPUInfo();
        gl::install(previous);
        return !Configuration::getInstance()->supportsShareableVAO();
    }

    GLProgramState* programState(const char* program) {
        GLProgram* p = GLProgramCache::getInstance()->getGLProgram(program);
        return p ? GLProgramState::create(p) : nullptr;
    }

    // The first `n` floats of a uniform after the state was applied.
    static std::vector<float> uniform(GLProgramState* state, const char* name, int n) {
        state->apply(Mat4());
        GLProgram* program = state->getGLProgram();
        std::vector<float> out(16, -99.0f);
        const GLint location = glGetUniformLocation(program->getProgram(), name);
        if (location < 0) return {};
        glGetUniformfv(program->getProgram(), location, out.data());
        out.resize(static_cast<size_t>(n));
        return out;
    }

    std::unique_ptr<AutoreleasePool> _pool;
};

// Draws one mesh each frame with the node's transform and colour.
class MeshNode : public Node {
public:
    static MeshNode* create(Mesh* mesh) {
        auto* node = new MeshNode();
        node->init();
        node->_mesh = mesh;
        mesh->retain();
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        const Color3B& c = getDisplayedColor();
        _mesh->draw(renderer, _globalZOrder, transform, flags, 0xFFFFFFFFu,
                    Vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f), false);
    }

protected:
    ~MeshNode() override { _mesh->release(); }
    Mesh* _mesh = nullptr;
};

}  // namespace meshtest
}  // namespace cairn
