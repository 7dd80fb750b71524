/*
 * Keeps a map from generic attribute index to a retained vertex buffer and its format, and applies
 * the whole map to GL before a draw. setStream fills the map, and use enables the attributes and
 * points each at its buffer.
 */
#include "renderer/VertexIndexData.h"

#include "renderer/VertexIndexBuffer.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

VertexData* VertexData::create() {
    auto* result = new VertexData();
    result->autorelease();
    return result;
}

VertexData::~VertexData() {
    // Gives back the one reference that setStream took for each entry.
    for (auto& entry : _vertexStreams) entry.second.first->release();
    _vertexStreams.clear();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream) {
    if (!buffer) return false;
    auto found = _vertexStreams.find(stream._semantic);
    // Retained before the old buffer is released: setting the same buffer again could otherwise
    // free it in between.
    buffer->retain();
    if (found != _vertexStreams.end()) {
        found->second.first->release();
        found->second = {buffer, stream};
    } else {
        _vertexStreams.emplace(stream._semantic, std::make_pair(buffer, stream));
    }
    return true;
}

const VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) const {
    auto found = _vertexStreams.find(semantic);
    // Points into the map entry, so a later setStream on this semantic changes what the caller
    // sees.
    return found == _vertexStreams.end() ? nullptr : &found->second.second;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const {
    auto found = _vertexStreams.find(semantic);
    return found == _vertexStreams.end() ? nullptr : found->second.first;
}

void VertexData::use() {
    uint32_t flags = 0;
    // Semantics 0, 1 and 3 give 1 + 2 + 8 = 11.
    for (const auto& entry : _vertexStreams) flags |= 1u << (static_cast<unsigned>(entry.first) % 32u);
    glstate::enableVertexAttribs(flags);

    GLuint lastVBO = 0;
    bool anyBound = false;
    for (const auto& entry : _vertexStreams) {
        VertexBuffer* buffer = entry.second.first;
        const VertexStreamAttribute& attrib = entry.second.second;
        // Neighbouring streams from one buffer share a single bind; anyBound forces the first bind
        // whatever the buffer's name. The last buffer stays bound on return.
        if (!anyBound || buffer->getVBO() != lastVBO) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer->getVBO());
            lastVBO = buffer->getVBO();
            anyBound = true;
        }
        glVertexAttribPointer(static_cast<GLuint>(attrib._semantic), attrib._size, attrib._type,
                              attrib._normalize ? GL_TRUE : GL_FALSE, buffer->getSizePerVertex(),
                              reinterpret_cast<GLvoid*>(static_cast<intptr_t>(attrib._offset)));
    }
}

}  // namespace cairn
