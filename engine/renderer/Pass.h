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

class Pass : public RenderState {
public:
    static Pass* create(Technique* parent);
    static Pass* createWithGLProgramState(Technique* parent, GLProgramState* glProgramState);

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    void setGLProgramState(GLProgramState* glProgramState);

    void bind(const Mat4& modelView) { bind(modelView, true); }
    // Program, uniforms, texture and the state blocks of material,
    // technique and pass. The vertex layout is the caller's: `bindAttributes`
    // is kept for callers that pass it, until passes carry a mesh binding.
    void bind(const Mat4& modelView, bool bindAttributes);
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
};

}  // namespace cairn
