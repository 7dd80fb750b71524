#pragma once
// One way of drawing a mesh: a program state with its uniform values and,
// through the base, a state block and a texture. A pass without a program state draws with the program state of
// its material's target node.

#include <cstdint>

#include "base/Mat4.h"
#include "renderer/RenderState.h"

namespace cairn {

class GLProgramState;
class Technique;
class VertexAttribBinding;

class Pass : public RenderState {
public:
    static Pass* create(Technique* parent);
    static Pass* createWithGLProgramState(Technique* parent, GLProgramState* glProgramState);

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    void setGLProgramState(GLProgramState* glProgramState);

    // The mesh layout this pass draws with; one reference held.
    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttributeBinding; }

    void bind(const Mat4& modelView) { bind(modelView, true); }
    // The vertex binding first (when `bindAttributes` and the pass has one),
    // then program, uniforms, texture and the state blocks of material,
    // technique and pass.
    void bind(const Mat4& modelView, bool bindAttributes);
    // Default render state back, then the vertex binding undone.
    void unbind();

    // Program name XOR texture name (all ones without a texture) XOR the
    // state block's hash; 0 without a program.
    uint32_t getHash() const;

    Pass* clone() const;

protected:
    friend class Technique;
    Pass() = default;
    ~Pass() override;
    bool init(Technique* parent);
    bool initWithGLProgramState(Technique* parent, GLProgramState* glProgramState);

    // The pass's own state, else the target node's.
    GLProgramState* effectiveProgramState() const;

    GLProgramState* _glProgramState = nullptr;
    VertexAttribBinding* _vertexAttributeBinding = nullptr;
};

}  // namespace cairn
