// Atlas text: a page starts with its image name after a blank line (or at
// the top), followed by "key: value" lines; each region is a name line
// followed by indented "key: value" lines.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Spine.h"
#include "base/Log.h"

namespace spine_atlas {

// A cursor over a character range it does not own: the buffer must outlive the reader. Reads are
// bounded by end, so the text needs no terminating zero.
struct Reader {
    const char* p;
    const char* end;

    // Next line without its line break and surrounding blanks; false at end.
    bool line(std::string& out, bool& indented) {
        if (p >= end) return false;
        const char* s = p;
        while (p < end && *p != '\n') ++p;
        const char* e = p;
        // Steps over the line break if there is one. A last line without a break is still
        // returned, and the call after it reports the end.
        if (p < end) ++p;
        // Has to be taken before the trimming below moves s past the blanks. A line of spaces
        // therefore comes out empty but indented.
        indented = s < e && (*s == ' ' || *s == '\t');
        while (s < e && (*s == ' ' || *s == '\t' || *s == '\r')) ++s;
        while (e > s && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r')) --e;
        out.assign(s, e);
        return true;
    }
};

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    // With nothing but blanks there is no first character to keep, and substr would throw on npos.
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Splits "key: a, b, c" into key and up to four values; false when the line
// is not of that form.
bool splitPair(const std::string& line, std::string& key, std::vector<std::string>& values) {
    // The first colon decides, so later colons stay in the values, and a page or region name that
    // contains a colon is taken for a pair. Without a colon, key and values keep their old
    // contents.
    size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = trim(line.substr(0, colon));
    values.clear();
    std::string rest = line.substr(colon + 1);
    size_t start = 0;
    // At least one value is pushed, even for a bare "key:", so callers may read values[0] after a
    // true result. Text after a fourth comma is dropped.
    while (values.size() < 4) {
        size_t comma = rest.find(',', start);
        values.push_back(trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// Writes out on success alone. The whole string must be a number: "12px" stops at the 'p' and
// fails.
bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* e = nullptr;
    long v = std::strtol(s.c_str(), &e, 10);
    // strtol clamps a number too big for long, and the range test then rejects it. The limit also
    // keeps the cast to int exact and sums such as x + width far from overflow.
    if (*e != '\0' || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// The first number may already be stored when the second one fails; the callers give up the whole
// atlas in that case.
bool twoInts(const std::vector<std::string>& v, int& a, int& b) {
    return v.size() >= 2 && toInt(v[0], a) && toInt(v[1], b);
}

int indexOf(const char* const* names, int count, const std::string& value) {
    for (int i = 0; i < count; ++i)
        if (value == names[i]) return i;
    return -1;
}

// The order matters: the index plus one is cast to spAtlasFormat, so "RGB565" at index 3 becomes
// value 4. A new name has to match the enum and the count passed to indexOf.
const char* const formatNames[] = {"Alpha", "Intensity", "LuminanceAlpha", "RGB565", "RGBA4444", "RGB888", "RGBA8888"};
// Same rule as above with spAtlasFilter: "Linear" at index 1 becomes value 2.
const char* const filterNames[] = {
    "Nearest",           "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest", "MipMapNearestLinear",
    "MipMapLinearLinear"};

// Ends a parse. The atlas with its pages and regions is gone after this call, so the caller must
// return at once; spAtlas_create drops the false through the comma operator and returns nullptr.
bool fail(spAtlas* atlas, int lineNo, const char* what) {
    cairn::log("Spine: bad atlas line %d: %s", lineNo, what);
    spAtlas_dispose(atlas);
    return false;
}

}  // namespace spine_atlas

spUnsignedShortArray* spUnsignedShortArray_create(int initialCapacity) {
    auto* a = new spUnsignedShortArray();
    a->capacity = initialCapacity > 0 ? initialCapacity : 1;
    // Must come from the C heap, since growth uses realloc and disposal uses free.
    a->items = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(a->capacity), sizeof(uint16_t)));
    return a;
}

void spUnsignedShortArray_dispose(spUnsignedShortArray* self) {
    if (!self) return;
    std::free(self->items);
    delete self;
}

void spUnsignedShortArray_ensureCapacity(spUnsignedShortArray* self, int newCapacity) {
    if (self->capacity >= newCapacity) return;
    // Takes double the old size or the request, whichever is larger: from 8, a request for 10
    // gives 16 and a request for 40 gives 40. The added slots are not zeroed.
    int grown = self->capacity * 2 > newCapacity ? self->capacity * 2 : newCapacity;
    auto* items = static_cast<uint16_t*>(std::realloc(self->items, static_cast<size_t>(grown) * sizeof(uint16_t)));
    // A failed realloc leaves the old block valid and still owned, so items and capacity stay as
    // they were and still agree.
    if (!items) return;
    self->items = items;
    self->capacity = grown;
}

// Parses the text into pages and regions, then loads textures, then derives texture coordinates.
// The caller owns the result and releases it with spAtlas_dispose. Zero length gives an atlas
// without pages, not nullptr.
spAtlas* spAtlas_create(const char* data, int length, const char* dir, void* rendererObject) {
    using namespace spine_atlas;
    if (!data || length < 0) return nullptr;
    auto* atlas = new spAtlas();
    atlas->rendererObject = rendererObject;
    Reader r{data, data + length};
    std::string line, key;
    std::vector<std::string> values;
    std::string folder = dir ? dir : "";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // These two pointers are the parser's state: no page means an image name must come next, and
    // no region means page keys are still accepted.
    spAtlasPage* page = nullptr;
    spAtlasRegion* region = nullptr;
    bool indented = false;
    int lineNo = 0;
    while (r.line(line, indented)) {
        ++lineNo;
        if (line.empty()) {
            page = nullptr;
            region = nullptr;
            continue;
        }
        bool pair = splitPair(line, key, values);
        if (!page) {
            if (pair) return fail(atlas, lineNo, "page image expected"), nullptr;
            page = new spAtlasPage();
            page->atlas = atlas;
            page->name = line;
            atlas->pages.push_back(page);
            region = nullptr;
            continue;
        }
        // An unindented pair belongs to the page until the first region name appears. After that
        // the same key, such as "size", goes to the region, indented or not.
        if (!region && pair && !indented) {
            if (key == "size") {
                if (!twoInts(values, page->width, page->height) || page->width < 0 || page->height < 0)
                    return fail(atlas, lineNo, "size"), nullptr;
            } else if (key == "format") {
                int f = indexOf(formatNames, 7, values[0]);
                if (f < 0) return fail(atlas, lineNo, "format"), nullptr;
                page->format = static_cast<spAtlasFormat>(f + 1);
            } else if (key == "filter") {
                int mn = indexOf(filterNames, 7, values[0]);
                int mg = values.size() > 1 ? indexOf(filterNames, 7, values[1]) : -1;
                if (mn < 0 || mg < 0) return fail(atlas, lineNo, "filter"), nullptr;
                page->minFilter = static_cast<spAtlasFilter>(mn + 1);
                page->magFilter = static_cast<spAtlasFilter>(mg + 1);
            } else if (key == "repeat") {
                const std::string& v = values[0];
                // Looks for the letters, so "xy" repeats both ways, "x" one way, and "none" holds
                // neither letter and clamps both.
                page->uWrap = v.find('x') != std::string::npos ? SP_ATLAS_REPEAT : SP_ATLAS_CLAMPTOEDGE;
                page->vWrap = v.find('y') != std::string::npos ? SP_ATLAS_REPEAT : SP_ATLAS_CLAMPTOEDGE;
            } else {
                return fail(atlas, lineNo, "unknown page key"), nullptr;
            }
            continue;
        }
        if (!pair) {
            region = new spAtlasRegion();
            region->name = line;
            region->page = page;
            // Stored before its keys are read, so that fail() can free it through the atlas.
            atlas->regions.push_back(region);
            continue;
        }
        if (!region) return fail(atlas, lineNo, "region key outside a region"), nullptr;
        if (key == "rotate") {
            if (values[0] == "true" || values[0] == "90")
                region->rotate = true;
            else if (values[0] == "false" || values[0] == "0")
                region->rotate = false;
            else
                return fail(atlas, lineNo, "rotate"), nullptr;
        } else if (key == "xy") {
            if (!twoInts(values, region->x, region->y)) return fail(atlas, lineNo, "xy"), nullptr;
        } else if (key == "size") {
            if (!twoInts(values, region->width, region->height) || region->width < 0 || region->height < 0)
                return fail(atlas, lineNo, "size"), nullptr;
        } else if (key == "orig") {
            if (!twoInts(values, region->originalWidth, region->originalHeight))
                return fail(atlas, lineNo, "orig"), nullptr;
        } else if (key == "offset") {
            if (!twoInts(values, region->offsetX, region->offsetY)) return fail(atlas, lineNo, "offset"), nullptr;
        } else if (key == "index") {
            if (!toInt(values[0], region->index)) return fail(atlas, lineNo, "index"), nullptr;
        } else if (key == "split" || key == "pad") {
            // Nine-patch data: four whole numbers the skeleton does not use.
            int unused = 0;
            if (values.size() != 4) return fail(atlas, lineNo, key.c_str()), nullptr;
            for (const std::string& v : values)
                if (!toInt(v, unused)) return fail(atlas, lineNo, key.c_str()), nullptr;
        } else {
            return fail(atlas, lineNo, "unknown region key"), nullptr;
        }
    }
    // Textures come last so that a bad line frees nothing of the host's; the
    // region coordinates then follow the page size the texture reports.
    for (spAtlasPage* p : atlas->pages) {
        _spAtlasPage_createTexture(p, (folder + p->name).c_str());
        if (!p->rendererObject) {
            cairn::log("Spine: cannot load atlas page %s", (folder + p->name).c_str());
            // Pages loaded earlier give their textures back here; the failed page has no
            // rendererObject and is skipped.
            spAtlas_dispose(atlas);
            return nullptr;
        }
    }
    for (spAtlasRegion* g : atlas->regions) {
        // Without an "orig" size the region counts as untrimmed, and its packed size stands in.
        if (g->originalWidth == 0 && g->originalHeight == 0) {
            g->originalWidth = g->width;
            g->originalHeight = g->height;
        }
        // A page without a known size divides by 1 instead of 0.
        float w = g->page->width > 0 ? static_cast<float>(g->page->width) : 1.0f;
        float h = g->page->height > 0 ? static_cast<float>(g->page->height) : 1.0f;
        g->u = g->x / w;
        g->v = g->y / h;
        // A rotated region lies on its side in the page, so width and height swap. With x 10,
        // width 20, height 30 and a page 100 wide, u2 is 0.4 instead of 0.3.
        if (g->rotate) {
            g->u2 = (g->x + g->height) / w;
            g->v2 = (g->y + g->width) / h;
        } else {
            g->u2 = (g->x + g->width) / w;
            g->v2 = (g->y + g->height) / h;
        }
    }
    return atlas;
}

spAtlas* spAtlas_createFromFile(const char* path, void* rendererObject) {
    if (!path) return nullptr;
    int length = 0;
    char* data = _spUtil_readFile(path, &length);
    if (!data) {
        cairn::log("Spine: cannot read atlas %s", path);
        return nullptr;
    }
    std::string dir = path;
    size_t slash = dir.find_last_of("/\\");
    // Keeps the part before the last slash, of either kind: "hero/a.atlas" gives "hero", and
    // spAtlas_create adds the slash again for the page images.
    dir = slash == std::string::npos ? "" : dir.substr(0, slash);
    spAtlas* atlas = spAtlas_create(data, length, dir.c_str(), rendererObject);
    // The text is needed during parsing alone, so nothing in the atlas may point into it.
    std::free(data);
    if (!atlas) cairn::log("Spine: cannot parse atlas %s", path);
    return atlas;
}

void spAtlas_dispose(spAtlas* self) {
    if (!self) return;
    for (spAtlasPage* p : self->pages) {
        // The texture goes first, while the page that refers to it still exists.
        if (p->rendererObject) _spAtlasPage_disposeTexture(p);
        delete p;
    }
    for (spAtlasRegion* r : self->regions) delete r;
    delete self;
}

// Searches in file order, so the first of several equal names wins. The region stays owned by the
// atlas.
spAtlasRegion* spAtlas_findRegion(const spAtlas* self, const char* name) {
    if (!self || !name) return nullptr;
    for (spAtlasRegion* r : self->regions)
        if (r->name == name) return r;
    return nullptr;
}
