/*
 * Turns two-colour skeleton triangles into few draw calls. addCommand queues pooled commands on
 * the Renderer; when the Renderer runs one, its callback hands it to batch, which copies the
 * transformed vertices and rebased indices into two CPU buffers shared by the run. flush uploads
 * those buffers and draws them with the material of the run's last command. A run ends on a change
 * of material, a full buffer, a force-flush command, or the Renderer's observer reporting some
 * other command or the end of a group. The batch is a singleton whose constructor makes GL calls,
 * so a GL context must be current at the first getInstance.
 */
#include "editor-support/spine/SkeletonTwoColorBatch.h"

#include <cstdlib>
#include <memory>

#include "base/Log.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"

namespace spine {

namespace skeleton_two_color_batch {

// Only the projection matrix is applied, because batch has already put the positions through each
// command's model-view matrix. Multiplying by the model-view here too would transform them twice.
const char* const vertexShader =
    "attribute vec4 a_position; attribute vec4 a_color; attribute vec4 a_color2; attribute vec2 a_texCoords; "
    "\n#ifdef GL_ES\n varying lowp vec4 v_light; varying lowp vec4 v_dark; varying mediump vec2 v_texCoord; "
    "\n#else\n varying vec4 v_light; varying vec4 v_dark; varying vec2 v_texCoord; \n#endif\n void main() { "
    "v_light = a_color; v_dark = a_color2; v_texCoord = a_texCoords; gl_Position = CC_PMatrix * a_position; }";
// The light colour scales the texel and the dark colour scales its inverse: a white texel gives
// the light colour, a black one the dark colour times alpha. With texel alpha 1 and light alpha
// 0.5, a black texel yields half the dark colour. The light term is not multiplied by alpha here.
const char* const fragmentShader =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_light; varying vec4 v_dark; varying vec2 "
    "v_texCoord; void main() { vec4 texColor = texture2D(CC_Texture0, v_texCoord); float alpha = texColor.a * "
    "v_light.a; gl_FragColor.a = alpha; gl_FragColor.rgb = (1.0 - texColor.rgb) * v_dark.rgb * alpha + "
    "texColor.rgb * v_light.rgb; }";

}  // namespace skeleton_two_color_batch

// ---------------------------------------------------------------- command

TwoColorTrianglesCommand::TwoColorTrianglesCommand() {
    _type = cairn::RenderCommand::Type::CUSTOM;
    // The Renderer runs func when it reaches this command in its queue; that gathers the triangles
    // and need not draw them at once.
    func = [this] { draw(); };
}

TwoColorTrianglesCommand::~TwoColorTrianglesCommand() = default;

// Copies the TwoColorTriangles struct, which holds pointers, so the vertex and index arrays must
// stay valid until the Renderer has run the command.
void TwoColorTrianglesCommand::init(float globalOrder, GLuint textureID, cairn::GLProgramState* glProgramState,
                                    cairn::BlendFunc blendType, const TwoColorTriangles& triangles,
                                    const cairn::Mat4& mv, uint32_t flags) {
    cairn::RenderCommand::init(globalOrder, mv, flags);
    _triangles = triangles;
    // Keeps whole triangles only: 8 indices become 6.
    if (_triangles.indexCount % 3 != 0) _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = mv;
    cairn::GLProgram* program = glProgramState ? glProgramState->getGLProgram() : nullptr;
    // Commands are reused from the pool, so one that gets the same material as last time keeps its
    // id and skip flag without computing them again.
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState || _glProgram != program) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        _glProgram = program;
        generateMaterialID();
    }
}

void TwoColorTrianglesCommand::generateMaterialID() {
    // A program state with uniforms of its own cannot share a draw. The id
    // is only a quick first test: sameMaterial compares the fields.
    if (_glProgramState && _glProgramState->getUniformCount() > 0) {
        _materialID = 0;
        setSkipBatching(true);
        return;
    }
    setSkipBatching(false);
    // Multiply-and-xor hash over four 32-bit words; the unsigned products wrap by design.
    // Different materials may collide, so equal ids alone prove nothing.
    uint32_t h = 2166136261u;
    const uint32_t parts[] = {_glProgram ? _glProgram->getProgram() : 0u, _textureID, _blendType.src, _blendType.dst};
    for (uint32_t p : parts) h = (h ^ p) * 16777619u;
    _materialID = h;
}

// A command that skips batching matches nothing, not even itself, so batch flushes both before and
// after it and it is drawn alone. A null argument gives false.
bool TwoColorTrianglesCommand::sameMaterial(const TwoColorTrianglesCommand* o) const {
    return o && !isSkipBatching() && !o->isSkipBatching() && _textureID == o->_textureID &&
           _blendType.src == o->_blendType.src && _blendType.dst == o->_blendType.dst &&
           _glProgramState == o->_glProgramState && _glProgram == o->_glProgram;
}

void TwoColorTrianglesCommand::useMaterial() const {
    cairn::glstate::bindTexture2D(_textureID);
    if (_alphaTextureID != 0) cairn::glstate::bindTexture2DN(1, _alphaTextureID);
    cairn::glstate::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
}

// Called through func while the Renderer works through its queue, so commands reach batch in the
// order they are run.
void TwoColorTrianglesCommand::draw() { SkeletonTwoColorBatch::getInstance()->batch(this); }

// ---------------------------------------------------------------- batch

SkeletonTwoColorBatch* SkeletonTwoColorBatch::getInstance() {
    static SkeletonTwoColorBatch* instance = new SkeletonTwoColorBatch();
    // Repeated on each access, so that a Director created after the batch gets hooked up as well.
    instance->listenToDirector();
    return instance;
}

SkeletonTwoColorBatch::SkeletonTwoColorBatch() {
    using namespace skeleton_two_color_batch;
    reset();
    _twoColorTintShader = cairn::GLProgram::createWithByteArrays(vertexShader, fragmentShader);
    if (_twoColorTintShader) {
        _twoColorTintShaderState = cairn::GLProgramState::getOrCreateWithGLProgram(_twoColorTintShader);
        // The batch keeps this pointer for its whole life; the destructor's release pairs with
        // this retain.
        if (_twoColorTintShaderState) _twoColorTintShaderState->retain();
        GLuint program = _twoColorTintShader->getProgram();
        // A lookup that finds no such attribute returns -1, and flush then leaves that attribute
        // out.
        _positionAttributeLocation = glGetAttribLocation(program, "a_position");
        _colorAttributeLocation = glGetAttribLocation(program, "a_color");
        _color2AttributeLocation = glGetAttribLocation(program, "a_color2");
        _texCoordsAttributeLocation = glGetAttribLocation(program, "a_texCoords");
    } else {
        cairn::log("Spine: the two-colour program did not build");
    }
    glGenBuffers(1, &_vertexBufferHandle);
    // Left untouched: a frame writes each vertex before it uploads it, and
    // the 1.8 MB its pages would cost at once come only as skeletons fill them.
    _vertexBuffer = static_cast<V3F_C4B_C4B_T2F*>(std::malloc(sizeof(V3F_C4B_C4B_T2F) * kMaxVertices));
    // Without this buffer batch returns at once, so two-colour commands draw nothing.
    if (!_vertexBuffer) cairn::log("Spine: no memory for the two-colour batch's vertices");
    glGenBuffers(1, &_indexBufferHandle);
    _indexBuffer = new uint16_t[kMaxIndices];
}

SkeletonTwoColorBatch::~SkeletonTwoColorBatch() {
    if (_twoColorTintShaderState) _twoColorTintShaderState->release();
    // The vertices came from malloc and the indices from new[], so each needs its own way of
    // freeing.
    std::free(_vertexBuffer);
    delete[] _indexBuffer;
}

void SkeletonTwoColorBatch::listenToDirector() {
    // A Director made afresh also has a Renderer with no observer yet.
    if (!listenForFrameEnd([this] { reset(); })) return;
    _renderer = cairn::Director::getInstance()->getRenderer();
    if (_renderer)
        // Whatever is gathered is drawn before any other command and at the
        // end of each queue group, so nothing waits for the frame's reset.
        _renderer->setCommandObserver([this](cairn::RenderCommand* next) {
            // Another two-colour command may continue the run, so the choice to flush is left to
            // batch. A null next or a command of another type draws the run now, which keeps the
            // drawing order right.
            if (next && dynamic_cast<TwoColorTrianglesCommand*>(next)) return;
            flush(_lastCommand);
            _lastCommand = nullptr;
        });
}

// Pool entries are handed out again after this, so _lastCommand must be forgotten along with the
// counters; a kept pointer could describe another skeleton's material.
void SkeletonTwoColorBatch::reset() {
    resetPools();
    _numVerticesBuffer = 0;
    _numIndicesBuffer = 0;
    _lastCommand = nullptr;
    _numBatches = 0;
}

TwoColorTrianglesCommand* SkeletonTwoColorBatch::nextFreeCommand() {
    TwoColorTrianglesCommand* c = SkeletonPools::nextFreeCommand();
    // The flag survives from the command's previous use and init does not touch it, so it is
    // cleared here.
    c->setForceFlush(false);
    return c;
}

// The returned command is already queued, but the caller can still change it, for example with
// setForceFlush, until the Renderer runs it.
TwoColorTrianglesCommand* SkeletonTwoColorBatch::addCommand(cairn::Renderer* renderer, float globalOrder,
                                                            GLuint textureID, cairn::GLProgramState* glProgramState,
                                                            cairn::BlendFunc blendType,
                                                            const TwoColorTriangles& triangles, const cairn::Mat4& mv,
                                                            uint32_t flags) {
    TwoColorTrianglesCommand* command = nextFreeCommand();
    command->init(globalOrder, textureID, glProgramState, blendType, triangles, mv, flags);
    renderer->addCommand(command);
    return command;
}

void SkeletonTwoColorBatch::batch(TwoColorTrianglesCommand* command) {
    if (!_vertexBuffer) return;
    const TwoColorTriangles& t = command->getTriangles();
    // The limits are exclusive: 63999 vertices fit, 64000 do not. Staying below 65536 also keeps
    // each rebased index within 16 bits. A refused command leaves the run gathered so far
    // untouched.
    if (t.vertCount >= kMaxVertices || t.indexCount >= kMaxIndices || t.vertCount < 0 || t.indexCount < 0) {
        cairn::log("Spine: a two-colour command of %d vertices and %d indices does not fit the batch; not drawn",
                   t.vertCount, t.indexCount);
        return;
    }
    // With 60000 vertices gathered and 5000 more coming, the sum of 65000 passes the limit, so the
    // run is drawn first and the new command starts at offset 0.
    if (_numVerticesBuffer + static_cast<uint32_t>(t.vertCount) >= kMaxVertices ||
        _numIndicesBuffer + static_cast<uint32_t>(t.indexCount) >= kMaxIndices)
        flush(_lastCommand);
    // The gathered vertices belong to the previous material, so that command is passed, not the
    // new one. If the capacity check has just flushed, the counters are zero and this call draws
    // nothing.
    if (_lastCommand && !_lastCommand->sameMaterial(command)) flush(_lastCommand);

    const cairn::Mat4& mv = command->getModelView();
    V3F_C4B_C4B_T2F* dst = _vertexBuffer + _numVerticesBuffer;
    for (int i = 0; i < t.vertCount; ++i) {
        dst[i] = t.verts[i];
        cairn::Vec3 p;
        // The fourth argument of 1 makes the matrix's translation count. Transforming on the CPU
        // lets commands with different matrices share one draw call; the source vertices stay
        // unchanged.
        mv.transformVector(t.verts[i].position.x, t.verts[i].position.y, t.verts[i].position.z, 1, &p);
        dst[i].position = p;
    }
    uint16_t* idx = _indexBuffer + _numIndicesBuffer;
    // Indices count from the command's own first vertex and must be shifted to its place in the
    // shared buffer: with 100 vertices already gathered, index 2 becomes 102.
    for (int i = 0; i < t.indexCount; ++i) idx[i] = static_cast<uint16_t>(t.indices[i] + _numVerticesBuffer);
    _numVerticesBuffer += static_cast<uint32_t>(t.vertCount);
    _numIndicesBuffer += static_cast<uint32_t>(t.indexCount);
    if (command->isForceFlush()) {
        // Draws this command together with the earlier ones of its run, then forgets it so that
        // the next command starts a new run.
        flush(command);
        _lastCommand = nullptr;
        return;
    }
    _lastCommand = command;
}

void SkeletonTwoColorBatch::flush(TwoColorTrianglesCommand* materialCommand) {
    // With no material or no indices there is nothing to draw; vertices gathered so far are
    // dropped so they cannot leak into the next run.
    if (!materialCommand || _numIndicesBuffer == 0) {
        _numVerticesBuffer = _numIndicesBuffer = 0;
        return;
    }
    materialCommand->useMaterial();
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBufferHandle);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_C4B_T2F) * _numVerticesBuffer, _vertexBuffer, GL_DYNAMIC_DRAW);
    const GLint locations[] = {_positionAttributeLocation, _colorAttributeLocation, _color2AttributeLocation,
                               _texCoordsAttributeLocation};
    uint32_t enabled = 0;
    // Builds one bit per attribute, so locations 0 to 3 give 15. The range check also keeps the
    // shift defined, since shifting by -1 or by 32 is not.
    for (GLint l : locations)
        if (l >= 0 && l < 32) enabled |= 1u << l;
    cairn::glstate::enableVertexAttribsOfBoundVAO(enabled);
    const GLsizei stride = sizeof(V3F_C4B_C4B_T2F);
    if (locations[0] >= 0)
        glVertexAttribPointer(static_cast<GLuint>(locations[0]), 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_C4B_T2F, position)));
    if (locations[1] >= 0)
        glVertexAttribPointer(static_cast<GLuint>(locations[1]), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_C4B_T2F, color)));
    if (locations[2] >= 0)
        glVertexAttribPointer(static_cast<GLuint>(locations[2]), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_C4B_T2F, color2)));
    if (locations[3] >= 0)
        glVertexAttribPointer(static_cast<GLuint>(locations[3]), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_C4B_T2F, texCoords)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBufferHandle);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint16_t) * _numIndicesBuffer, _indexBuffer, GL_STATIC_DRAW);
    // With an element buffer bound, the last argument is a byte offset, so nullptr means the first
    // index.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_numIndicesBuffer), GL_UNSIGNED_SHORT, nullptr);
    // Unbound so that later code passing client memory pointers does not have them read as offsets
    // into these buffers.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (_renderer) {
        _renderer->addDrawnBatches(1);
        _renderer->addDrawnVertices(_numVerticesBuffer);
    }
    // Cleared only after the upload, the draw and the statistics have read the counts.
    _numVerticesBuffer = _numIndicesBuffer = 0;
    ++_numBatches;
}

}  // namespace spine
