/*
 * Turns positions and scales as builder documents store them into values a node can use. The type
 * code picks the conversion, and the resolution scale, one variable for the process, enters only
 * for the MULTIPLY_RESOLUTION types. It is read at each call, so a later change leaves converted
 * values as they were.
 */
#include "editor-support/scenebuilder/CCBReader.h"

#include <cmath>

#include "base/Geometry.h"
#include "scene2d/Node.h"

namespace scenebuilder {

namespace ccbreader_cpp {
float g_resolutionScale = 1.0f;
}  // namespace ccbreader_cpp

void CCBReader::setResolutionScale(float scale) { ccbreader_cpp::g_resolutionScale = scale; }

float CCBReader::getResolutionScale() { return ccbreader_cpp::g_resolutionScale; }

cairn::Vec2 getAbsolutePosition(const cairn::Vec2& pt, CCBReader::PositionType type, const cairn::Size& containerSize,
                                const std::string&) {
    const float w = containerSize.width;
    const float h = containerSize.height;
    // In a 200 by 100 container, (10, 20) becomes (10, 80) from the top left, (190, 80) from the
    // top right and (190, 20) from the bottom right.
    switch (type) {
        case CCBReader::PositionType::RELATIVE_BOTTOM_LEFT:
            return pt;
        case CCBReader::PositionType::RELATIVE_TOP_LEFT:
            return cairn::Vec2(pt.x, h - pt.y);
        case CCBReader::PositionType::RELATIVE_TOP_RIGHT:
            return cairn::Vec2(w - pt.x, h - pt.y);
        case CCBReader::PositionType::RELATIVE_BOTTOM_RIGHT:
            return cairn::Vec2(w - pt.x, pt.y);
        // Fractions are cut toward zero: 33 percent of 50 is 16.5 and gives 16.
        case CCBReader::PositionType::PERCENT:
            // Whole points, as the editor placed them.
            return cairn::Vec2(std::trunc(w * pt.x / 100.0f), std::trunc(h * pt.y / 100.0f));
        case CCBReader::PositionType::MULTIPLY_RESOLUTION: {
            const float s = CCBReader::getResolutionScale();
            return cairn::Vec2(pt.x * s, pt.y * s);
        }
    }
    return cairn::Vec2(0, 0);
}

void setRelativeScale(cairn::Node* node, float scaleX, float scaleY, CCBReader::ScaleType type, const std::string&) {
    if (!node) return;
    // Any other type sets the factors unchanged.
    if (type == CCBReader::ScaleType::MULTIPLY_RESOLUTION) {
        const float s = CCBReader::getResolutionScale();
        scaleX *= s;
        scaleY *= s;
    }
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
}

}  // namespace scenebuilder
