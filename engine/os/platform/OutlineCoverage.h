#pragma once
// FreeType's outline-to-coverage step, the one rasteriser of glyph outlines:
// the system fonts and the label fonts both draw through it, so the two
// give the same coverage for the same outline over the same pixels.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <vector>

namespace cairn {
namespace os {

// No side of a rasterised box is longer: the largest canvas a text is drawn
// on, and the bound of what one outline can make the engine allocate.
constexpr long kMaxOutlineCoverageSide = 8192;

// The anti-aliased coverage of `outline` (26.6 units, y up) over the whole
// pixels [x0, x0 + width) x [y0, y0 + rows), written to `coverage` as
// width x rows bytes, rows from the top. The outline is moved to the box's
// origin. False, with `coverage` empty, for an empty box, one with a side
// past kMaxOutlineCoverageSide, a failed allocation or a failed render.
bool rasteriseOutline(FT_Library library, FT_Outline* outline, long x0, long y0, long width, long rows,
                      std::vector<uint8_t>& coverage);

}  // namespace os
}  // namespace cairn
