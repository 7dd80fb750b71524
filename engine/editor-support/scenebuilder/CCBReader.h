#pragma once
// What every builder document shares: the type codes the documents store,
// the class-wide resolution scale and the conversions that use it. The
// reading of documents builds on this class.

#include <string>

#include "base/Ref.h"
#include "base/Vec2.h"
#include "editor-support/scenebuilder/CCBMemberVariableAssigner.h"
#include "editor-support/scenebuilder/CCBSelectorResolver.h"

namespace cairn {
class Node;
class Size;
}  // namespace cairn

namespace scenebuilder {

class CCBReader : public cairn::Ref {
public:
    enum class PropertyType {
        POSITION = 0,
        SIZE,
        POINT,
        POINT_ALT,
        SCALE,
        DEGREES,
        INTEGER,
        FLOAT,
        FLOAT_VARIANCE,
        CHECK,
        SPRITEFRAME,
        TEXTURE,
        BYTE,
        COLOR3,
        COLOR4F_VARIANCE,
        FLIP,
        BLEND_FUNC,
        FNT_FILE,
        TEXT,
        FONT_TTF,
        INTEGER_CHOICE,
        BLOCK,
        ANIMATION,
        CCB_FILE,
        STRING,
        CONTROL_BLOCK,
        FLOAT_SCALE,
        FLOAT_XY,
    };

    enum class FloatType {
        _0 = 0,
        _1,
        MINUS1,
        _05,
        INTEGER,
        FULL,
    };

    enum class PositionType {
        RELATIVE_BOTTOM_LEFT = 0,
        RELATIVE_TOP_LEFT,
        RELATIVE_TOP_RIGHT,
        RELATIVE_BOTTOM_RIGHT,
        PERCENT,
        MULTIPLY_RESOLUTION,
    };

    enum class SizeType {
        ABSOLUTE = 0,
        PERCENT,
        RELATIVE_CONTAINER,
        HORIZONTAL_PERCENT,
        VERTICAL_PERCENT,
        MULTIPLY_RESOLUTION,
    };

    enum class ScaleType {
        ABSOLUTE = 0,
        MULTIPLY_RESOLUTION,
    };

    enum class TargetType {
        NONE = 0,
        DOCUMENT_ROOT = 1,
        OWNER = 2,
    };

    // One value for every reader of the process, 1.0 until set; scripts set
    // it before they load a document.
    static void setResolutionScale(float scale);
    static float getResolutionScale();
};

// The point in the container's coordinates; an unknown type gives (0, 0).
// The property name only serves the log of a caller.
cairn::Vec2 getAbsolutePosition(const cairn::Vec2& pt, CCBReader::PositionType type, const cairn::Size& containerSize,
                                const std::string& propName);

// Scale type 1 multiplies both factors by the resolution scale first.
void setRelativeScale(cairn::Node* node, float scaleX, float scaleY, CCBReader::ScaleType type,
                      const std::string& propName);

}  // namespace scenebuilder
