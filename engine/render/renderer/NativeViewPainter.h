#pragma once
// Draws the platform's native views (text controls, the launch picture)
// over the GL surface after the engine's frame, before it is presented, as
// the window system composes views over the GL layer on the phone. It keeps
// a tiny program and texture of its own in the view's context and sets GL
// state through the state record (renderer/ccGLStateCache.h), putting back
// the switches and boxes it changed, so the record stays true.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Data.h"
#include "base/Geometry.h"
#include "base/Types.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

struct FontDefinition;
struct NativeTextPicture;

class NativeViewPainter {
public:
    NativeViewPainter() = default;
    ~NativeViewPainter();
    NativeViewPainter(const NativeViewPainter&) = delete;
    NativeViewPainter& operator=(const NativeViewPainter&) = delete;

    // Rectangles are in surface pixels, origin top left. False when the GL
    // objects could not be made (nothing is drawn then).
    bool begin(int surfaceWidth, int surfaceHeight);
    void end();
    // Later draws are cut to `clip`; an empty one clips nothing.
    void setClip(const Rect& clip);
    void fill(const Rect& rect, const Color4B& color);
    // Premultiplied RGBA8, rows from the top, stretched onto `rect`.
    void image(const uint8_t* rgba, int width, int height, const Rect& rect, float alpha = 1.0f);

    // A text control's picture at `scale` pixels per point.
    void textPicture(const NativeTextPicture& picture, float scale);

    // The GL objects belong to a context that is gone (the view dropped
    // its surface): forget them without deleting.
    void forget();

private:
    bool ensureObjects();
    // The text's bitmap, rendered once while the text and its look stay.
    const Data& textBitmap(const std::string& key, const char* text, const FontDefinition& def, int align, int& width,
                           int& height);
    void quad(const Rect& rect, unsigned texture, const float color[4]);
    void restore();

    unsigned _program = 0;
    unsigned _texture = 0;
    unsigned _white = 0;
    int _uColor = -1;
    int _uTexture = -1;
    int _w = 0, _h = 0;
    Rect _clip;
    bool _active = false;
    struct CachedText {
        std::string key;
        Data bitmap;
        int width = 0, height = 0;
    };
    // Few controls show at once; the oldest entry goes first.
    std::vector<CachedText> _texts;
    // The state put back by `end`.
    glstate::Saved _saved;
};

}  // namespace cairn
