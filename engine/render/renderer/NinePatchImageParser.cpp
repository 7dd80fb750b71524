/*
 * Reads the stretch marks of a nine-patch frame from the alpha of its border pixels and turns them
 * into cap insets. parseCapInset first proves that the frame lies inside an RGBA8888 buffer, then
 * has scan walk one border row and one border column, and last converts pixels to points. scan
 * does no bounds checks and depends on that order.
 */
#include "renderer/NinePatchImageParser.h"

#include <cmath>

#include "base/Log.h"
#include "image/Image.h"
#include "renderer/RenderHost.h"
#include "base/MathBase.h"

namespace cairn {

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
    : _image(image), _imageFrame(frame), _isRotated(rotated) {}

// Replaces all the input at once, so one parser can serve several frames in turn.
void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated) {
    _image = image;
    _imageFrame = frame;
    _isRotated = rotated;
}

bool NinePatchImageParser::isNinePatchImage(const std::string& path) {
    static const std::string kSuffix = ".9.png";
    // Seven is the six characters of the suffix plus at least one before it: "a.9.png" passes and
    // ".9.png" does not. The length test also comes first so that the subtraction cannot wrap.
    // Case matters.
    return path.size() >= 7 && path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// Walks `length` pixels right or down from (x, y). The run opens where alpha becomes non-zero and
// closes at the first transparent pixel after it, so `end` is exclusive: alphas 0 0 255 255 0 give
// start 2 and end 4. A line that is opaque from its first pixel keeps start 0.
NinePatchImageParser::Run NinePatchImageParser::scan(int x, int y, int length, bool horizontal) const {
    const unsigned char* pixels = _image->getData();
    const int width = _image->getWidth();
    auto alphaAt = [&](int i) {
        const int px = horizontal ? x + i : x;
        const int py = horizontal ? y : y + i;
        // Four bytes per pixel with alpha last. The size_t cast keeps the offset from overflowing
        // int in a large image.
        return pixels[(static_cast<size_t>(py) * width + px) * 4 + 3];
    };
    Run run;
    if (length <= 0) return run;
    unsigned char previous = alphaAt(0);
    for (int i = 0; i < length; ++i) {
        const unsigned char alpha = alphaAt(i);
        if (alpha != previous) {
            if (alpha != 0) {
                run.start = i;
            } else {
                run.end = i;
                return run;
            }
        }
        previous = alpha;
    }
    run.end = 0;
    return run;
}

Rect NinePatchImageParser::parseCapInset() const {
    if (!_image || _image->getRenderFormat() != PixelFormat::RGBA8888 || !_image->getData()) return Rect::ZERO;
    // The frame comes from a sprite sheet: its numbers are checked as floats
    // first, since a cast of one outside the int range is undefined.
    const float values[4] = {_imageFrame.origin.x, _imageFrame.origin.y, _imageFrame.size.width,
                             _imageFrame.size.height};
    for (float v : values) {
        // The isfinite test also catches NaN, which would pass both comparisons.
        if (!std::isfinite(v) || v < 0.0f || v > static_cast<float>(kMaxImageSide)) {
            log("NinePatchImageParser: frame (%g, %g, %g, %g) lies outside the %dx%d image", values[0], values[1],
                values[2], values[3], _image->getWidth(), _image->getHeight());
            return Rect::ZERO;
        }
    }
    const int x = saturatingCast<int>(values[0]);
    const int y = saturatingCast<int>(values[1]);
    const int frameWidth = saturatingCast<int>(values[2]);
    const int frameHeight = saturatingCast<int>(values[3]);
    // The area the scans cover: a rotated frame lies turned by 90 degrees.
    const int coveredWidth = _isRotated ? frameHeight : frameWidth;
    const int coveredHeight = _isRotated ? frameWidth : frameHeight;
    // Computed in 64 bits: an image of 30000x30000 needs 3.6 billion bytes, more than an int
    // holds. A buffer shorter than its stated size is refused below.
    const int64_t needed = static_cast<int64_t>(_image->getWidth()) * _image->getHeight() * 4;
    if (coveredWidth <= 0 || coveredHeight <= 0 || static_cast<int64_t>(x) + coveredWidth > _image->getWidth() ||
        static_cast<int64_t>(y) + coveredHeight > _image->getHeight() || _image->getDataLen() < needed) {
        log("NinePatchImageParser: frame (%d, %d, %d, %d) lies outside the %dx%d image", x, y, frameWidth, frameHeight,
            _image->getWidth(), _image->getHeight());
        return Rect::ZERO;
    }

    const Run h = scan(x, y, coveredWidth, true);
    // In a rotated frame the marks of the upright top edge lie in the rightmost covered column. A
    // 60x40 frame stored at x 100 covers columns 100 to 139, so column 139 is read.
    const int column = _isRotated ? x + frameHeight - 1 : x;
    const Run v = scan(column, y, coveredHeight, false);

    Rect insets;
    if (_isRotated) {
        insets.setRect(static_cast<float>(v.end), static_cast<float>(frameHeight - h.end),
                       static_cast<float>(v.end - v.start), static_cast<float>(h.end - h.start));
    } else {
        // The runs count from the frame's corner, not the image's: columns 10 to 20 and rows 5 to
        // 15 give (10, 5, 10, 10).
        insets.setRect(static_cast<float>(h.start), static_cast<float>(v.start), static_cast<float>(h.end - h.start),
                       static_cast<float>(v.end - v.start));
    }
    // Pixels become points: at a content scale of 2, an inset width of 10 becomes 5. Without a
    // host the numbers stay in pixels.
    const float scale = (RenderHost::get() ? RenderHost::get()->getContentScaleFactor() : 1.0f);
    insets.setRect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                   insets.size.height / scale);
    return insets;
}

}  // namespace cairn
