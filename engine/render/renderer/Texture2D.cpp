/*
 * Moves pixels from an image or raw memory into a GL texture and keeps the matching size, format
 * and filter state. initWithImage picks a route by the image's kind; its routes, and initWithData,
 * end in initWithMipmaps, which checks sizes, replaces the GL object and resets the fields that
 * describe it. Converted images first reserve empty storage that way and then fill it through
 * updateWithData. The GL name is the shared state: 0 means there is no GL object, and most later
 * calls do nothing then. Anything an upload resets, such as the premultiplied flag, has to be set
 * after it.
 */
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/Log.h"
#include "core/Configuration.h"
#include "image/Image.h"
#include "renderer/RenderHost.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

namespace texture2d {

// While this is AUTO, the one-argument initWithImage keeps each image's own render format.
PixelFormat g_defaultAlphaPixelFormat = PixelFormat::AUTO;

// Rows are fed to GL with the widest alignment they satisfy.
GLint unpackAlignment(int bytesPerRow) {
    // The alignment divides the row length, so GL expects no padding between rows. A row of 5
    // RGB888 pixels is 15 bytes and gets 1; under GL's default of 4 it would be read as 16. Six
    // pixels make 18 bytes and get 2.
    if (bytesPerRow % 8 == 0) return 8;
    if (bytesPerRow % 4 == 0) return 4;
    if (bytesPerRow % 2 == 0) return 2;
    return 1;
}

// Indexed by the enumeration value minus 2, so the order must follow the enumeration. The 19 names
// serve values 2 to 20, the range getStringForFormat tests; a new name needs that range changed
// too.
const char* const kFormatNames[] = {
    "RGBA8888",
    "RGB888",
    "RGB565",
    "A8",
    "I8",
    "AI88",
    "RGBA4444",
    "RGB5A1",
    "PVRTC4",
    "PVRTC4A",
    "PVRTC2",
    "PVRTC2A",
    "ETC",
    "S3TC_DXT1",
    "S3TC_DXT3",
    "S3TC_DXT5",
    "ATC_RGB",
    "ATC_EXPLICIT_ALPHA",
    "ATC_INTERPOLATED_ALPHA",
};

// The most converted pixel bytes held at once during an upload.
constexpr int64_t kConvertBandBytes = int64_t(1) << 20;

bool platformSupportsCompressed() {
    // True when at least one compressed family is supported. Whether GL takes one particular
    // format shows only in the error check after each level's upload.
    Configuration* conf = Configuration::getInstance();
    return conf->supportsPVRTC() || conf->supportsETC() || conf->supportsS3TC() || conf->supportsATITC();
}

}  // namespace texture2d

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    // Gives back the reference setAlphaTexture took on the companion.
    CC_SAFE_RELEASE(_alphaTexture);
    setGLProgram(nullptr);
    delete _ninePatchInfo;
    if (_name) glstate::deleteTexture(_name);
}

std::string Texture2D::getDescription() const {
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer),
                  "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
                  static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), _maxS, _maxT);
    return buffer;
}

// --- pixel formats ---------------------------------------------------------------

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return pixelFormatInfoMap(); }

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO) return 0;
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    return info ? static_cast<unsigned int>(info->bpp) : 0;
}

unsigned int Texture2D::getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

const char* Texture2D::getStringForFormat() const {
    const int value = static_cast<int>(_pixelFormat);
    if (value < 2 || value > 20) return nullptr;
    return texture2d::kFormatNames[value - 2];
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { texture2d::g_defaultAlphaPixelFormat = format; }

PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return texture2d::g_defaultAlphaPixelFormat; }

// --- creation and upload -----------------------------------------------------------

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, getDefaultAlphaPixelFormat()); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image) return false;
    // Set before any check, so that the log lines below can name the image; it stays set when the
    // upload is refused.
    _filePath = image->getFilePath();

    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    // A limit of 0 means the GPU was never asked; the upload then decides.
    if (maxTextureSize > 0 && (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize)) {
        log("Texture2D: image %s is %d x %d, larger than the %d x %d the GPU allows", _filePath.c_str(),
            image->getWidth(), image->getHeight(), maxTextureSize, maxTextureSize);
        return false;
    }

    const PixelFormat renderFormat = image->getRenderFormat();
    const int width = image->getWidth();
    const int height = image->getHeight();
    bool uploaded = false;

    // Mipmapped and compressed images go up in their own layout and the requested format is
    // ignored; only a plain single-level image can be converted. This test comes first, so a
    // compressed image with mipmaps keeps all its levels.
    if (image->getNumberOfMipmaps() > 1) {
        MipmapInfo levels[kMaxMipmapLevels];
        const int count = image->getNumberOfMipmaps();
        for (int i = 0; i < count; ++i) {
            levels[i].address = image->getMipmaps()[i].address;
            levels[i].len = image->getMipmaps()[i].len;
        }
        uploaded = initWithMipmaps(levels, count, renderFormat, width, height);
    } else if (image->isCompressed()) {
        uploaded = initWithData(image->getData(), image->getDataLen(), renderFormat, width, height,
                                Size(static_cast<float>(width), static_cast<float>(height)));
    } else {
        const PixelFormat requested =
            (format == PixelFormat::NONE || format == PixelFormat::AUTO) ? renderFormat : format;
        // The decoders bound the image in its own layout; a grey image within
        // that bound is four times as large as RGBA. The converted size is
        // checked before anything is allocated for it.
        const uint64_t convertedBytes = static_cast<uint64_t>(width > 0 ? width : 0) *
                                        static_cast<uint64_t>(height > 0 ? height : 0) *
                                        getBitsPerPixelForFormat(requested) / 8;
        // Negative sides counted as 0 in the product, since cast to unsigned they would become
        // huge. Such an image passes here and is turned away by the width and height test below.
        if (requested != renderFormat && convertedBytes > kMaxImageBytes) {
            log("Texture2D: image %s is %d x %d, %llu bytes once converted, more than the %llu a texture may take",
                _filePath.c_str(), width, height, static_cast<unsigned long long>(convertedBytes),
                static_cast<unsigned long long>(kMaxImageBytes));
            return false;
        }
        // GL reads whole rows: pixels that end early would be read past.
        const int64_t sourceRowBytes = static_cast<int64_t>(width) * getBitsPerPixelForFormat(renderFormat) / 8;
        // An RGB888 image of 3 x 2 pixels has rows of 9 bytes and must hold at least 18. With
        // fewer, uploaded stays false.
        if (width <= 0 || height <= 0 || image->getDataLen() < sourceRowBytes * height) {
            log("Texture2D: image %s holds %lld bytes, fewer than its %d x %d pixels need", _filePath.c_str(),
                static_cast<long long>(image->getDataLen()), width, height);
        } else if (requested == renderFormat) {
            uploaded = initWithData(image->getData(), image->getDataLen(), renderFormat, width, height,
                                    Size(static_cast<float>(width), static_cast<float>(height)));
        } else {
            uploaded = uploadConverted(image, requested);
        }
    }

    // Has to follow the upload, because initWithMipmaps sets this flag to false.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    // A texture without pixels is no texture: callers (the cache above all)
    // must not keep it as if it were one.
    return uploaded;
}

// Converted pixels go up a band of rows at a time: a converted copy of the
// whole picture beside the image's own pixels would hold it twice.
bool Texture2D::uploadConverted(Image* image, PixelFormat format) {
    const PixelFormat origin = image->getRenderFormat();
    const int width = image->getWidth();
    const int height = image->getHeight();
    const int64_t sourceRowBytes = static_cast<int64_t>(width) * getBitsPerPixelForFormat(origin) / 8;
    const int64_t targetRowBytes = static_cast<int64_t>(width) * getBitsPerPixelForFormat(format) / 8;
    const Size size(static_cast<float>(width), static_cast<float>(height));
    // The band is sized by the wider of the two layouts, so neither side of a band passes the
    // limit unless a single row does. From RGBA8888 to RGB565 at width 1000, rows are 4000 and
    // 2000 bytes, which gives 1048576 / 4000 = 262 rows; a height of 600 goes up as 262, 262 and
    // 76. The lower bounds of 1 prevent a division by zero and a band of no rows, which would
    // never advance the loop.
    const int64_t widest = std::max<int64_t>(1, std::max(sourceRowBytes, targetRowBytes));
    const int bandRows = static_cast<int>(std::max<int64_t>(1, texture2d::kConvertBandBytes / widest));
    for (int y = 0, rows = 0; y < height; y += rows) {
        rows = std::min(bandRows, height - y);
        unsigned char* band = nullptr;
        ssize_t bandLen = 0;
        const PixelFormat actual = convertDataToFormat(image->getData() + sourceRowBytes * y, sourceRowBytes * rows,
                                                       origin, format, &band, &bandLen);
        // A layout there is no conversion to is uploaded as it is.
        if (actual != format) {
            // The band now points into the image's own pixels, so it is not freed. Falling back to
            // the original layout works only on the first band; later the storage already has the
            // converted layout.
            return y == 0 && initWithData(image->getData(), image->getDataLen(), origin, width, height, size);
        }
        bool ok = bandLen >= targetRowBytes * rows;
        // Null data makes GL reserve storage without filling it. Waiting for the first converted
        // band means no storage is made for a conversion that does not exist. The call also sets
        // the pixel format updateWithData relies on and the unpack alignment for this row length,
        // which the band uploads then use.
        if (ok && y == 0) ok = initWithData(nullptr, 0, format, width, height, size);
        // updateWithData returns true even when GL rejects the pixels, so the GL error has to be
        // asked for separately.
        if (ok) ok = updateWithData(band, 0, y, width, rows) && glGetError() == GL_NO_ERROR;
        // Freed before the result is looked at, so that the failure path does not leak the band.
        std::free(band);
        if (!ok) {
            // Earlier bands may already be in the texture; a partly filled one is not kept.
            releaseGLTexture();
            return false;
        }
    }
    return true;
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                             const Size& /*contentSize*/) {
    // Wraps the pixels as a single level. The cast drops const only to fit MipmapInfo; the upload
    // just reads them. The content size argument is ignored, and the content size becomes the
    // pixel size.
    MipmapInfo level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = static_cast<int>(dataLen);
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh) {
    if (mipmapsNum < 1 || !mipmaps) return false;
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (!info) return false;
    if (info->compressed && !texture2d::platformSupportsCompressed()) return false;
    // Sizes come from file headers; they are checked here, in 64 bits, before
    // any of them becomes a GL argument.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || mipmapsNum > kMaxMipmapLevels) {
        log("Texture2D: cannot upload %d level(s) of %d x %d pixels", mipmapsNum, pixelsWide, pixelsHigh);
        return false;
    }
    const int64_t firstRowBytes = static_cast<int64_t>(pixelsWide) * info->bpp / 8;
    // Keeps the later narrowing of the row length to int free of loss.
    if (firstRowBytes > INT32_MAX) {
        log("Texture2D: rows of %d pixels are too long to upload", pixelsWide);
        return false;
    }
    if (!info->compressed) {
        // GL reads whole levels (rows packed tight, see the alignment below):
        // a level that holds fewer bytes would be read past its end.
        int64_t levelWidth = pixelsWide;
        int64_t levelHeight = pixelsHigh;
        for (int i = 0; i < mipmapsNum; ++i) {
            const int64_t needed = levelWidth * info->bpp / 8 * levelHeight;
            // A null address asks for storage without contents, so its length is not tested.
            // Otherwise each level is measured by itself: 5 x 3 pixels at 32 bits need 60 bytes,
            // the next level is 2 x 1 and needs 8, the one after is 1 x 1 and needs 4.
            if (mipmaps[i].address && mipmaps[i].len < needed) {
                log("Texture2D: level %d holds %d bytes, fewer than its %lld x %lld pixels need", i, mipmaps[i].len,
                    static_cast<long long>(levelWidth), static_cast<long long>(levelHeight));
                return false;
            }
            levelWidth = levelWidth / 2 > 1 ? levelWidth / 2 : 1;
            levelHeight = levelHeight / 2 > 1 ? levelHeight / 2 : 1;
        }
    }

    if (mipmapsNum == 1 && !info->compressed) {
        const int bytesPerRow = static_cast<int>(firstRowBytes);
        glPixelStorei(GL_UNPACK_ALIGNMENT, texture2d::unpackAlignment(bytesPerRow));
    } else {
        // Row length changes from level to level, so no wider alignment fits them all. RGB888 at
        // width 8 has 24-byte rows, which suit 8, but the next level has 12-byte rows, which GL
        // would take as padded to 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }

    // The size and format checks all come before this, so input they refuse leaves an earlier
    // texture in place.
    if (_name) {
        glstate::deleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    glstate::bindTexture2D(_name);

    // A texture with one level must not use a mipmap filter: GL would treat it as incomplete and
    // not sample its pixels. GL's own default is a mipmap filter, so the parameter has to be set
    // in either case.
    if (mipmapsNum == 1)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    else
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // OpenGL ES 2 without extensions requires clamping for textures whose sides are not powers of
    // two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Reading the error also clears it, so that the check after each level does not blame the
    // upload for an earlier one.
    const GLenum parameterError = glGetError();
    if (parameterError != GL_NO_ERROR)
        log("OpenGL error 0x%04X in %s %s %d\n", parameterError, __FILE__, "initWithMipmaps", __LINE__);

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        if (info->compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0, mipmaps[i].len,
                                   mipmaps[i].address);
        else
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info->internalFormat), width, height, 0, info->format,
                         info->type, mipmaps[i].address);
        if (glGetError() != GL_NO_ERROR) return false;
        width = width / 2 > 1 ? width / 2 : 1;
        height = height / 2 > 1 ? height / 2 : 1;
    }

    // Reached only when every level went up, so a failed upload does not record its size or format
    // here.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    // An upload fills the whole texture. A caller whose picture covers only part of it lowers the
    // extent afterwards with setMaxS and setMaxT.
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Raw pixels do not say whether they are premultiplied. initWithImage and setAlphaTexture set
    // the flag after the upload.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
    useDefaultGLProgram();
    return true;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    if (!_name) return false;
    // A texture whose upload never completed has no layout to update with.
    const PixelFormatInfo* info = findPixelFormatInfo(_pixelFormat);
    // Compressed layouts are refused because glTexSubImage2D takes plain pixels only.
    if (!info || info->compressed) return false;
    glstate::bindTexture2D(_name);
    // The data must be in the texture's own format, with rows laid out for the unpack alignment in
    // force. A region outside the texture raises a GL error and changes nothing, while the return
    // value stays true.
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

void Texture2D::generateMipmap() {
    if (!_name) return;
    glstate::bindTexture2D(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    // The current minifying filter is left as it is; the flag makes the next change between smooth
    // and aliased filtering choose a mipmap filter.
    _hasMipmaps = true;
}

void Texture2D::releaseGLTexture() {
    if (_name) glstate::deleteTexture(_name);
    // Zeroed so that the destructor does not delete the same name again. The size and format
    // fields keep their values.
    _name = 0;
}

// --- parameters ---------------------------------------------------------------------

void Texture2D::setTexParameters(const TexParams& texParams) {
    // These values go straight to GL and _antialiasEnabled does not follow them, so the two
    // setters below still compare against their own last setting.
    glstate::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
}

void Texture2D::setAntiAliasTexParameters() {
    if (_antialiasEnabled) return;
    _antialiasEnabled = true;
    // The choice is remembered even without a GL object; initWithMipmaps reads it when it creates
    // one, so filtering can be chosen before the upload.
    if (!_name) return;
    glstate::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::setAliasTexParameters() {
    // Smooth filtering is the initial setting, so the first call on a new texture passes this
    // test.
    if (!_antialiasEnabled) return;
    _antialiasEnabled = false;
    if (!_name) return;
    glstate::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// --- queries --------------------------------------------------------------------------

Size Texture2D::getContentSize() const {
    // Converts pixels to points: 200 x 100 pixels at a scale factor of 2 give 100 x 50. Without a
    // host the factor is 1.
    const float scale = (RenderHost::get() ? RenderHost::get()->getContentScaleFactor() : 1.0f);
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

// --- alpha companion and nine-patch data ------------------------------------------------

void Texture2D::setAlphaTexture(Texture2D* alphaTexture) {
    // Null is ignored, so this call can replace a companion but not remove one.
    if (!alphaTexture) return;
    // An alpha companion is a plain texture. One that has a companion of its
    // own (this one among them) could close a ring of retains that nothing
    // ever releases.
    if (alphaTexture == this || alphaTexture->getAlphaTexture()) {
        cairn::log("Texture2D: an alpha texture with an alpha texture of its own is refused");
        return;
    }
    // Retained before the old one is released, so that setting the same companion again cannot
    // destroy it in between.
    alphaTexture->retain();
    CC_SAFE_RELEASE(_alphaTexture);
    _alphaTexture = alphaTexture;
    // A later upload overwrites this flag, so the companion has to be attached after the pixels.
    _hasPremultipliedAlpha = true;
}

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    // Created with the first inset, and from then on isContain9PatchInfo is true. A null frame
    // sets the inset of the texture as a whole, which also serves frames that have none of their
    // own.
    if (!_ninePatchInfo) _ninePatchInfo = new NinePatchInfo();
    if (!spriteFrame)
        _ninePatchInfo->capInsetSize = capInsets;
    else
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
}

const Rect& Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
    if (!_ninePatchInfo) return Rect::ZERO;
    if (spriteFrame) {
        auto it = _ninePatchInfo->capInsetMap.find(spriteFrame);
        // The reference points into the map, so it must not be used after this frame's entry is
        // removed.
        if (it != _ninePatchInfo->capInsetMap.end()) return it->second;
    }
    return _ninePatchInfo->capInsetSize;
}

void Texture2D::removeSpriteFrameCapInset(SpriteFrame* spriteFrame) {
    if (!_ninePatchInfo) return;
    // The map holds plain pointers and keeps no frame alive. An entry left behind could be matched
    // to a new frame at the same address, so it should go before its frame does. The nine-patch
    // record itself remains, even when its map is empty.
    _ninePatchInfo->capInsetMap.erase(spriteFrame);
}

// --- immediate drawing ----------------------------------------------------------------------

void Texture2D::drawAtPoint(const Vec2& point) {
    // Drawn at the size of the used part: a texture 128 pixels wide with _maxS at 0.5 covers 64
    // units.
    const float width = _maxS * static_cast<float>(_pixelsWide);
    const float height = _maxT * static_cast<float>(_pixelsHigh);
    // The lower corners take _maxT and the upper ones 0, because the first row uploaded lies at t
    // = 0 and is the top of the picture. The pairs must keep the same corner order as the
    // vertices.
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    const GLfloat vertices[] = {point.x, point.y,          point.x + width, point.y,
                                point.x, point.y + height, point.x + width, point.y + height};
    drawQuadImmediate(vertices, coordinates);
}

void Texture2D::drawInRect(const Rect& rect) {
    const float x = rect.origin.x;
    const float y = rect.origin.y;
    const float w = rect.size.width;
    const float h = rect.size.height;
    // Same corner order as in drawAtPoint, but the used part is stretched to the rectangle
    // whatever its pixel size.
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    const GLfloat vertices[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    drawQuadImmediate(vertices, coordinates);
}

namespace glstate {

void bindTexture2D(Texture2D* texture) {
    // Null leaves the current bindings alone. Likewise, a texture without a companion leaves unit
    // 1 as it was, so a program that samples unit 1 must be used only with textures that have one.
    if (!texture) return;
    bindTexture2DN(0, texture->getName());
    const GLuint alphaName = texture->getAlphaTextureName();
    if (alphaName) bindTexture2DN(1, alphaName);
}

}  // namespace glstate

}  // namespace cairn
