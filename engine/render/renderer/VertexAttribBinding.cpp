/*
 * Matches the layout of a sub-mesh to the attributes of a program by name, and keeps the result
 * ready for drawing. create looks for an existing pair in the shared cache and otherwise runs
 * init, which collects the program's attributes, gives each one present in the layout its pointer,
 * and records the whole setup in a vertex-array object where that is supported. bind then either
 * binds that object or repeats the buffer, enable and pointer steps by hand, and unbind undoes
 * whichever path was taken.
 */
#include "renderer/VertexAttribBinding.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/Log.h"
#include "core/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/MeshLayout.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

// Plain pointers without a reference; the destructor takes its own entry out, so no entry outlives
// its binding.
std::vector<VertexAttribBinding*> VertexAttribBinding::_cache;
// Stays 0 until a query succeeds, so a failed query is tried again by the next init.
GLint VertexAttribBinding::_maxVertexAttribs = 0;

const std::string& VertexAttribBinding::attributeNameFor(int meshAttribIndex) {
    // The position in this table is the mesh attribute index, so entries must keep their order:
    // index 1 gives the colour name, 11 is past the end and gives the empty string.
    static const std::string names[] = {
        GLProgram::ATTRIBUTE_NAME_POSITION,    GLProgram::ATTRIBUTE_NAME_COLOR,
        GLProgram::ATTRIBUTE_NAME_TEX_COORD,   GLProgram::ATTRIBUTE_NAME_TEX_COORD1,
        GLProgram::ATTRIBUTE_NAME_TEX_COORD2,  GLProgram::ATTRIBUTE_NAME_TEX_COORD3,
        GLProgram::ATTRIBUTE_NAME_NORMAL,      GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT,
        GLProgram::ATTRIBUTE_NAME_BLEND_INDEX, GLProgram::ATTRIBUTE_NAME_TANGENT,
        GLProgram::ATTRIBUTE_NAME_BINORMAL,
    };
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    constexpr int count = static_cast<int>(sizeof(names) / sizeof(names[0]));
    return meshAttribIndex >= 0 && meshAttribIndex < count ? names[meshAttribIndex] : none;
}

VertexAttribBinding* VertexAttribBinding::create(MeshLayout* mesh, GLProgramState* glProgramState) {
    if (!mesh || !glProgramState) {
        log("VertexAttribBinding: a binding needs a sub-mesh and a program state");
        return nullptr;
    }
    // A hit is returned as it is, without a further retain; a caller that wants to keep it must
    // retain it.
    for (VertexAttribBinding* binding : _cache)
        if (binding->_mesh == mesh && binding->_glProgramState == glProgramState) return binding;

    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (binding && binding->init(mesh, glProgramState)) {
        binding->autorelease();
        // Cached only after init succeeded, so a lookup cannot meet a half-built binding.
        _cache.push_back(binding);
        return binding;
    }
    delete binding;
    return nullptr;
}

VertexAttribBinding::~VertexAttribBinding() {
    // A binding whose init failed was never cached, hence the check for end.
    auto it = std::find(_cache.begin(), _cache.end(), this);
    if (it != _cache.end()) _cache.erase(it);
    CC_SAFE_RELEASE(_mesh);
    CC_SAFE_RELEASE(_glProgramState);
    _attributes.clear();
    if (_handle) {
        glDeleteVertexArraysOES(1, &_handle);
        _handle = 0;
    }
}

bool VertexAttribBinding::init(MeshLayout* mesh, GLProgramState* glProgramState) {
    // Runs before the retains: on failure both members are still null and the destructor has
    // nothing to release.
    if (_maxVertexAttribs == 0) {
        GLint count = 0;
        gl::getLimit(GL_MAX_VERTEX_ATTRIBS, &count);
        _maxVertexAttribs = count;
        if (_maxVertexAttribs <= 0) {
            _maxVertexAttribs = 0;
            log("VertexAttribBinding: the device reports no vertex attributes");
            return false;
        }
    }
    _mesh = mesh;
    _glProgramState = glProgramState;
    _mesh->retain();
    _glProgramState->retain();

    parseAttributes();
    const std::vector<MeshVertexAttrib>* attribs = _mesh->getLayoutAttribs();
    VertexBuffer* vertexBuffer = attribs ? _mesh->getLayoutVertexBuffer() : nullptr;
    if (attribs) {
        const GLsizei stride = vertexBuffer ? vertexBuffer->getSizePerVertex() : 0;
        // Attributes are packed in layout order, so each offset is the sum of the sizes before it:
        // sizes 12, 12 and 8 give offsets 0, 12 and 24.
        intptr_t offset = 0;
        for (const MeshVertexAttrib& attrib : *attribs) {
            setVertexAttribPointer(attributeNameFor(attrib.vertexAttrib), attrib.size, attrib.type, GL_FALSE, stride,
                                   reinterpret_cast<GLvoid*>(offset));
            // Attributes the program lacks still take their bytes.
            offset += attrib.attribSizeBytes;
        }
    }

    if (Configuration::getInstance()->supportsShareableVAO() && vertexBuffer) {
        glGenVertexArraysOES(1, &_handle);
        // The object must be bound before the index buffer, enables and pointers are set, since it
        // records them.
        glstate::bindVAO(_handle);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->getVBO());
        glstate::enableVertexAttribsOfBoundVAO(_vertexAttribsFlags);
        IndexBuffer* indexBuffer = _mesh->getLayoutIndexBuffer();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->getVBO() : 0);
        applyAttributes();
        // Unbound before the index buffer is set to 0; the other way round the object would record
        // 0 as its index buffer.
        glstate::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    return true;
}

void VertexAttribBinding::parseAttributes() {
    _attributes.clear();
    _vertexAttribsFlags = 0;
    GLProgram* program = _glProgramState->getGLProgram();
    // Without a program the map stays empty, so later pointer calls find no attribute and the
    // flags stay 0.
    if (!program) return;
    for (const auto& entry : program->getVertexAttribs())
        _attributes.emplace(entry.first, VertexAttribValue(program->getVertexAttrib(entry.first)));
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                                 GLsizei stride, GLvoid* pointer) {
    auto it = _attributes.find(name);
    if (it == _attributes.end() || !it->second.getVertexAttrib()) return;
    it->second.setPointer(size, type, normalized, stride, pointer);
    const GLuint index = it->second.getVertexAttrib()->index;
    // A shift by 32 or more is undefined, hence the limit. Index 3 sets the value 8.
    if (index < 32) _vertexAttribsFlags |= 1u << index;
}

void VertexAttribBinding::applyAttributes() {
    // Both callers bind the vertex buffer first, because an attribute pointer refers to the buffer
    // bound when it is set.
    for (auto& entry : _attributes) entry.second.apply();
}

void VertexAttribBinding::bind() {
    if (_handle) {
        glstate::bindVAO(_handle);
        return;
    }
    // The sub-mesh outlived its model: there is no layout to feed.
    VertexBuffer* vertexBuffer = _mesh->getLayoutVertexBuffer();
    if (!vertexBuffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->getVBO());
    IndexBuffer* indexBuffer = _mesh->getLayoutIndexBuffer();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->getVBO() : 0);
    glstate::enableVertexAttribs(_vertexAttribsFlags);
    applyAttributes();
}

void VertexAttribBinding::unbind() {
    // The object carries its own index buffer binding, so leaving it is enough; the manual path
    // clears both targets.
    if (_handle) {
        glstate::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

}  // namespace cairn
