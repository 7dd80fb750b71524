/*
 * Sets up and takes down the GL state for one draw of a material. bind applies the vertex binding,
 * the program with its uniforms and the render state; the caller draws, then calls unbind. The
 * program state and the vertex binding are reference counted and held by the pass. A pass without
 * a program state of its own borrows that of the material's target.
 */
#include "renderer/Pass.h"

#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/RenderHost.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexAttribBinding.h"

namespace cairn {

// The result is autoreleased, so the caller has to retain it to keep it. Null when allocation or
// init fails.
Pass* Pass::create(Technique* parent) {
    auto* pass = new (std::nothrow) Pass();
    if (pass && pass->init(parent)) {
        pass->autorelease();
        return pass;
    }
    delete pass;
    return nullptr;
}

Pass* Pass::createWithGLProgramState(Technique* parent, GLProgramState* glProgramState) {
    auto* pass = new (std::nothrow) Pass();
    if (pass && pass->initWithGLProgramState(parent, glProgramState)) {
        pass->autorelease();
        return pass;
    }
    delete pass;
    return nullptr;
}

bool Pass::init(Technique* parent) {
    setParent(parent);
    return true;
}

bool Pass::initWithGLProgramState(Technique* parent, GLProgramState* glProgramState) {
    setParent(parent);
    setGLProgramState(glProgramState);
    return true;
}

Pass::~Pass() {
    CC_SAFE_RELEASE_NULL(_glProgramState);
    CC_SAFE_RELEASE_NULL(_vertexAttributeBinding);
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding) {
    if (_vertexAttributeBinding == binding) return;
    // Retained before the old one is released, in case the old one holds the last reference to the
    // new.
    CC_SAFE_RETAIN(binding);
    CC_SAFE_RELEASE(_vertexAttributeBinding);
    _vertexAttributeBinding = binding;
}

void Pass::setGLProgramState(GLProgramState* glProgramState) {
    if (_glProgramState == glProgramState) return;
    CC_SAFE_RETAIN(glProgramState);
    CC_SAFE_RELEASE(_glProgramState);
    _glProgramState = glProgramState;
    // The program is part of getHash, unlike the vertex binding, whose setter leaves the flag
    // alone.
    _hashDirty = true;
}

// Climbs from the parent technique to its material and that material's target. Null if a link or
// the host is missing, and bind then skips the program and uniforms.
GLProgramState* Pass::effectiveProgramState() const {
    if (_glProgramState) return _glProgramState;
    auto* material = _parent ? static_cast<Material*>(_parent->getParent()) : nullptr;
    Ref* target = material ? material->getTarget() : nullptr;
    RenderHost* host = RenderHost::get();
    return target && host ? host->getTargetProgramState(target) : nullptr;
}

void Pass::bind(const Mat4& modelView, bool bindAttributes) {
    // With bindAttributes false the caller has to have set up the vertex arrays itself.
    if (bindAttributes && _vertexAttributeBinding) _vertexAttributeBinding->bind();
    if (GLProgramState* state = effectiveProgramState()) {
        state->applyGLProgram(modelView);
        state->applyUniforms();
    }
    RenderState::bind(this);
}

void Pass::unbind() {
    RenderState::StateBlock::restore(0);
    if (_vertexAttributeBinding) _vertexAttributeBinding->unbind();
}

// Combines program, texture and state block by XOR: program 5, texture 3 and no block give 6. A
// borrowed program state is not looked at, so such a pass hashes to 0. The value is computed anew
// on every call.
uint32_t Pass::getHash() const {
    auto* self = const_cast<Pass*>(this);
    if (!_glProgramState || !_glProgramState->getGLProgram()) {
        self->_hash = 0;
    } else {
        const uint32_t program = _glProgramState->getGLProgram()->getProgram();
        // All bits set marks a missing texture, to tell it from a texture whose name is 0.
        const uint32_t texture = _texture ? _texture->getName() : 0xFFFFFFFFu;
        const uint32_t block = _state ? _state->getHash() : 0;
        self->_hash = program ^ texture ^ block;
    }
    self->_hashDirty = false;
    return _hash;
}

Pass* Pass::clone() const {
    auto* pass = new (std::nothrow) Pass();
    if (!pass) return nullptr;
    RenderState::cloneInto(pass);
    // The program state is copied, so the clone can be given other uniforms, while the vertex
    // binding below is shared and only retained.
    if (_glProgramState) pass->setGLProgramState(_glProgramState->clone());
    pass->setVertexAttribBinding(_vertexAttributeBinding);
    pass->autorelease();
    return pass;
}

}  // namespace cairn
