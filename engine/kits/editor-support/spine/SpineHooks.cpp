// The skeleton runtime's host hooks: page textures through the texture
// cache, files through the file utilities.
#include <cstdlib>

#include "director/Director.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "spine-runtime/Spine.h"

namespace spine_hooks {

// Maps an atlas filter to its GL constant. SP_ATLAS_MIPMAP and SP_ATLAS_MIPMAP_LINEAR_LINEAR both
// give trilinear filtering, and a value not listed falls back to GL_LINEAR.
GLuint filter(spAtlasFilter f) {
    switch (f) {
        case SP_ATLAS_NEAREST:
            return GL_NEAREST;
        case SP_ATLAS_LINEAR:
            return GL_LINEAR;
        case SP_ATLAS_MIPMAP:
            return GL_LINEAR_MIPMAP_LINEAR;
        case SP_ATLAS_MIPMAP_NEAREST_NEAREST:
            return GL_NEAREST_MIPMAP_NEAREST;
        case SP_ATLAS_MIPMAP_LINEAR_NEAREST:
            return GL_LINEAR_MIPMAP_NEAREST;
        case SP_ATLAS_MIPMAP_NEAREST_LINEAR:
            return GL_NEAREST_MIPMAP_LINEAR;
        case SP_ATLAS_MIPMAP_LINEAR_LINEAR:
            return GL_LINEAR_MIPMAP_LINEAR;
        default:
            return GL_LINEAR;
    }
}

// Anything other than clamp-to-edge becomes GL_REPEAT.
GLuint wrap(spAtlasWrap w) { return w == SP_ATLAS_CLAMPTOEDGE ? GL_CLAMP_TO_EDGE : GL_REPEAT; }

}  // namespace spine_hooks

// On failure the page's rendererObject, width and height are left as they were.
void _spAtlasPage_createTexture(spAtlasPage* self, const char* path) {
    auto* director = cairn::Director::getInstance();
    cairn::TextureCache* cache = director ? director->getTextureCache() : nullptr;
    cairn::Texture2D* texture = cache ? cache->addImage(path) : nullptr;
    if (!texture) return;  // the atlas reader reports the missing page
    // The page holds a raw pointer, so it takes its own reference; _spAtlasPage_disposeTexture
    // gives it back.
    texture->retain();
    cairn::Texture2D::TexParams params = {spine_hooks::filter(self->minFilter), spine_hooks::filter(self->magFilter),
                                          spine_hooks::wrap(self->uWrap), spine_hooks::wrap(self->vWrap)};
    texture->setTexParameters(params);
    self->rendererObject = texture;
    // The size in pixels of the loaded image replaces whatever the page held before.
    self->width = texture->getPixelsWide();
    self->height = texture->getPixelsHigh();
}

void _spAtlasPage_disposeTexture(spAtlasPage* self) {
    if (self->rendererObject) static_cast<cairn::Texture2D*>(self->rendererObject)->release();
    // Cleared so that a second call does not release the texture twice.
    self->rendererObject = nullptr;
}

char* _spUtil_readFile(const char* path, int* length) {
    auto* fu = cairn::FileUtils::getInstance();
    cairn::Data data = fu->getDataFromFile(fu->fullPathForFilename(path));
    // The length is reported as an int, so 2147483647 bytes is the most accepted. On failure
    // *length is not written.
    if (data.isNull() || data.getSize() > 0x7fffffff) return nullptr;
    int64_t size = 0;
    // Detaches the bytes from data, whose destructor would otherwise free them on return; the
    // caller then owns the buffer.
    unsigned char* bytes = data.takeBuffer(&size);
    *length = static_cast<int>(size);
    return reinterpret_cast<char*>(bytes);
}
