#pragma once
// Stand-in for the platform's font catalogue: finds font files by name
// through fontconfig and measures and rasterises text with FreeType.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cairn {
namespace os {

// The face used when a name is unknown.
constexpr const char* kSystemFontFamily = "DejaVu Sans";

// The font file for a font name as the game writes it ("Helvetica-Bold",
// "Arial", a family name, or a font file's base name); empty when no
// installed font answers to it.
std::string fontFileForName(const std::string& name);
// The file of the system font.
std::string systemFontFile();

// Starts fontconfig's set-up, the system font's lookup and FreeType's on a
// worker thread, for a start-up to overlap with other loading; the calls
// here wait for it where they need what it makes. Main thread only, as is
// the wait (which the process's exit also does). A second start before the
// wait does nothing.
void prepareFontsInBackground();
void waitForFontPreparation();

// One face at one pixel size (1 point = 1 pixel).
class FontFace {
public:
    // Null when the file cannot be opened as a font.
    static std::shared_ptr<FontFace> open(const std::string& file, int pixelSize);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int pixelSize() const { return _pixelSize; }
    float ascender() const;
    float descender() const;  // negative below the baseline
    float lineHeight() const;
    // Advance of one character including the kerning after `previous` (0 for none).
    float advance(char32_t c, char32_t previous) const;

    // Coverage of one glyph, 8 bits per pixel, rows from the top. With a
    // stroke radius above 0 the glyph's outline border of that radius is
    // rendered instead of its filling. Only the part inside `clip` (when
    // given) is rasterised: a stroke of any radius costs what it covers
    // of the clip, not of its own box, which for a radius of thousands of
    // pixels is gigabytes.
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;  // from the pen position
        int top = 0;   // above the baseline
        std::vector<uint8_t> coverage;
    };
    // In pixels from the pen position, x to the right and y up from the
    // baseline; left and bottom inclusive, right and top exclusive.
    struct Clip {
        long left = 0;
        long bottom = 0;
        long right = 0;
        long top = 0;
    };
    bool render(char32_t c, float strokeRadius, Bitmap& out, const Clip* clip = nullptr) const;

    struct Impl;

private:
    FontFace() = default;
    std::unique_ptr<Impl> _impl;
    int _pixelSize = 0;
};

}  // namespace os
}  // namespace cairn

namespace cairn {
namespace os {

// Text in one font with one paragraph alignment, laid out like the
// platform's attributed strings: lines break at "\n" and, within a width
// limit, after spaces (a word wider than the limit breaks between
// characters); trailing spaces do not count towards a line's width.
struct TextRun {
    std::u32string text;
    std::shared_ptr<FontFace> font;
    enum class Align { Left, Right, Center } align = Align::Left;
};

struct TextExtent {
    float width = 0;
    float height = 0;
    // How far the last line's pen went past its width: the advance of the
    // spaces that end it, where text that follows it would start.
    float trailingSpace = 0;
};

// The bounding size of the text laid out within the limits: lines that
// would start below the height limit are dropped (the first line always
// counts).
TextExtent measureText(const TextRun& run, float widthLimit, float heightLimit);

// Premultiplied RGBA8 canvas, rows from the top.
struct Canvas {
    int width = 0;
    int height = 0;
    uint8_t* rgba = nullptr;
};

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// Draws the run into the rectangle (x, y from the top left, width and
// height), wrapping at the rectangle's width, clipped to the rectangle and
// the canvas, blending source-over. With a stroke radius above 0 only the
// glyph outlines of that radius are drawn.
void drawText(const TextRun& run, float x, float y, float width, float height, const Rgba& colour, float strokeRadius,
              Canvas& canvas);

// UTF-8 to code points; false for malformed input.
bool decodeUtf8(const std::string& in, std::u32string& out);

}  // namespace os
}  // namespace cairn
