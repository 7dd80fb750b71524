#pragma once
// Feeds the vertex layout of one 3D sub-mesh to the attributes of one program
// state: through a vertex-array object where the device has them, else by
// binding buffers and pointers on every bind. Bindings are shared: asking
// twice for the same sub-mesh and program state gives the same object, for
// as long as someone holds it (the cache itself holds no reference).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ReadLate.h"
#include "platform/GL.h"
#include "renderer/GLProgramState.h"

namespace cairn {

class MeshLayout;

class VertexAttribBinding : public ReadLateRef {
public:
    // The cached binding of this pair, else a new one (autoreleased and
    // cached); null when either is null or the device reports no attributes.
    static VertexAttribBinding* create(MeshLayout* mesh, GLProgramState* glProgramState);

    void bind();
    void unbind();

    // Bit n set: generic attribute n is fed.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    bool hasVAO() const { return _handle != 0; }

    // The program attribute a mesh attribute index feeds ("a_normal" for 6);
    // empty for an index outside the table.
    static const std::string& attributeNameFor(int meshAttribIndex);

protected:
    VertexAttribBinding() = default;
    ~VertexAttribBinding() override;
    bool init(MeshLayout* mesh, GLProgramState* glProgramState);
    void parseAttributes();
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                GLvoid* pointer);
    void applyAttributes();

    GLuint _handle = 0;
    MeshLayout* _mesh = nullptr;
    GLProgramState* _glProgramState = nullptr;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;

    static std::vector<VertexAttribBinding*> _cache;
    static GLint _maxVertexAttribs;
};

}  // namespace cairn
