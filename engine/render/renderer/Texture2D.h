#pragma once
// One GL ES 2D texture object and what the engine knows about it: pixel
// format, size, content size, texture-coordinate extent, premultiplied alpha,
// mipmaps, filtering, the image it came from, an optional ETC1 alpha
// companion and optional nine-patch cap insets. Main thread only.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Geometry.h"
#include "base/ReadLate.h"
#include "image/PixelFormat.h"
#include "platform/GL.h"

namespace cairn {

class Image;
class GLProgram;
class SpriteFrame;
struct FontDefinition;
enum class TextHAlignment;
enum class TextVAlignment;

// One level handed to an upload.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

struct NinePatchInfo {
    Rect capInsetSize;
    std::unordered_map<SpriteFrame*, Rect> capInsetMap;
};

class Texture2D : public ReadLateRef {
public:
    using PixelFormat = cairn::PixelFormat;
    using PixelFormatInfo = cairn::PixelFormatInfo;
    using PixelFormatInfoMap = cairn::PixelFormatInfoMap;

    struct TexParams {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };

    Texture2D();
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    virtual std::string getDescription() const;

    // --- pixel formats -----------------------------------------------------
    static const PixelFormatInfoMap& getPixelFormatInfoMap();
    // 0 for NONE, AUTO and the named formats without a table entry.
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);
    unsigned int getBitsPerPixelForFormat() const;
    // Null for BGRA8888, AUTO, NONE and values outside the enumeration.
    const char* getStringForFormat() const;
    // The layout images and text are uploaded in when no format is asked
    // for; process-wide. The Director sets it from
    // "cairn.texture.pixel_format_for_png".
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Repacks `data` into `format`. Returns the format of the bytes left in
    // `outData`: when it is the origin format, `outData` is `data` itself;
    // otherwise it is a buffer from malloc that the caller frees. When that
    // buffer cannot be allocated, or would pass the decoded-image bound
    // (kMaxImageBytes, image/Image.h: a grey image within it can be four
    // times as large as RGBA), the input comes back untouched.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertRGBA8888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                               unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertRGB888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                             unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertI8ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                         unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertAI88ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                           unsigned char** outData, ssize_t* outDataLen);

    // --- creation and upload -------------------------------------------------
    bool initWithImage(Image* image);
    // False when the image is unusable or its pixels could not be uploaded.
    bool initWithImage(Image* image, PixelFormat format);
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    bool initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh);
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);
    bool initWithString(const char* text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(0, 0), TextHAlignment hAlignment = TextHAlignment(0),
                        TextVAlignment vAlignment = TextVAlignment(0), bool enableWrap = true, int overflow = 0);
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    // For a text that initWithString renders: how far, in points, its last
    // line ends past the texture's width (the spaces that end it).
    static float getTrailingSpaceOfString(const char* text, const FontDefinition& textDefinition);

    void generateMipmap();
    void releaseGLTexture();

    // --- parameters ----------------------------------------------------------
    void setTexParameters(const TexParams& texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    // --- queries ---------------------------------------------------------------
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    Size getContentSize() const;
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    const std::string& getPath() const { return _filePath; }
    bool isValid() const { return _valid; }

    // The built-in program an upload installs is looked up (and so built) on
    // first ask: most textures only ever draw through sprites' programs.
    GLProgram* getGLProgram() const;
    void setGLProgram(GLProgram* program);

    // --- ETC1 alpha companion ------------------------------------------------
    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    GLuint getAlphaTextureName() const { return _alphaTexture ? _alphaTexture->getName() : 0; }

    // --- nine-patch insets -----------------------------------------------------
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    // Rect::ZERO when the texture has no nine-patch information.
    const Rect& getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;
    void removeSpriteFrameCapInset(SpriteFrame* spriteFrame);

    // --- immediate drawing ------------------------------------------------------
    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

protected:
    // The built-in position-texture program, which every upload installs.
    void useDefaultGLProgram();
    void drawQuadImmediate(const GLfloat* vertices, const GLfloat* coordinates);
    // The image's pixels converted to `format` and uploaded a band of rows
    // at a time; the image holds at least its whole rows.
    bool uploadConverted(Image* image, PixelFormat format);

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    mutable GLProgram* _shaderProgram = nullptr;
    mutable bool _defaultProgramPending = false;
    bool _antialiasEnabled = true;
    NinePatchInfo* _ninePatchInfo = nullptr;
    bool _valid = true;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;
};

namespace glstate {
// Binds the texture on unit 0 and, when it has an ETC1 alpha companion, the
// companion on unit 1.
void bindTexture2D(Texture2D* texture);
}  // namespace glstate

}  // namespace cairn
