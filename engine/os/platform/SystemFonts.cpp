/*
 * Finds font files by name through fontconfig, opens them as FreeType faces, and measures and
 * draws text with them. fontFileForName turns a name into a path, FontFace::open turns the path
 * into a face of one pixel size, and measureText and drawText share one line-breaking routine, so
 * both wrap alike. A process-wide record holds the FreeType library, the fontconfig state and the
 * names already looked up; a worker thread can fill it ahead of first use. Its mutex is not
 * recursive, so code that holds it must not call a function that takes it.
 */
#include "platform/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/MathBase.h"
#include "platform/OutlineCoverage.h"

namespace cairn {
namespace os {

namespace {

// The mutex covers the setting up of both libraries and every use of `fileByName`. Once `ft` is
// set nothing here clears it, and a face exists only after that, so render() can read the pointer
// without the lock.
struct SystemFontsLibrary {
    std::mutex mutex;
    FT_Library ft = nullptr;
    bool fcReady = false;
    std::map<std::string, std::string> fileByName;
};

SystemFontsLibrary& systemFontsLibrary() {
    static SystemFontsLibrary lib;
    return lib;
}

std::string systemFontsLower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes of UTF-8 names would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The phone's font names the game uses, mapped to the installed faces that
// stand in for them (family, fontconfig style).
struct SystemFontsAlias {
    const char* name;
    const char* family;
    const char* style;
};
// Names are compared after lower-casing the request, so a key with a capital letter would never
// match. The first equal key wins.
const SystemFontsAlias kSystemFontsAliases[] = {
    {"helvetica", "Liberation Sans", "Regular"},
    {"helvetica-bold", "Liberation Sans", "Bold"},
    {"helvetica-oblique", "Liberation Sans", "Italic"},
    {"helvetica-boldoblique", "Liberation Sans", "Bold Italic"},
    {"helveticaneue", "Liberation Sans", "Regular"},
    {"helveticaneue-bold", "Liberation Sans", "Bold"},
    {"arial", "Liberation Sans", "Regular"},
    {"arialmt", "Liberation Sans", "Regular"},
    {"arial-boldmt", "Liberation Sans", "Bold"},
    {"arial-italicmt", "Liberation Sans", "Italic"},
    {"timesnewromanpsmt", "Liberation Serif", "Regular"},
    {"times new roman", "Liberation Serif", "Regular"},
    {"timesnewromanps-boldmt", "Liberation Serif", "Bold"},
    {"times", "Liberation Serif", "Regular"},
    {"courier", "Liberation Mono", "Regular"},
    {"couriernewpsmt", "Liberation Mono", "Regular"},
    {"courier new", "Liberation Mono", "Regular"},
    {"marker felt", "DejaVu Sans", "Book"},
    {"markerfelt-wide", "DejaVu Sans", "Bold"},
    {"pingfangsc-regular", "DejaVu Sans", "Book"},
    {"pingfangsc-medium", "DejaVu Sans", "Bold"},
    {"stheitisc-medium", "DejaVu Sans", "Bold"},
    {"stheitisc-light", "DejaVu Sans", "Book"},
};

// Asks fontconfig for a family (and style); answers only when the match
// really is that family, since fontconfig otherwise substitutes silently.
std::string systemFontsMatch(const std::string& family, const char* style) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (style) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    // FcFontMatch expects both substitutions to have been applied to the pattern; they add the
    // configured rules and fill in what the request left open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* matchedFamily = nullptr;
        FcChar8* path = nullptr;
        bool sameFamily = false;
        // A face can list several family names, for instance one per language, so each is
        // compared. Only the family is checked: if the style is not installed, the closest face of
        // that family is still accepted.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matchedFamily) == FcResultMatch; ++i) {
            if (systemFontsLower(reinterpret_cast<const char*>(matchedFamily)) == systemFontsLower(family)) {
                sameFamily = true;
                break;
            }
        }
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            // The path belongs to `match`, so it is copied before the pattern is destroyed.
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The caller holds the library's lock and has initialised fontconfig. An empty answer means that
// no installed font fits.
std::string systemFontsLookup(const std::string& name) {
    const std::string lower = systemFontsLower(name);
    for (const auto& alias : kSystemFontsAliases) {
        // An alias settles the matter even when its family is not installed: the empty answer is
        // returned and the name is not tried as a family. "Helvetica-Bold" becomes
        // "helvetica-bold" and asks for Liberation Sans, Bold.
        if (lower == alias.name) return systemFontsMatch(alias.family, alias.style);
    }
    // "Family-Style" names: try the whole name as a family, then the part
    // before the dash with the rest as style.
    std::string file = systemFontsMatch(name, nullptr);
    if (!file.empty()) return file;
    const size_t dash = name.find('-');
    // "DejaVu Sans-Bold" has its first dash at 11, giving the family "DejaVu Sans" and the style
    // "Bold". A dash at 0 would leave an empty family, so such a name is not split.
    if (dash != std::string::npos && dash > 0) {
        const std::string style = name.substr(dash + 1);
        file = systemFontsMatch(name.substr(0, dash), style.c_str());
    }
    return file;
}

}  // namespace

// Answers from the cache where it can; a caller waits here while the background worker holds the
// lock. The cache key is the name as given, so two spellings that differ in case are looked up
// separately.
std::string fontFileForName(const std::string& name) {
    if (name.empty()) return "";
    auto& lib = systemFontsLibrary();
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (!lib.fcReady) lib.fcReady = FcInit() == FcTrue;
    // Nothing is cached when fontconfig fails to start, so the next call tries again.
    if (!lib.fcReady) return "";
    auto it = lib.fileByName.find(name);
    if (it != lib.fileByName.end()) return it->second;
    std::string file = systemFontsLookup(name);
    // A failed lookup is stored too, as an empty path; a font installed later is not noticed while
    // the program runs.
    lib.fileByName[name] = file;
    return file;
}

std::string systemFontFile() { return fontFileForName(kSystemFontFamily); }

namespace {
// Fontconfig is called from one thread at a time: the worker holds the
// library's lock for all of its work, as every other caller does. A game
// that exits from a script (os.exit) never reaches the wait; the worker is
// then joined when the statics go, before the library it works on, which
// is made first.
struct SystemFontsPreparation {
    std::thread worker;
    ~SystemFontsPreparation() {
        // Destroying a thread that is still joinable ends the program through std::terminate.
        if (worker.joinable()) worker.join();
    }
};

SystemFontsPreparation& systemFontsPreparation() {
    // Function statics are destroyed in the reverse order of their completed construction. Without
    // this call the worker could be the first to build the library, which would then be destroyed
    // before the join.
    systemFontsLibrary();
    static SystemFontsPreparation preparation;
    return preparation;
}
}  // namespace

// Starts the worker unless one is still unjoined, finished or not. The thread object itself has no
// lock, so this and waitForFontPreparation() belong on one thread.
void prepareFontsInBackground() {
    std::thread& worker = systemFontsPreparation().worker;
    if (worker.joinable()) return;
    worker = std::thread([] {
        auto& lib = systemFontsLibrary();
        std::lock_guard<std::mutex> lock(lib.mutex);
        if (!lib.fcReady) lib.fcReady = FcInit() == FcTrue;
        // The lookup is made directly because fontFileForName would take the mutex this thread
        // already holds.
        if (lib.fcReady && lib.fileByName.find(kSystemFontFamily) == lib.fileByName.end())
            lib.fileByName[kSystemFontFamily] = systemFontsLookup(kSystemFontFamily);
        // A failure here is left for the first face's own attempt to log.
        if (!lib.ft && FT_Init_FreeType(&lib.ft) != 0) lib.ft = nullptr;
    });
}

void waitForFontPreparation() {
    std::thread& worker = systemFontsPreparation().worker;
    if (worker.joinable()) worker.join();
}

// FreeType keeps the address of `stream`, so an Impl must stay where it was allocated; moving the
// unique_ptr that owns it does not move it.
struct FontFace::Impl {
    FT_Face face = nullptr;
    // The face reads its file through the engine's open (FreeType's own
    // would wait on a FIFO): FreeType holds this stream until the face is
    // done, and closes it through `close`.
    FT_StreamRec stream{};
    // Layout asks for the same advances over and over (the shrink step lays
    // a text out once per size); loading a glyph each time dominates.
    mutable std::map<char32_t, float> advances;
};

namespace {

// Returns the number of bytes read; fewer than `count` tells FreeType that the read failed. pread
// takes the offset with each call, so no file position has to be kept. An interrupted read is
// repeated, while end of file or another error ends the loop.
unsigned long systemFontsRead(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    // A count of 0 is a seek, which answers 0 when it lands in the file.
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

void systemFontsClose(FT_Stream stream) {
    if (stream->descriptor.value >= 0) ::close(static_cast<int>(stream->descriptor.value));
    // The -1 makes a second call harmless, which the failure path of open() relies on.
    stream->descriptor.value = -1;
}

}  // namespace

// Returns null for an empty path, a size of 0 or less, or any failure on the way. The lock is held
// throughout, since making and ending faces changes the shared FreeType library.
std::shared_ptr<FontFace> FontFace::open(const std::string& file, int pixelSize) {
    if (file.empty() || pixelSize <= 0) return nullptr;
    auto& lib = systemFontsLibrary();
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (!lib.ft && FT_Init_FreeType(&lib.ft) != 0) {
        log("FreeType could not be initialised");
        lib.ft = nullptr;
        return nullptr;
    }
    std::unique_ptr<Impl> impl = std::make_unique<Impl>();
    const int fd = openForReading(file, "SystemFonts");
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        log("cannot open font file %s", file.c_str());
        return nullptr;
    }
    FT_Stream stream = &impl->stream;
    stream->descriptor.value = fd;
    // FreeType needs the size up front for a stream that is read through a callback.
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->read = systemFontsRead;
    stream->close = systemFontsClose;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face face = nullptr;
    if (FT_Open_Face(lib.ft, &args, 0, &face) != 0) {
        // FreeType may already have closed the stream when opening fails; closing again does
        // nothing then, and otherwise frees the descriptor.
        systemFontsClose(stream);
        log("cannot open font file %s", file.c_str());
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        log("font %s has no size %d", file.c_str(), pixelSize);
        // Ending the face also closes the stream, so the descriptor needs no close of its own
        // here.
        FT_Done_Face(face);
        return nullptr;
    }
    // The FontFace is made after the last failure return: with a face inside, its destructor would
    // take the lock this function still holds.
    std::shared_ptr<FontFace> f(new FontFace());
    impl->face = face;
    f->_impl = std::move(impl);
    f->_pixelSize = pixelSize;
    return f;
}

FontFace::~FontFace() {
    if (_impl && _impl->face) {
        std::lock_guard<std::mutex> lock(systemFontsLibrary().mutex);
        // This runs before `_impl` is freed, so the stream still exists when FreeType closes it.
        FT_Done_Face(_impl->face);
    }
}

// FreeType gives these metrics in 1/64 pixel: 1184 becomes 18.5. The descender is normally
// negative, as it lies below the baseline.
float FontFace::ascender() const { return _impl->face->size->metrics.ascender / 64.0f; }
float FontFace::descender() const { return _impl->face->size->metrics.descender / 64.0f; }
float FontFace::lineHeight() const { return _impl->face->size->metrics.height / 64.0f; }

// The distance the pen moves for `c`, including the kerning against `previous`; 0 as `previous`
// means no kerning. A character the font lacks has index 0 and gets the width of the font's
// missing-glyph shape. Both the glyph slot and the cache change without a lock, so a face must not
// be used by two threads at once.
float FontFace::advance(char32_t c, char32_t previous) const {
    FT_Face face = _impl->face;
    const FT_UInt index = FT_Get_Char_Index(face, c);
    float kern = 0.0f;
    if (previous && FT_HAS_KERNING(face)) {
        FT_Vector k;
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), index, FT_KERNING_DEFAULT, &k) == 0)
            kern = k.x / 64.0f;
    }
    // The cache holds the advance without kerning, since kerning depends on the pair. A glyph that
    // fails to load is remembered with width 0.
    auto it = _impl->advances.find(c);
    if (it != _impl->advances.end()) return kern + it->second;
    float adv = 0.0f;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) adv = face->glyph->advance.x / 64.0f;
    _impl->advances.emplace(c, adv);
    return kern + adv;
}

// Fills `out` with one byte of coverage per pixel, placed relative to the pen. False means the
// glyph could not be made; true with no pixels means it is blank or lies outside the clip.
bool FontFace::render(char32_t c, float strokeRadius, Bitmap& out, const Clip* clip) const {
    FT_Face face = _impl->face;
    out = Bitmap();
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_Glyph glyph = nullptr;
    // Works on a copy of the glyph, because stroking replaces it and the next load overwrites the
    // face's slot.
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return false;
    if (strokeRadius > 0.0f && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        std::lock_guard<std::mutex> lock(systemFontsLibrary().mutex);
        if (FT_Stroker_New(systemFontsLibrary().ft, &stroker) == 0) {
            // The radius is in the outline's units of 1/64 pixel: 1.5 pixels become 96.
            FT_Stroker_Set(stroker, saturatingCast<FT_Fixed>(strokeRadius * 64.0f), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            // The last argument makes FreeType free the old glyph once the stroked one replaces
            // it. If stroking fails, the plain outline is drawn.
            FT_Glyph_Stroke(&glyph, stroker, 1);
            FT_Stroker_Done(stroker);
        }
    }
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The pixel box FreeType's own rendering gives the outline, cut to
        // the clip; the same rasteriser over the same pixel grid gives the
        // same coverage wherever the two overlap.
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_BBox box;
        FT_Outline_Get_CBox(outline, &box);
        // Rounds outwards to whole pixels: xMin -10 gives -1, and xMax 130 gives 193 >> 6 = 3. The
        // right and top edges are exclusive.
        long x0 = static_cast<long>(box.xMin >> 6), y0 = static_cast<long>(box.yMin >> 6);
        long x1 = static_cast<long>((box.xMax + 63) >> 6), y1 = static_cast<long>((box.yMax + 63) >> 6);
        if (clip) {
            x0 = std::max(x0, clip->left);
            y0 = std::max(y0, clip->bottom);
            x1 = std::min(x1, clip->right);
            y1 = std::min(y1, clip->top);
        }
        // Position comes from the clipped box, so a cut glyph still lands on the right pixels.
        // `top` is the upper edge, with y going up.
        out.left = static_cast<int>(std::clamp<long>(x0, INT_MIN, INT_MAX));
        out.top = static_cast<int>(std::clamp<long>(y1, INT_MIN, INT_MAX));
        if (x1 <= x0 || y1 <= y0) {
            FT_Done_Glyph(glyph);
            return true;
        }
        const bool ok = rasteriseOutline(systemFontsLibrary().ft, outline, x0, y0, x1 - x0, y1 - y0, out.coverage);
        FT_Done_Glyph(glyph);
        if (!ok) {
            out = Bitmap();
            return false;
        }
        // Both within the rasteriser's bound.
        out.width = static_cast<int>(x1 - x0);
        out.height = static_cast<int>(y1 - y0);
        return true;
    }
    // Reached by glyphs that are not outlines. The clip is not applied on this path; drawText
    // tests each pixel itself.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bitmapGlyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows are stepped by pitch, not width, because FreeType may pad them.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            memcpy(&out.coverage[static_cast<size_t>(y) * out.width], row, static_cast<size_t>(out.width));
        } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // One bit per pixel, leftmost in the highest bit: x = 10 is byte 1, mask 0x20.
            for (int x = 0; x < out.width; ++x)
                out.coverage[static_cast<size_t>(y) * out.width + x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    FT_Done_Glyph(glyph);
    return true;
}

}  // namespace os
}  // namespace cairn

namespace cairn {
namespace os {

namespace {

// One laid-out line as a range of indices into the text. `pen` minus `width` is the room taken by
// trailing spaces.
struct SystemFontsLine {
    size_t begin = 0;
    size_t end = 0;   // exclusive, trailing spaces included
    float width = 0;  // without trailing spaces
    float pen = 0;    // with the trailing spaces the line's pen went over
};

bool systemFontsIsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Ideographs and kana may break anywhere.
bool systemFontsBreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Breaks greedily and returns lines in order. With a limit of 50 and 10 per character, "hello
// world" gives [0, 6) with width 50 and pen 60, then [6, 11) with width 50. The caller makes sure
// that `run.font` is set.
std::vector<SystemFontsLine> systemFontsLayout(const TextRun& run, float widthLimit) {
    std::vector<SystemFontsLine> lines;
    const std::u32string& t = run.text;
    const FontFace& f = *run.font;
    size_t i = 0;
    while (i <= t.size()) {
        SystemFontsLine line;
        line.begin = i;
        float pen = 0;           // width up to i
        float contentWidth = 0;  // width without trailing spaces
        size_t lastBreak = std::string::npos;
        float widthAtBreak = 0;
        float penAtBreak = 0;
        char32_t prev = 0;
        bool hardBreak = false;
        while (i < t.size()) {
            const char32_t c = t[i];
            if (c == U'\n') {
                hardBreak = true;
                break;
            }
            const float adv = f.advance(c, prev);
            // Spaces never overflow a line; they hang past its end. The test on `i` lets the first
            // character through however narrow the limit, otherwise the outer loop would never
            // advance.
            if (!systemFontsIsSpace(c) && pen + adv > widthLimit && i > line.begin) {
                break;
            }
            pen += adv;
            prev = c;
            if (!systemFontsIsSpace(c)) contentWidth = pen;
            ++i;
            if (systemFontsIsSpace(c) || systemFontsBreaksAnywhere(c) ||
                (i < t.size() && systemFontsBreaksAnywhere(t[i]))) {
                // A break is possible after a space and on either side of an ideograph. The widths
                // are saved with it because going back must also undo what was added since.
                lastBreak = i;
                widthAtBreak = contentWidth;
                penAtBreak = pen;
            }
        }
        // With no break opportunity, as in a single long word, the line ends right before the
        // character that did not fit.
        if (!hardBreak && i < t.size() && lastBreak != std::string::npos && lastBreak > line.begin) {
            // Soft wrap: go back to the last break opportunity.
            i = lastBreak;
            contentWidth = widthAtBreak;
            pen = penAtBreak;
        }
        // Spaces at the wrap point stay on this line without width.
        while (!hardBreak && i < t.size() && systemFontsIsSpace(t[i])) ++i;
        line.end = i;
        line.width = contentWidth;
        line.pen = pen;
        lines.push_back(line);
        if (hardBreak) {
            ++i;  // past "\n"; a final "\n" opens an empty line
            if (i == t.size()) {
                // The break keeps the outer loop, which still runs at i == size, from adding this
                // empty line a second time.
                lines.push_back({i, i, 0, 0});
                break;
            }
        } else if (i >= t.size()) {
            break;
        }
    }
    return lines;
}

}  // namespace

// Size of the laid-out text within the limits; zero extent without a font or text. `trailingSpace`
// is that of the last line counted.
TextExtent measureText(const TextRun& run, float widthLimit, float heightLimit) {
    TextExtent e;
    if (!run.font || run.text.empty()) return e;
    const auto lines = systemFontsLayout(run, widthLimit);
    const float lh = run.font->lineHeight();
    for (size_t n = 0; n < lines.size(); ++n) {
        // Only whole lines count, but the first one does even if it is too tall. With a line
        // height of 20 and a limit of 50, two lines fit; the third would need 60.
        if (n > 0 && (n + 1) * lh > heightLimit) break;
        e.width = std::max(e.width, lines[n].width);
        e.height += lh;
        e.trailingSpace = lines[n].pen - lines[n].width;
    }
    return e;
}

// Draws into the box cut to the canvas. Unlike measureText it drops no partly fitting line: the
// pixels outside the box are cut off instead.
void drawText(const TextRun& run, float x, float y, float width, float height, const Rgba& colour, float strokeRadius,
              Canvas& canvas) {
    if (!run.font || run.text.empty()) return;
    const FontFace& f = *run.font;
    const auto lines = systemFontsLayout(run, width);
    const float lh = f.lineHeight();
    // Rounds outwards to whole pixels. Coordinates go through saturatingCast because a plain cast
    // of a float beyond int's range is undefined.
    const int clipX0 = std::max(0, saturatingCast<int>(std::floor(x)));
    const int clipY0 = std::max(0, saturatingCast<int>(std::floor(y)));
    const int clipX1 = std::min(canvas.width, saturatingCast<int>(std::ceil(x + width)));
    const int clipY1 = std::min(canvas.height, saturatingCast<int>(std::ceil(y + height)));
    const float pr = colour.r * colour.a, pg = colour.g * colour.a, pb = colour.b * colour.a;
    FontFace::Bitmap glyph;
    for (size_t n = 0; n < lines.size(); ++n) {
        const SystemFontsLine& line = lines[n];
        float pen = x;
        // Trailing spaces are not in `width`, so they do not shift the text: in a box of 100, a
        // line of 60 starts at 40, or at 20 when centred.
        if (run.align == TextRun::Align::Right) pen = x + width - line.width;
        if (run.align == TextRun::Align::Center) pen = x + (width - line.width) / 2;
        const float baseline = y + n * lh + f.ascender();
        // Leaves a margin of two line heights above the baseline and one below for tall glyphs.
        // With height 20, no stroke and a clip of 0 to 100, baselines from -20 up to but not
        // including 140 are drawn.
        if (baseline + lh + strokeRadius < clipY0 || baseline - 2 * lh - strokeRadius >= clipY1) continue;
        // Kerning starts afresh on each line, as in the layout, so the pen covers the same widths.
        char32_t prev = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            const char32_t c = run.text[i];
            const float adv = f.advance(c, prev);
            // A glyph whose pen lies well outside the canvas cannot reach it:
            // it is not rendered, or a long line would render every glyph of a
            // text far wider than any canvas.
            const float reach = lh + strokeRadius + adv;
            const bool visible = pen + reach >= clipX0 && pen - reach < clipX1;
            // Kerning moves the glyph; the advance moves the pen after it.
            const long penX = std::lround(pen + (adv - f.advance(c, 0)));
            // Canvas y goes down and glyph y goes up, so the clip's edges swap: with penY 20 and
            // rows 0 to 32, bottom is -12 and top is 20.
            const long penY = std::lround(baseline);
            // The canvas clip in the glyph's own pixels (y up).
            const FontFace::Clip glyphClip{clipX0 - penX, penY - clipY1, clipX1 - penX, penY - clipY0};
            if (visible && !systemFontsIsSpace(c) && f.render(c, strokeRadius, glyph, &glyphClip)) {
                const int gx = static_cast<int>(penX) + glyph.left;
                const int gy = static_cast<int>(penY) - glyph.top;
                for (int row = 0; row < glyph.height; ++row) {
                    const int cy = gy + row;
                    if (cy < clipY0 || cy >= clipY1) continue;
                    for (int col = 0; col < glyph.width; ++col) {
                        const int cx = gx + col;
                        if (cx < clipX0 || cx >= clipX1) continue;
                        const float cov = glyph.coverage[static_cast<size_t>(row) * glyph.width + col] / 255.0f;
                        if (cov <= 0) continue;
                        uint8_t* d = canvas.rgba + (static_cast<size_t>(cy) * canvas.width + cx) * 4;
                        // Source-over with premultiplied colour. White at alpha 0.5 and full
                        // coverage on opaque black gives 128 in each colour channel, and alpha
                        // stays 127.5 + 127.5 = 255.
                        const float inv = 1.0f - colour.a * cov;
                        d[0] = static_cast<uint8_t>(std::lround(pr * cov * 255.0f + d[0] * inv));
                        d[1] = static_cast<uint8_t>(std::lround(pg * cov * 255.0f + d[1] * inv));
                        d[2] = static_cast<uint8_t>(std::lround(pb * cov * 255.0f + d[2] * inv));
                        d[3] = static_cast<uint8_t>(std::lround(colour.a * cov * 255.0f + d[3] * inv));
                    }
                }
            }
            // Skipped glyphs and spaces move the pen as well, or those after them would shift.
            pen += adv;
            prev = c;
        }
    }
}

// Strict decoder: the first malformed sequence returns false, with the code points before it left
// in `out`. Empty input succeeds with empty output.
bool decodeUtf8(const std::string& in, std::u32string& out) {
    out.clear();
    out.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end does
        // not read past the input.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last plane are malformed.
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must reach,
        // and is refused.
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += len;
    }
    return true;
}

}  // namespace os
}  // namespace cairn
