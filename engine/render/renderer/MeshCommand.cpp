/*
 * Draws an indexed mesh in one of two ways. In a batch, preBatchDraw binds the buffers and layout
 * once, batchDraw runs for each command, and postBatchDraw undoes the bind; execute does the whole
 * job for a single command. With a material, its passes bind and draw, so the two batch brackets
 * do nothing. Without one, the command's own program state, texture and state block are used, and
 * the layout is kept in a vertex array object where the device supports it.
 */
#include "renderer/MeshCommand.h"

#include <xxhash.h>

#include <cstring>

#include "core/Configuration.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

MeshCommand::MeshCommand() { _type = RenderCommand::Type::MESH; }

MeshCommand::~MeshCommand() { releaseVAO(); }

void MeshCommand::init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalZOrder, mv, flags);
    _globalOrder = globalZOrder;
    _material = material;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
    _is3D = true;
}

void MeshCommand::init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags) {
    // The null material is what later sends batchDraw and execute down the path of texture,
    // program state and state block.
    init(globalZOrder, static_cast<Material*>(nullptr), vertexBuffer, indexBuffer, primitive, indexFormat, indexCount,
         mv, flags);
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateBlock = stateBlock;
}

// Commands with equal inputs get equal ids and so can share a batch. The model-view matrix is not
// part of the key, which is why batchDraw applies it per command.
void MeshCommand::genMaterialID(GLuint texID, void* glProgramState, GLuint vertexBuffer, GLuint indexBuffer,
                                BlendFunc blend) {
    uint32_t key[7];
    static_assert(sizeof(void*) <= 8, "the program state pointer takes two words of the key");
    // Where a pointer is four bytes it fills only key[1]; the zeroing keeps key[2] from feeding
    // stray stack bytes into the hash.
    std::memset(key, 0, sizeof(key));
    key[0] = texID;
    std::memcpy(&key[1], &glProgramState, sizeof(glProgramState));
    key[3] = vertexBuffer;
    key[4] = indexBuffer;
    key[5] = blend.src;
    key[6] = blend.dst;
    _materialID = XXH32(key, sizeof(key), 0);
}

void MeshCommand::buildVAO() {
    GLProgramState* programState = _glProgramState;
    if (_material) {
        Technique* technique = _material->getTechnique();
        Pass* first = technique ? technique->getPassByIndex(0) : nullptr;
        programState = first ? first->getGLProgramState() : nullptr;
    }
    releaseVAO();
    glGenVertexArraysOES(1, &_vao);
    glstate::bindVAO(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    if (programState) {
        const uint32_t flags = programState->getVertexAttribsFlags();
        glstate::enableVertexAttribsOfBoundVAO(flags);
        programState->applyAttributes(false);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // The element buffer binding is part of the vertex array object, so the object is unbound
    // first. Unbinding the index buffer before it would leave the object without indices.
    glstate::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Does nothing without a vertex array object, so the destructor and buildVAO call it freely. When
// there is one, the GL context must be current.
void MeshCommand::releaseVAO() {
    if (_vao) {
        glDeleteVertexArraysOES(1, &_vao);
        _vao = 0;
        glstate::bindVAO(0);
    }
}

void MeshCommand::preBatchDraw() {
    if (_material) return;
    // Built on the first batch and kept for later ones, until releaseVAO.
    if (Configuration::getInstance()->supportsShareableVAO() && _vao == 0) buildVAO();
    if (_vao) {
        glstate::bindVAO(_vao);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    if (_glProgramState) _glProgramState->applyAttributes(true);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
}

void MeshCommand::draw() {
    // The null pointer is an offset of zero into the bound element buffer, so an index buffer must
    // be bound, directly or through the vertex array object.
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    if (Renderer* renderer = RenderHost::get() ? RenderHost::get()->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        // Counts indices, not distinct vertices: a quad of 4 vertices and 6 indices adds 6.
        renderer->addDrawnVertices(static_cast<size_t>(_indexCount));
    }
}

// Needs a material. Each pass is a draw of its own: two passes over 36 indices count as 2 batches
// and 72 vertices.
void MeshCommand::drawPasses() {
    Technique* technique = _material->getTechnique();
    if (!technique) return;
    for (Pass* pass : technique->getPasses()) {
        pass->bind(_mv, true);
        draw();
        pass->unbind();
    }
}

void MeshCommand::batchDraw() {
    if (_material) {
        drawPasses();
        return;
    }
    if (_glProgramState) _glProgramState->applyGLProgram(_mv);
    glstate::bindTexture2D(_textureID);
    if (_stateBlock) _stateBlock->bind();
    draw();
}

void MeshCommand::postBatchDraw() {
    if (_material) return;
    // Takes the same branch as preBatchDraw did, since _vao tells which kind of bind has to be
    // undone.
    if (_vao) {
        glstate::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    RenderState::StateBlock::restore(0);
}

// Binds the buffers directly and not through the vertex array object, so it needs no preBatchDraw
// or postBatchDraw around it.
void MeshCommand::execute() {
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_material) {
        drawPasses();
    } else {
        if (_glProgramState) _glProgramState->apply(_mv);
        glstate::bindTexture2D(_textureID);
        if (_stateBlock) _stateBlock->bind();
        draw();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace cairn
