#pragma once
// Finds the stretchable centre of a nine-patch image (a ".9.png" whose
// one-pixel border marks the columns and rows that may stretch with opaque
// pixels), for a decoded image or a frame of a sprite sheet, possibly stored
// rotated.
#include <string>

#include "base/Geometry.h"

namespace cairn {

class Image;

class NinePatchImageParser {
public:
    NinePatchImageParser() = default;
    // The image is not owned; it must outlive the parser's use.
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser() = default;

    void setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated);

    // Cap insets in points. Rect::ZERO when there is no RGBA8888 image or the
    // frame does not lie inside it.
    Rect parseCapInset() const;

    static bool isNinePatchImage(const std::string& path);

private:
    // (start, end) of the marked run along a line of the frame's border.
    struct Run {
        int start = 0;
        int end = 0;
    };
    Run scan(int x, int y, int length, bool horizontal) const;

    Image* _image = nullptr;
    Rect _imageFrame = Rect::ZERO;
    bool _isRotated = false;
};

}  // namespace cairn
