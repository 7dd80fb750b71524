/*
 * Keeps an array of textured quads in memory, mirrors it in a vertex buffer and draws ranges of it
 * with one texture. Edits work on the memory copy, and _dirty tells the next draw to upload the
 * used quads first. The index buffer depends on capacity alone, so it is rebuilt on init and on
 * resize but not when quads change. Where vertex array objects are available the attribute setup
 * is recorded once; otherwise it is repeated for each draw. Most editing methods trust their
 * indices, so callers must reserve room with resizeCapacity beforehand.
 */
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "base/Log.h"
#include "core/Configuration.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

namespace texture_atlas {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Two triangles of three 16-bit indices each, 12 bytes per quad.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(unsigned short);

// A capacity whose arrays cannot even be sized is refused before any
// allocation is tried.
bool capacityFits(int64_t capacity) {
    // Negative values must go first, since the cast to unsigned below would turn them into huge
    // ones.
    if (capacity < 0) return false;
    const auto limit = static_cast<uint64_t>(std::numeric_limits<GLsizeiptr>::max()) / kQuadBytes;
    return static_cast<uint64_t>(capacity) <= limit;
}

// Describes the vertex layout relative to base, a byte offset into the buffer bound to
// GL_ARRAY_BUFFER, which must be bound before the call. Colour bytes are normalised, so 255
// reaches the shader as 1.0.
void setAttributePointers(size_t base = 0) {
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(base + offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const GLvoid*>(base + offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(base + offsetof(V3F_C4B_T2F, texCoords)));
}

void countDraw(int64_t indexCount) {
    Renderer* renderer = RenderHost::get() ? RenderHost::get()->getRenderer() : nullptr;
    if (!renderer) return;
    renderer->addDrawnBatches(1);
    // Adds indices, six per quad, not the four stored vertices.
    renderer->addDrawnVertices(static_cast<size_t>(indexCount));
}

}  // namespace texture_atlas

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, int64_t capacity) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    // Reached with a null pointer when allocation failed, which delete accepts, or with an atlas
    // whose init failed.
    delete atlas;
    return nullptr;
}

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    if (_useVAO) {
        if (_VAOname) glDeleteVertexArraysOES(1, &_VAOname);
        // Leaves no deleted vertex array as the current binding in glstate.
        glstate::bindVAO(0);
    }
    CC_SAFE_RELEASE(_texture);
}

std::string TextureAtlas::getDescription() const {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return buffer;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, int64_t capacity) {
    if (!texture_atlas::capacityFits(capacity)) {
        log("TextureAtlas: capacity %lld cannot be allocated", static_cast<long long>(capacity));
        return false;
    }
    _totalQuads = 0;
    _capacity = capacity;
    // Retain comes before release so that passing the texture already held does not destroy it.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;

    const size_t count = static_cast<size_t>(capacity);
    // Zeroed memory makes unused slots degenerate quads that draw nothing. A capacity of 0 still
    // allocates one element, because calloc may return null for an empty request and that would be
    // taken for failure.
    _quads.reset(static_cast<V3F_C4B_T2F_Quad*>(std::calloc(count ? count : 1, texture_atlas::kQuadBytes)));
    _indices.reset(static_cast<unsigned short*>(std::calloc(count ? count * 6 : 1, sizeof(unsigned short))));
    if (!_quads || !_indices) {
        log("TextureAtlas: cannot allocate %lld quads", static_cast<long long>(capacity));
        _quads.reset(nullptr);
        _indices.reset(nullptr);
        _capacity = 0;
        CC_SAFE_RELEASE_NULL(_texture);
        return false;
    }

    setupIndices();
    _useVAO = Configuration::getInstance()->supportsShareableVAO() && gl::hasVertexArrays();
    if (_useVAO)
        setupVBOandVAO();
    else
        setupVBO();
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
}

// The caller may write through the pointer, so the next draw uploads again even if it was only
// read. resizeCapacity replaces the array, so the pointer must not be kept across a resize.
V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    _dirty = true;
    return _quads;
}

void TextureAtlas::setupIndices() {
    for (int64_t i = 0; i < _capacity; ++i) {
        // Wraps at 65536: quad 16383 starts at vertex 65532, and quad 16384 starts at 0 again.
        // drawNumberOfQuads makes up for this by moving the attribute base.
        const auto base = static_cast<unsigned short>(i * 4);
        unsigned short* six = _indices + i * 6;
        // Quad 1 gets 4, 5, 6 and 7, 6, 5: two triangles sharing the edge between its second and
        // third vertices.
        six[0] = base;
        six[1] = static_cast<unsigned short>(base + 1);
        six[2] = static_cast<unsigned short>(base + 2);
        six[3] = static_cast<unsigned short>(base + 3);
        six[4] = static_cast<unsigned short>(base + 2);
        six[5] = static_cast<unsigned short>(base + 1);
    }
}

void TextureAtlas::setupVBOandVAO() {
    glGenVertexArraysOES(1, &_VAOname);
    glstate::bindVAO(_VAOname);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(texture_atlas::kQuadBytes * _capacity), _quads,
                 GL_DYNAMIC_DRAW);
    glstate::enableVertexAttribsOfBoundVAO(0x7);
    // The array buffer must still be bound here, because each attribute pointer captures the
    // current binding into the vertex array.
    texture_atlas::setAttributePointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(texture_atlas::kIndexBytesPerQuad * _capacity),
                 _indices, GL_STATIC_DRAW);

    // The vertex array is unbound first, since the element buffer binding is part of its state and
    // clearing it earlier would detach the indices.
    glstate::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlas::setupVBO() {
    glGenBuffers(2, _buffersVBO);
    mapBuffers();
}

void TextureAtlas::mapBuffers() {
    // With no vertex array bound, the element buffer changes below cannot alter one. The buffer
    // names stay the same, so an existing vertex array keeps working after a resize.
    glstate::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(texture_atlas::kQuadBytes * _capacity), _quads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(texture_atlas::kIndexBytesPerQuad * _capacity),
                 _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, int64_t index) {
    // Sprites keep their slot as a number that scripts can set.
    if (!quad || index < 0 || index >= _capacity) {
        log("TextureAtlas: no quad slot %lld (capacity %lld)", static_cast<long long>(index),
            static_cast<long long>(_capacity));
        return;
    }
    // Writing past the end extends the used range: with 3 quads, updating slot 7 makes the total
    // 8, and slots 3 to 6 are drawn with whatever they hold.
    if (index + 1 > _totalQuads) _totalQuads = index + 1;
    _quads[index] = *quad;
    _dirty = true;
}

// Needs a free slot and an index from 0 to the current total. Inserting at 2 among 5 quads moves
// quads 2 to 4 up by one; memmove is required as the ranges overlap.
void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, int64_t index) {
    ++_totalQuads;
    const int64_t remaining = _totalQuads - 1 - index;
    if (remaining > 0)
        std::memmove(&_quads[index + 1], &_quads[index], texture_atlas::kQuadBytes * static_cast<size_t>(remaining));
    _quads[index] = *quad;
    _dirty = true;
}

// Closes the gap by shifting later quads down, which keeps their drawing order. The index must
// name a used quad.
void TextureAtlas::removeQuadAtIndex(int64_t index) {
    const int64_t remaining = _totalQuads - 1 - index;
    if (remaining > 0)
        std::memmove(&_quads[index], &_quads[index + 1], texture_atlas::kQuadBytes * static_cast<size_t>(remaining));
    --_totalQuads;
    _dirty = true;
}

void TextureAtlas::removeQuadsAtIndex(int64_t index, int64_t amount) {
    // Quads behind the removed block: with 10 quads, removing 3 at index 2 leaves 5 to shift down.
    const int64_t remaining = _totalQuads - (index + amount);
    _totalQuads -= amount;
    if (remaining > 0)
        std::memmove(&_quads[index], &_quads[index + amount],
                     texture_atlas::kQuadBytes * static_cast<size_t>(remaining));
    _dirty = true;
}

void TextureAtlas::removeAllQuads() { _totalQuads = 0; }

bool TextureAtlas::resizeCapacity(int64_t newCapacity) {
    if (newCapacity == _capacity) return true;
    if (!texture_atlas::capacityFits(newCapacity)) {
        log("TextureAtlas: cannot resize to %lld quads", static_cast<long long>(newCapacity));
        return false;
    }

    // Both arrays are replaced only once both new ones exist, so a failed
    // resize leaves the atlas exactly as it was, still drawable.
    const size_t count = static_cast<size_t>(newCapacity);
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(count ? count : 1, texture_atlas::kQuadBytes));
    auto* indices = static_cast<unsigned short*>(std::calloc(count ? count * 6 : 1, sizeof(unsigned short)));
    if (!quads || !indices) {
        std::free(quads);
        std::free(indices);
        log("TextureAtlas: cannot resize to %lld quads", static_cast<long long>(newCapacity));
        return false;
    }

    // Shrinking copies just the quads that still fit, and the total is cut to match below.
    const int64_t kept = _capacity < newCapacity ? _capacity : newCapacity;
    if (_quads && kept > 0) std::memcpy(quads, _quads, texture_atlas::kQuadBytes * static_cast<size_t>(kept));
    // A quad command queued this frame may still point into the old quads.
    _quads.reset(quads);
    _indices.reset(indices);
    if (_totalQuads > newCapacity) _totalQuads = newCapacity;
    _capacity = newCapacity;

    setupIndices();
    mapBuffers();
    _dirty = true;
    return true;
}

// Changes the count alone; the caller must have the capacity and fill the new slots.
void TextureAtlas::increaseTotalQuadsWith(int64_t amount) { _totalQuads += amount; }

// newIndex is where the block starts afterwards. Moving 2 quads from 1 to 4 in A B C D E F gives A
// D E F B C. Both ranges must lie inside the array.
void TextureAtlas::moveQuadsFromIndex(int64_t oldIndex, int64_t amount, int64_t newIndex) {
    if (oldIndex == newIndex || amount <= 0) return;
    const size_t blockBytes = texture_atlas::kQuadBytes * static_cast<size_t>(amount);
    auto* block = static_cast<V3F_C4B_T2F_Quad*>(std::malloc(blockBytes));
    if (!block) {
        log("TextureAtlas: cannot move %lld quads", static_cast<long long>(amount));
        return;
    }
    std::memcpy(block, &_quads[oldIndex], blockBytes);
    // The quads between the two positions slide into the space the block left, towards the end it
    // came from.
    if (newIndex > oldIndex)
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + amount],
                     texture_atlas::kQuadBytes * static_cast<size_t>(newIndex - oldIndex));
    else
        std::memmove(&_quads[newIndex + amount], &_quads[newIndex],
                     texture_atlas::kQuadBytes * static_cast<size_t>(oldIndex - newIndex));
    std::memcpy(&_quads[newIndex], block, blockBytes);
    std::free(block);
    _dirty = true;
}

// Shifts the whole tail from index without changing the total, so newIndex plus the tail's length
// must fit the capacity.
void TextureAtlas::moveQuadsFromIndex(int64_t index, int64_t newIndex) {
    const int64_t count = _totalQuads - index;
    if (count <= 0) return;
    std::memmove(&_quads[newIndex], &_quads[index], texture_atlas::kQuadBytes * static_cast<size_t>(count));
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(int64_t index, int64_t amount) {
    if (amount <= 0) return;
    std::memset(static_cast<void*>(&_quads[index]), 0, texture_atlas::kQuadBytes * static_cast<size_t>(amount));
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

void TextureAtlas::drawNumberOfQuads(int64_t numberOfQuads, int64_t start) {
    if (numberOfQuads <= 0 || start < 0) return;
    glstate::bindTexture2D(_texture);

    // Six indices per quad, and the offset is in bytes: starting at quad 10 means byte 120.
    const auto indexCount = static_cast<GLsizei>(numberOfQuads * 6);
    const auto* indexOffset =
        reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(start) * texture_atlas::kIndexBytesPerQuad);
    const auto usedBytes = static_cast<size_t>(_totalQuads) * texture_atlas::kQuadBytes;
    // 16-bit indices repeat every kQuadsPerChunk quads; a range past the
    // first chunk is drawn chunk by chunk with the attributes pointed at the
    // chunk's first vertex.
    const bool oneChunk = start + numberOfQuads <= kQuadsPerChunk;

    if (_useVAO && gl::g_table.MapBufferOES && gl::g_table.UnmapBufferOES) {
        if (_dirty) {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Orphaning the old storage lets the driver hand out fresh memory
            // instead of waiting for draws that still read the old copy.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(texture_atlas::kQuadBytes * _capacity), nullptr,
                         GL_DYNAMIC_DRAW);
            void* buffer = glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            if (buffer) {
                std::memcpy(buffer, _quads, usedBytes);
                glUnmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                // Mapping can fail; the plain upload then fills the storage that was just
                // orphaned.
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes), _quads);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        // The recorded pointers start at vertex 0, which suits the first chunk only. Other ranges
        // fall through to the loop below with _dirty already cleared.
        if (oneChunk) {
            glstate::bindVAO(_VAOname);
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indexOffset);
            glstate::bindVAO(0);
            texture_atlas::countDraw(indexCount);
            return;
        }
        glstate::bindVAO(0);
    }
    // Must be bound for the upload and also for the attribute pointers set in the loop.
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    if (_dirty) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes), _quads);
        _dirty = false;
    }
    glstate::enableVertexAttribs(7);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    int64_t first = start;
    const int64_t end = start + numberOfQuads;
    while (first < end) {
        const int64_t chunkBase = first / kQuadsPerChunk * kQuadsPerChunk;
        // Stops at the chunk's end. With 16384 quads per chunk, 10 quads from 16380 are drawn as 4
        // with base 0, then 6 with base 16384.
        const int64_t count = std::min(end, chunkBase + kQuadsPerChunk) - first;
        texture_atlas::setAttributePointers(static_cast<size_t>(chunkBase) * texture_atlas::kQuadBytes);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
            reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(first) * texture_atlas::kIndexBytesPerQuad));
        first += count;
    }
    // Unbound so that later code passing client memory pointers, such as
    // Texture2D::drawQuadImmediate, does not have them read as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    texture_atlas::countDraw(indexCount);
}

}  // namespace cairn
