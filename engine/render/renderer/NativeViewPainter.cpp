/*
 * Draws rectangles, pictures and text controls as textured quads between begin and end. begin
 * saves the GL state, makes the GL objects on first use and sets up blending; end puts the saved
 * state back, and drawing calls outside the two do nothing. Text is rendered to a bitmap on the
 * CPU, kept in a small cache, and then takes the same path as any picture. Colours are
 * premultiplied by alpha before they reach the shader, as the blend function expects.
 */
#include "renderer/NativeViewPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"
#include "base/MathBase.h"
#include "image/Device.h"
#include "image/FontDefinition.h"
#include "platform/GL.h"
#include "platform/NativeTextInput.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

namespace nativeviewpainter_cpp {

// Positions arrive in clip space, already converted by quad, so the shader needs no matrix.
const char* const kVertex =
    "attribute vec2 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { v_texCoord = a_texCoord; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
// One program serves both uses: a fill samples the white texel and takes its colour from u_color,
// while a picture uses u_color only to fade.
const char* const kFragment =
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform vec4 u_color;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * u_color; }\n";

// Returns 0 on failure, with the shader object already deleted, so the caller has only the
// successful one to clean up.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

constexpr size_t kCachedTexts = 8;

// The caret is one point wide and as tall as a line of the font.
constexpr float kCaretLineFactor = 1.2f;

}  // namespace nativeviewpainter_cpp

NativeViewPainter::~NativeViewPainter() {
    // The context may be current on another surface by now; GL objects of
    // a context that goes away are freed with it.
    forget();
}

// A zero _program makes the next ensureObjects build everything again. The cached text bitmaps
// stay, as they live in ordinary memory and not in the context.
void NativeViewPainter::forget() {
    _program = _texture = _white = 0;
    _uColor = _uTexture = -1;
}

bool NativeViewPainter::ensureObjects() {
    using namespace nativeviewpainter_cpp;
    // _program stands for all the GL objects: it is set only after a successful link, and the
    // textures are made right after it.
    if (_program) return true;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        log("NativeViewPainter: the overlay shaders did not compile; native views are not drawn");
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations take effect at link time, so they are bound before it. quad relies on 0 for
    // positions and 1 for texture coordinates.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    // GL keeps an attached shader until its program is gone, so these calls only give up our own
    // hold on them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glstate::deleteProgram(program);
        log("NativeViewPainter: the overlay program did not link; native views are not drawn");
        return false;
    }
    _program = program;
    _uColor = glGetUniformLocation(program, "u_color");
    _uTexture = glGetUniformLocation(program, "u_texture");
    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    _texture = textures[0];
    _white = textures[1];
    glstate::bindTexture2DN(0, _white);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    for (GLuint t : textures) {
        glstate::bindTexture2DN(0, t);
        // The default minifying filter expects mipmaps, which neither texture has, and sampling
        // would give black. Clamping is what OpenGL ES 2 asks for when sides are not powers of
        // two, as with text bitmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

bool NativeViewPainter::begin(int surfaceWidth, int surfaceHeight) {
    if (_active || surfaceWidth <= 0 || surfaceHeight <= 0) return false;
    // The switches and boxes a frame may rely on are put back. The program,
    // texture and attributes go through the record, which the engine's
    // next draw compares against; the array buffer and the unpack alignment
    // are set by every user before it draws or uploads.
    _saved = glstate::save(glstate::kBlend | glstate::kDepthTest | glstate::kCullFace | glstate::kScissorTest |
                           glstate::kScissorBox | glstate::kViewport);
    // Set before ensureObjects so that the failure path and end go through the same restore.
    _active = true;
    if (!ensureObjects()) {
        restore();
        return false;
    }
    _w = surfaceWidth;
    _h = surfaceHeight;
    _clip = Rect();
    // With no array buffer bound, the pointers that quad passes are read as client memory and not
    // as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glstate::setViewport(0, 0, _w, _h);
    glstate::setDepthTest(false);
    glstate::setCullFace(false);
    glstate::setScissorTest(false);
    // The source factor is one because the colours already carry their alpha; GL_SRC_ALPHA would
    // apply it twice and darken soft edges.
    glstate::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glstate::useProgram(_program);
    glUniform1i(_uTexture, 0);
    // Bits 0 and 1: the position and texture coordinate arrays.
    glstate::enableVertexAttribs(0x3);
    return true;
}

void NativeViewPainter::restore() {
    glstate::restore(_saved);
    _active = false;
}

// Harmless after a begin that returned false, since nothing is active then.
void NativeViewPainter::end() {
    if (_active) restore();
}

void NativeViewPainter::setClip(const Rect& clip) {
    if (!_active) return;
    // Kept as given, in top-left coordinates, so that textPicture can put the caller's clip back.
    _clip = clip;
    if (clip.size.width <= 0 || clip.size.height <= 0) {
        glstate::setScissorTest(false);
        return;
    }
    glstate::setScissorTest(true);
    // GL counts rows from the bottom.
    const int x = saturatingCast<int>(std::floor(clip.origin.x));
    // Edges round outwards, so a partly covered pixel is kept. On a surface 600 high, a clip from
    // y 10.4 with height 20 gives top 10, bottom 31 and h 21, and the GL box starts at 600 - 10 -
    // 21 = 569.
    const int top = saturatingCast<int>(std::floor(clip.origin.y));
    const int w = saturatingCast<int>(std::ceil(clip.origin.x + clip.size.width)) - x;
    const int h = saturatingCast<int>(std::ceil(clip.origin.y + clip.size.height)) - top;
    glstate::setScissorBox(x, _h - top - h, w, h);
}

// Maps surface pixels to clip space and flips y. On an 800x600 surface, x 200 with width 400
// becomes -0.5 to 0.5, and y 0 becomes 1. The corners run top left, top right, bottom left, bottom
// right for the strip, and v is 0 at the top because the first uploaded row is the top one.
void NativeViewPainter::quad(const Rect& r, unsigned texture, const float color[4]) {
    const float x0 = r.origin.x / _w * 2 - 1, x1 = (r.origin.x + r.size.width) / _w * 2 - 1;
    const float y0 = 1 - r.origin.y / _h * 2, y1 = 1 - (r.origin.y + r.size.height) / _h * 2;
    const float pos[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glstate::bindTexture2DN(0, texture);
    glUniform4f(_uColor, color[0], color[1], color[2], color[3]);
    // The arrays are on the stack; that works because glDrawArrays reads client memory before it
    // returns.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, pos);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, uv);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Takes a colour with straight alpha and premultiplies it: red 255 with alpha 51 gives a = 0.2 and
// a red of 0.2.
void NativeViewPainter::fill(const Rect& rect, const Color4B& c) {
    if (!_active || c.a == 0) return;
    const float a = c.a / 255.0f;
    const float color[4] = {c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a};
    quad(rect, _white, color);
}

void NativeViewPainter::image(const uint8_t* rgba, int width, int height, const Rect& rect, float alpha) {
    if (!_active || !rgba || width <= 0 || height <= 0 || alpha <= 0) return;
    glstate::bindTexture2DN(0, _texture);
    // Each call replaces the contents of the one shared texture, so pictures are uploaded again
    // every frame, cached text included.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The pixels are premultiplied, so fading scales all four channels and not alpha alone.
    const float color[4] = {alpha, alpha, alpha, alpha};
    quad(rect, _texture, color);
}

// The returned reference points into _texts and holds only until the next call, which may erase or
// move entries. A hit does not move its entry, so eviction follows the order of insertion. A null
// bitmap is cached like any other and is not rendered again while its entry stays.
const Data& NativeViewPainter::textBitmap(const std::string& key, const char* text, const FontDefinition& def,
                                          int align, int& width, int& height) {
    for (const CachedText& t : _texts) {
        if (t.key != key) continue;
        width = t.width;
        height = t.height;
        return t.bitmap;
    }
    if (_texts.size() >= nativeviewpainter_cpp::kCachedTexts) _texts.erase(_texts.begin());
    CachedText entry;
    entry.key = key;
    bool premultiplied = true;
    entry.bitmap = Device::getTextureDataForText(text, def, align, entry.width, entry.height, premultiplied);
    _texts.push_back(std::move(entry));
    width = _texts.back().width;
    height = _texts.back().height;
    return _texts.back().bitmap;
}

void NativeViewPainter::textPicture(const NativeTextPicture& p, float scale) {
    using nativeviewpainter_cpp::kCaretLineFactor;
    if (!_active) return;
    const Rect box(p.textRect.origin.x * scale, p.textRect.origin.y * scale, p.textRect.size.width * scale,
                   p.textRect.size.height * scale);
    const Rect frame(p.frame.origin.x * scale, p.frame.origin.y * scale, p.frame.size.width * scale,
                     p.frame.size.height * scale);
    // setClip takes an empty rectangle as no clipping, so a control without area has to leave here
    // or its text would show unclipped.
    if (frame.size.width <= 0 || frame.size.height <= 0) return;
    const Rect previous = _clip;
    setClip(frame);

    FontDefinition def;
    def._fontName = p.fontName;
    // Rounded to whole pixels and at least 1: 15 points at scale 1.5 is 22.5 and becomes 23.
    def._fontSize = std::max(1, static_cast<int>(std::lround(p.fontSize * scale)));
    def._fontFillColor = Color3B(p.color.r, p.color.g, p.color.b);
    def._fontAlpha = p.color.a;
    def._enableWrap = p.multiLine;
    // The renderer's alignment code: 1 left, 2 right, 3 centre.
    const int hAlign = p.alignment == 2 ? 2 : (p.alignment == 1 ? 3 : 1);
    if (p.multiLine) def._dimensions = Size(std::max(1.0f, box.size.width), 0);

    int tw = 0, th = 0;
    static const Data kNone;
    // The key holds the text and the look it is rendered with. The zero bytes keep neighbouring
    // parts apart, so that text "ab" with font "c" differs from text "a" with font "bc". A new
    // setting that changes the bitmap has to be added here, or an old picture is shown.
    const std::string key = p.text + '\0' + def._fontName + '\0' + std::to_string(def._fontSize) + '\0' +
                            std::to_string(p.color.r) + ',' + std::to_string(p.color.g) + ',' +
                            std::to_string(p.color.b) + ',' + std::to_string(p.color.a) + '\0' +
                            std::to_string(hAlign) + '\0' + std::to_string(def._dimensions.width);
    const Data& bitmap = p.text.empty() ? kNone : textBitmap(key, p.text.c_str(), def, hAlign, tw, th);
    const float lineHeight = std::ceil(def._fontSize * kCaretLineFactor);
    float x = box.origin.x;
    // A single line is centred vertically: a bitmap 20 high in a box 40 high starts 10 below its
    // top. Without a bitmap the height of a caret line is used, so an empty control still places
    // its caret.
    float y = p.multiLine ? box.origin.y : box.origin.y + (box.size.height - (bitmap.isNull() ? lineHeight : th)) / 2;
    if (!bitmap.isNull()) {
        if (!p.multiLine && p.alignment == 1) x = box.origin.x + (box.size.width - tw) / 2;
        if (!p.multiLine && p.alignment == 2) x = box.origin.x + box.size.width - tw;
        // Whole pixels keep one texel on one pixel; at a fraction, linear filtering would blur the
        // glyphs.
        x = std::floor(x);
        y = std::floor(y);
        image(bitmap.getBytes(), tw, th, Rect(x, y, static_cast<float>(tw), static_cast<float>(th)));
    }
    if (p.caret) {
        // Placeholder or nothing shown: the caret waits at the start.
        const bool atStart = bitmap.isNull() || p.placeholderShown;
        float cx = atStart ? box.origin.x : x + tw;
        // After text the caret stands on the bitmap's last line. With font size 12 a line is
        // ceil(14.4) = 15, so a bitmap 45 high at y 100 puts it at 130.
        float cy = atStart ? y : y + th - lineHeight;
        if (atStart && !p.multiLine && p.alignment == 1) cx = box.origin.x + box.size.width / 2;
        // One point is taken off so that the caret lies within the box and not just past its right
        // edge.
        if (atStart && !p.multiLine && p.alignment == 2) cx = box.origin.x + box.size.width - scale;
        fill(Rect(std::floor(cx), std::floor(cy), std::max(1.0f, scale), lineHeight), p.caretColor);
    }
    setClip(previous);
}

}  // namespace cairn
