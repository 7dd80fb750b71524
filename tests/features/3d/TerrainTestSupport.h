/*
 * Lets terrain tests feed a height map from memory and read back what the terrain sends to GL.
 * RawImage copies raw pixels, OpenTerrain::fromImage hands them to the terrain's own
 * initialisation, and BufferCapture sits in the GL table to record uploads, draws and deletions
 * before passing each call on. The capture must be installed before the binds and uploads a test
 * wants to see, because it tracks bindings from zero. Its callbacks share one static pointer, so
 * one capture may be alive at a time.
 */
#pragma once
// Shared pieces of the terrain tests: fixture paths, a terrain that takes a
// hand-made image, and a GL table on top of the null one that keeps the
// bytes uploaded into each buffer and the indexed draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "3d/Terrain.h"
#include "TestSupport.h"
#include "image/Image.h"
#include "platform/GL.h"

namespace cairn {
namespace terraintest {

inline std::string fixture(const std::string& name) { return test::fixturePath("3d/" + name); }

// Pixels of any format, without a file.
class RawImage : public Image {
public:
    // The sizes and the format are stored as given, so the caller must supply a byte vector that
    // matches them. An empty vector still allocates one byte, because malloc(0) may return null.
    RawImage(int width, int height, PixelFormat format, const std::vector<unsigned char>& bytes) {
        _width = width;
        _height = height;
        _renderFormat = format;
        _dataLen = static_cast<int64_t>(bytes.size());
        _data = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
        if (!bytes.empty()) std::memcpy(_data, bytes.data(), bytes.size());
    }
};

class OpenTerrain : public Terrain {
public:
    using Terrain::initHeightMapImage;
    using Terrain::onDraw;
    // A terrain over `image` (released here) with the given description.
    static OpenTerrain* fromImage(Image* image, Terrain::TerrainData data, CrackFixMode mode, bool* accepted) {
        auto* t = new OpenTerrain();
        t->initWithTerrainData(data, mode);
        *accepted = t->initHeightMapImage(image);
        // The image has to stay alive until initHeightMapImage is done with it, so the release
        // comes after that call. The terrain is returned even when the image was refused.
        image->release();
        t->autorelease();
        return t;
    }
};

// Buffer contents and draws seen through the table while installed.
class BufferCapture {
public:
    BufferCapture() {
        _self = this;
        gl::Table t = gl::g_table;
        // Entries not replaced below keep pointing at the current table, and the replaced ones
        // forward through this copy.
        _inner = t;
        t.BindBuffer = bindBuffer;
        t.BufferData = bufferData;
        t.DrawElements = drawElements;
        t.DeleteBuffers = deleteBuffers;
        _previous = gl::install(t);
    }
    ~BufferCapture() {
        gl::install(_previous);
        _self = nullptr;
    }
    BufferCapture(const BufferCapture&) = delete;
    BufferCapture& operator=(const BufferCapture&) = delete;

    struct Draw {
        GLuint elementBuffer;
        GLuint arrayBuffer;
        GLsizei count;
    };
    std::vector<uint16_t> indices(GLuint buffer) const {
        auto it = _bytes.find(buffer);
        if (it == _bytes.end()) return {};
        std::vector<uint16_t> out(it->second.size() / 2);
        // Halving the byte count drops an odd last byte: 10 or 11 bytes both give 5 indices.
        std::memcpy(out.data(), it->second.data(), out.size() * 2);
        return out;
    }
    size_t uploads(GLuint buffer) const {
        auto it = _uploads.find(buffer);
        return it == _uploads.end() ? 0 : it->second;
    }
    std::vector<Draw> draws;
    std::vector<GLuint> deleted;

private:
    static void GL_APIENTRY bindBuffer(GLenum target, GLuint buffer) {
        (target == GL_ELEMENT_ARRAY_BUFFER ? _self->_element : _self->_array) = buffer;
        _self->_inner.BindBuffer(target, buffer);
    }
    static void GL_APIENTRY bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        const GLuint b = target == GL_ELEMENT_ARRAY_BUFFER ? _self->_element : _self->_array;
        const auto* p = static_cast<const unsigned char*>(data);
        // A new upload replaces the kept bytes, so indices() shows the latest contents while
        // uploads() counts them all.
        _self->_bytes[b].assign(p, p + size);
        ++_self->_uploads[b];
        _self->_inner.BufferData(target, size, data, usage);
    }
    static void GL_APIENTRY drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
        _self->draws.push_back({_self->_element, _self->_array, count});
        _self->_inner.DrawElements(mode, count, type, indices);
    }

    static void GL_APIENTRY deleteBuffers(GLsizei n, const GLuint* buffers) {
        // Kept bytes and counts survive the deletion, so a test can still inspect a deleted
        // buffer.
        _self->deleted.insert(_self->deleted.end(), buffers, buffers + n);
        _self->_inner.DeleteBuffers(n, buffers);
    }

    static inline BufferCapture* _self = nullptr;
    gl::Table _inner;
    gl::Table _previous;
    GLuint _element = 0;
    GLuint _array = 0;
    std::map<GLuint, std::vector<unsigned char>> _bytes;
    std::map<GLuint, size_t> _uploads;
};

}  // namespace terraintest
}  // namespace cairn
