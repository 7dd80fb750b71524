/*
 * Prepares a command that draws indexed triangles and gives it a material ID, a hash of shader
 * state, texture and blend function by which equal materials can be recognised. init stores the
 * geometry and renews the ID when one of those inputs changes; useMaterial later puts them into
 * GL.
 */
#include "renderer/TrianglesCommand.h"

#include <xxhash.h>

#include <cstring>

#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

TrianglesCommand::TrianglesCommand() { _type = RenderCommand::Type::TRIANGLES; }

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);

    _triangles = triangles;
    // An incomplete last triangle is dropped: 8 indices become 6.
    if (_triangles.indexCount % 3 != 0) _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = mv;

    // A reused command with an unchanged material keeps its ID and skips the hash.
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0, glProgramState, blendType, triangles, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

void TrianglesCommand::generateMaterialID() {
    // Zero-filled first so the padding word is always the same.
    struct {
        void* glProgramState;
        GLuint textureId;
        GLenum src;
        GLenum dst;
        uint32_t padding;
    } key;
    // One 8-byte pointer and four 4-byte fields make 24, with no hidden gaps.
    static_assert(sizeof(key) == 24, "the material key is hashed as 24 bytes");
    std::memset(&key, 0, sizeof(key));
    // Hashed by address, so two state objects with equal contents still give different keys.
    key.glProgramState = _glProgramState;
    key.textureId = _textureID;
    key.src = _blendType.src;
    key.dst = _blendType.dst;
    _materialID = XXH32(&key, sizeof(key), 0);
}

void TrianglesCommand::useMaterial() const {
    glstate::bindTexture2D(_textureID);
    // Without an alpha texture, unit 1 keeps whatever was bound there.
    if (_alphaTextureID > 0) glstate::bindTexture2DN(1, _alphaTextureID);
    glstate::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
}

}  // namespace cairn
