/*
 * Decodes six images into tightly packed RGB or RGBA bytes and uploads them as the faces of one GL
 * cube map. Creation and reload both go through init, which replaces the stored GL name only after
 * the new cube map is complete. Binding goes through the state cache on unit 0, which is set back
 * to 0 afterwards.
 */
#include "renderer/TextureCube.h"

#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "files/FileUtils.h"
#include "image/Image.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

namespace texture_cube {

// One face ready for upload: RGBA8888 when the image has alpha, RGB888
// otherwise; other layouts are repacked into those two.
struct Face {
    Image* image = nullptr;
    // Borrowed from either image or converted, so it is valid only as long as this Face.
    const unsigned char* pixels = nullptr;
    // Set only when the conversion made a new buffer, which is then freed here.
    unsigned char* converted = nullptr;
    GLenum format = GL_RGBA;

    // The faces are locals of init, so an early return there frees whatever was decoded so far.
    ~Face() {
        std::free(converted);
        CC_SAFE_RELEASE(image);
    }
};

// A false return may leave the face partly filled; its destructor cleans up.
bool loadFace(const std::string& path, Face& face) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        log("TextureCube: face %s not found", path.c_str());
        return false;
    }
    face.image = new (std::nothrow) Image();
    if (!face.image || !face.image->initWithImageFile(fullPath)) {
        log("TextureCube: face %s cannot be decoded", fullPath.c_str());
        return false;
    }
    Image* image = face.image;
    const PixelFormat wanted = image->hasAlpha() ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    face.format = wanted == PixelFormat::RGBA8888 ? GL_RGBA : GL_RGB;
    // The size check below assumes one plain level of pixels, which neither block-compressed nor
    // mipmapped data is.
    if (image->isCompressed() || image->getNumberOfMipmaps() > 1) {
        log("TextureCube: face %s is not an uncompressed single-level image", fullPath.c_str());
        return false;
    }
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    const PixelFormat got = Texture2D::convertDataToFormat(image->getData(), image->getDataLen(),
                                                           image->getRenderFormat(), wanted, &out, &outLen);
    // The conversion can hand back the input pointer itself. That memory belongs to the image and
    // must not be freed a second time.
    if (out != image->getData()) face.converted = out;
    // GL is given no buffer length, so a short buffer has to be refused here. A 256 x 256 face
    // needs 196608 bytes as RGB and 262144 as RGBA. The cast comes first so the product is
    // computed in the wider type.
    const ssize_t needed =
        static_cast<ssize_t>(image->getWidth()) * image->getHeight() * (wanted == PixelFormat::RGBA8888 ? 4 : 3);
    if (got != wanted || outLen < needed) {
        log("TextureCube: face %s has a pixel layout a cube face cannot take", fullPath.c_str());
        return false;
    }
    face.pixels = out;
    return true;
}

}  // namespace texture_cube

TextureCube* TextureCube::create(const std::string& positive_x, const std::string& negative_x,
                                 const std::string& positive_y, const std::string& negative_y,
                                 const std::string& positive_z, const std::string& negative_z) {
    auto* cube = new (std::nothrow) TextureCube();
    if (cube && cube->init(positive_x, negative_x, positive_y, negative_y, positive_z, negative_z)) {
        cube->autorelease();
        return cube;
    }
    delete cube;
    return nullptr;
}

// Six empty entries let reloadTexture index 0 to 5 even before init has run.
TextureCube::TextureCube() : _imgPath(6) {}

TextureCube::~TextureCube() = default;

bool TextureCube::init(const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
                       const std::string& negative_y, const std::string& positive_z, const std::string& negative_z) {
    // Stored before decoding, so after a failed init the list names the new files while the GL
    // name is still the old one; a reload then tries the new files.
    _imgPath = {positive_x, negative_x, positive_y, negative_y, positive_z, negative_z};

    // Every face is decoded before GL is touched, so a bad face costs no
    // GL object.
    texture_cube::Face faces[6];
    for (int i = 0; i < 6; ++i)
        if (!texture_cube::loadFace(_imgPath[i], faces[i])) return false;

    GLuint handle = 0;
    glGenTextures(1, &handle);
    glstate::bindTextureN(0, handle, GL_TEXTURE_CUBE_MAP);
    // Rows are packed without padding. An RGB row of 5 pixels is 15 bytes, which GL's default
    // alignment of 4 would step over as 16, skewing the rows that follow.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 6; ++i) {
        const texture_cube::Face& face = faces[i];
        // The GL face constants are consecutive in the same order as the path list, so the index
        // selects both.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, static_cast<GLint>(face.format), face.image->getWidth(),
                     face.image->getHeight(), 0, face.format, GL_UNSIGNED_BYTE, face.pixels);
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, without which
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // A reload replaces the cube map; the old one is not left behind.
    if (_name) glstate::deleteTexture(_name);
    _name = handle;
    glstate::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
    return true;
}

// For the same reason, a minFilter that uses mipmaps does not suit a cube made by init.
void TextureCube::setTexParameters(const TexParams& texParams) {
    glstate::bindTextureN(0, _name, GL_TEXTURE_CUBE_MAP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
    glstate::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
}

// The reload makes a new GL object with init's linear filters and edge clamping, so parameters set
// through setTexParameters have to be set again.
bool TextureCube::reloadTexture() {
    // A copy is needed because init takes references and assigns to _imgPath; passing its own
    // elements would let them change during that assignment.
    const std::vector<std::string> paths = _imgPath;
    return init(paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]);
}

}  // namespace cairn
