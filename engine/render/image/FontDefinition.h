/*
 * Plain value types that bundle a text style; by default it is opaque white, centred horizontally,
 * top-aligned and wrapped, with shadow and stroke off.
 */
#pragma once
#include <string>

#include "base/Geometry.h"
#include "base/Types.h"

namespace cairn {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset;
    // Blur and opacity start at 0, so setting the enable flag alone leaves both there.
    float _shadowBlur = 0.0f;
    float _shadowOpacity = 0.0f;
};

struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B::BLACK;
    // An integer from 0 to 255, unlike the shadow's float opacity.
    uint8_t _strokeAlpha = 255;
    float _strokeSize = 0.0f;
};

// The text style record handed to the system-font renderer.
struct FontDefinition {
    std::string _fontName;
    int _fontSize = 0;
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    Size _dimensions;
    Color3B _fontFillColor = Color3B::WHITE;
    uint8_t _fontAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
    bool _enableWrap = true;
    int _overflow = 0;
};

}  // namespace cairn
