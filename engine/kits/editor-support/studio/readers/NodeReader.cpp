/*
 * Holds the common node options shared by the readers: name, 2D transform, colour, visibility,
 * tags, custom data and layout settings. NodeReader is a thin front whose building and verifying
 * go straight to the free functions in nodeoptions, which also serve widgets through a flag. A
 * .csd element is read in two passes, attributes then child elements, into locals that are written
 * as one table with a nested layout table. Applying reads that table back, sets the node's
 * properties and finishes with the layout component. Several setters are skipped at default
 * values, so applying does not fully reset a node that already carries others.
 */
#include "editor-support/studio/readers/NodeReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/ccUtils.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "scene2d/Node.h"
#include "ui/LayoutComponent.h"

namespace studio {

// The false marks a plain node, so callback attributes are ignored and no callback texts are
// stored.
flatbuffers::Offset<flatbuffers::Table> NodeReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder) {
    return flatbuffers::Offset<flatbuffers::Table>(nodeoptions::buildFromCsd(objectData, builder, false).o);
}

bool NodeReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const {
    return nodeoptions::verify(verifier, options);
}

void NodeReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    // A field the converter always writes may still be missing from a
    // hand-made file: it reads as the converter's start value.
    const cairn::CSBVec2 zero(0, 0);
    // These locals must live to the end of the method, because the references below may be bound
    // to them; otherwise the references point into the table's buffer.
    const cairn::CSBVec2 one(1, 1);
    const cairn::CSBVec2& position = options->position() ? *options->position() : zero;
    const cairn::CSBVec2& scale = options->scale() ? *options->scale() : one;
    const cairn::CSBVec2& skew = options->rotationSkew() ? *options->rotationSkew() : zero;
    const cairn::CSBVec2& anchor = options->anchorPoint() ? *options->anchorPoint() : zero;
    // Size and colour fall back to a temporary, so here the conditional yields a copy rather than
    // a reference into the buffer.
    const cairn::CSBSize size = options->size() ? *options->size() : cairn::CSBSize(0, 0);
    const cairn::CSBColor color = options->color() ? *options->color() : cairn::CSBColor(255, 255, 255, 255);

    // A FlatBuffers string accessor returns null when the field is absent, hence the test; a
    // missing name therefore clears the node's name.
    node->setName(options->name() ? options->name()->str() : std::string());
    node->setPosition(cairn::Vec2(position.x(), position.y()));
    // From here on, values equal to the usual defaults are not sent to the node. A stored scale of
    // 1 leaves an existing scale of 2 in place, and the same goes for skew 0, z-order 0, alpha 255
    // and a visible flag of true. Position, content size, colour and tag are set regardless.
    if (scale.x() != 1) node->setScaleX(scale.x());
    if (scale.y() != 1) node->setScaleY(scale.y());
    if (skew.x() != 0) node->setRotationSkewX(skew.x());
    if (skew.y() != 0) node->setRotationSkewY(skew.y());
    // An anchor of 0.5, 0.5 is left to the node; if either part differs, both are set. Note that a
    // missing anchor reads as 0, 0 and is therefore applied.
    if (anchor.x() != 0.5f || anchor.y() != 0.5f) node->setAnchorPoint(cairn::Vec2(anchor.x(), anchor.y()));
    if (options->zOrder() != 0) node->setLocalZOrder(options->zOrder());
    if (!options->visible()) node->setVisible(false);
    node->setContentSize(cairn::Size(size.width(), size.height()));
    if (options->alpha() != 255) node->setOpacity(options->alpha());
    // The alpha stored inside the colour is not used; opacity comes from the separate alpha field
    // above.
    node->setColor(cairn::Color3B(color.r(), color.g(), color.b()));
    node->setTag(options->tag());
    // The action tag and the custom text go to the node together, also when the text is missing
    // and an empty one takes its place.
    attachComExtensionData(node, options->customProperty() ? options->customProperty()->str() : std::string(),
                           options->actionTag());
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    // Tables written by buildFromCsd carry a layout, so converted nodes reach this step; a table
    // without one gets no layout component here.
    if (options->layoutComponent()) nodeoptions::applyLayoutComponent(node, options->layoutComponent());
}

cairn::Node* NodeReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::Node* node = cairn::Node::create();
    if (node) applyOptions(node, options);
    return node;
}

CAIRN_REGISTER_STUDIO_TYPE(NodeReader, "NodeReader");

namespace nodeoptions {

// The cast only names the schema type for the check. VerifyTable accepts a null pointer, so an
// absent table counts as valid.
bool verify(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) {
    return verifier.VerifyTable(reinterpret_cast<const cairn::CSBNodeOptionsTable*>(options));
}

namespace nodereader {

// A missing text matches nothing, so the edge functions below end in 0 for it.
bool textIs(const flatbuffers::String* text, const char* want) { return text && text->str() == want; }

// Only the exact spelling counts: "true" and "1" both give false.
bool csdFlag(const char* value) { return value && std::strcmp(value, "True") == 0; }

// Masking wraps values outside 0 to 255 and does not clamp them: 256 becomes 0, 300 becomes 44 and
// -1 becomes 255.
uint8_t lowByte(const char* value) { return static_cast<uint8_t>(cairn::utils::atoi(value) & 0xff); }

// Text that is no number becomes 0 rather than keeping the caller's start value.
float csdFloat(const char* value) { return static_cast<float>(std::atof(value)); }

}  // namespace nodereader

using nodereader::csdFlag;
using nodereader::csdFloat;
using nodereader::lowByte;
using nodereader::textIs;

// The result is cast straight to LayoutComponent::HorizontalEdge in applyLayoutComponent, so these
// numbers have to follow that enum. A missing or unknown text gives 0.
int horizontalEdge(const flatbuffers::String* text) {
    if (textIs(text, "LeftEdge")) return 1;
    if (textIs(text, "RightEdge")) return 2;
    if (textIs(text, "BothEdge")) return 3;
    return 0;
}

// Follows LayoutComponent::VerticalEdge in the same way. The numbering starts at the bottom, so
// BottomEdge is 1 and TopEdge 2.
int verticalEdge(const flatbuffers::String* text) {
    if (textIs(text, "BottomEdge")) return 1;
    if (textIs(text, "TopEdge")) return 2;
    if (textIs(text, "BothEdge")) return 3;
    return 0;
}

// Copies every layout setting without comparing it to a default, unlike the node setters in
// NodeReader::applyOptions, so values from an earlier layout are overwritten.
void applyLayoutComponent(cairn::Node* node, const cairn::CSBLayoutComponentTable* layout) {
    using cairn::ui::LayoutComponent;
    // The component is bound before the layout is tested, so a null layout still goes through the
    // bind call but sets nothing.
    LayoutComponent* lc = LayoutComponent::bindLayoutComponent(node);
    if (!lc || !layout) return;
    // The percent switches and percent values are separate settings: a percent can be stored while
    // its switch is off, and both are passed on as they stand.
    lc->setPositionPercentXEnabled(layout->positionXPercentEnabled());
    lc->setPositionPercentYEnabled(layout->positionYPercentEnabled());
    lc->setPositionPercentX(layout->positionXPercent());
    lc->setPositionPercentY(layout->positionYPercent());
    lc->setPercentWidthEnabled(layout->sizeXPercentEnable());
    lc->setPercentHeightEnabled(layout->sizeYPercentEnable());
    lc->setPercentWidth(layout->sizeXPercent());
    lc->setPercentHeight(layout->sizeYPercent());
    lc->setStretchWidthEnabled(layout->stretchHorizontalEnabled());
    lc->setStretchHeightEnabled(layout->stretchVerticalEnabled());
    lc->setHorizontalEdge(static_cast<LayoutComponent::HorizontalEdge>(horizontalEdge(layout->horizontalEdge())));
    lc->setVerticalEdge(static_cast<LayoutComponent::VerticalEdge>(verticalEdge(layout->verticalEdge())));
    lc->setTopMargin(layout->topMargin());
    lc->setBottomMargin(layout->bottomMargin());
    lc->setLeftMargin(layout->leftMargin());
    lc->setRightMargin(layout->rightMargin());
}

// Tolerates a null element: both loops are then skipped and a table of start values results. The
// builder must be valid and must not have a table open. Set the widget flag for widgets only, as
// it decides whether callback texts are read and stored.
flatbuffers::Offset<cairn::CSBNodeOptionsTable> buildFromCsd(const tinyxml2::XMLElement* objectData,
                                                             flatbuffers::FlatBufferBuilder* builder, bool widget) {
    std::string name, frameEvent, customProperty, callbackType, callbackName;
    long actionTag = 0;
    int zOrder = 0, tag = 0;
    uint8_t alpha = 255;
    bool visible = true, flipX = false, flipY = false, touchEnabled = false;
    // Scale starts at 1 and everything else at 0, the same values NodeReader::applyOptions assumes
    // for missing fields. Keep the two in agreement, or an omitted value would mean different
    // things before and after conversion.
    float skewX = 0, skewY = 0, posX = 0, posY = 0, scaleX = 1, scaleY = 1, anchorX = 0, anchorY = 0;
    float width = 0, height = 0;
    uint8_t colorA = 255, colorR = 255, colorG = 255, colorB = 255;
    bool percentPosX = false, percentPosY = false, percentWidth = false, percentHeight = false;
    bool stretchWidth = false, stretchHeight = false;
    float prePosX = 0, prePosY = 0, preSizeX = 0, preSizeY = 0;
    std::string hEdge, vEdge;
    float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;

    // Unknown attributes are passed over silently. With the widget flag off, the two callback
    // names fail their branches, match nothing further down and are dropped the same way.
    for (const tinyxml2::XMLAttribute* a = objectData ? objectData->FirstAttribute() : nullptr; a; a = a->Next()) {
        const std::string key = a->Name();
        const char* value = a->Value();
        if (key == "Name")
            name = value;
        else if (key == "ActionTag")
            actionTag = cairn::utils::atoi(value);
        else if (key == "RotationSkewX")
            skewX = csdFloat(value);
        else if (key == "RotationSkewY")
            skewY = csdFloat(value);
        else if (key == "FlipX")
            flipX = csdFlag(value);
        else if (key == "FlipY")
            flipY = csdFlag(value);
        else if (key == "ZOrder")
            zOrder = cairn::utils::atoi(value);
        else if (key == "VisibleForFrame")
            visible = csdFlag(value);
        else if (key == "Alpha")
            alpha = lowByte(value);
        else if (key == "Tag")
            tag = cairn::utils::atoi(value);
        else if (key == "TouchEnable")
            touchEnabled = csdFlag(value);
        else if (key == "UserData")
            customProperty = value;
        else if (key == "FrameEvent")
            frameEvent = value;
        else if (widget && key == "CallBackType")
            callbackType = value;
        else if (widget && key == "CallBackName")
            callbackName = value;
        else if (key == "PositionPercentXEnabled")
            percentPosX = csdFlag(value);
        else if (key == "PositionPercentYEnabled")
            percentPosY = csdFlag(value);
        else if (key == "PercentWidthEnabled")
            percentWidth = csdFlag(value);
        else if (key == "PercentHeightEnabled")
            percentHeight = csdFlag(value);
        else if (key == "StretchWidthEnable")
            stretchWidth = csdFlag(value);
        else if (key == "StretchHeightEnable")
            stretchHeight = csdFlag(value);
        else if (key == "HorizontalEdge")
            hEdge = value;
        else if (key == "VerticalEdge")
            vEdge = value;
        else if (key == "LeftMargin")
            leftMargin = csdFloat(value);
        else if (key == "RightMargin")
            rightMargin = csdFloat(value);
        else if (key == "TopMargin")
            topMargin = csdFloat(value);
        else if (key == "BottomMargin")
            bottomMargin = csdFloat(value);
    }

    // Only direct children are looked at, and values are assigned one attribute at a time. When an
    // element is repeated, the later one overrides just the attributes it has.
    for (const tinyxml2::XMLElement* child = objectData ? objectData->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        const std::string element = child->Name();
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next()) {
            const std::string key = a->Name();
            const char* value = a->Value();
            if (element == "Position") {
                if (key == "X")
                    posX = csdFloat(value);
                else if (key == "Y")
                    posY = csdFloat(value);
            } else if (element == "Scale") {
                // Scale and AnchorPoint name their parts ScaleX and ScaleY, whereas the position
                // and size elements use X and Y, so the branches cannot be merged by name alone.
                if (key == "ScaleX")
                    scaleX = csdFloat(value);
                else if (key == "ScaleY")
                    scaleY = csdFloat(value);
            } else if (element == "AnchorPoint") {
                if (key == "ScaleX")
                    anchorX = csdFloat(value);
                else if (key == "ScaleY")
                    anchorY = csdFloat(value);
            } else if (element == "CColor") {
                if (key == "A")
                    colorA = lowByte(value);
                else if (key == "R")
                    colorR = lowByte(value);
                else if (key == "G")
                    colorG = lowByte(value);
                else if (key == "B")
                    colorB = lowByte(value);
            } else if (element == "Size") {
                if (key == "X")
                    width = csdFloat(value);
                else if (key == "Y")
                    height = csdFloat(value);
            } else if (element == "PrePosition") {
                // PrePosition and PreSize supply the percent values of the layout table, as
                // opposed to the absolute Position and Size above. Whether they take effect is
                // decided by the percent switches read from the attributes.
                if (key == "X")
                    prePosX = csdFloat(value);
                else if (key == "Y")
                    prePosY = csdFloat(value);
            } else if (element == "PreSize") {
                if (key == "X")
                    preSizeX = csdFloat(value);
                else if (key == "Y")
                    preSizeY = csdFloat(value);
            }
        }
    }

    // The strings made in the argument list are complete before the function body opens the table,
    // so nothing is nested. Which of the two is written first is up to the compiler, and that
    // affects only their place in the buffer.
    auto layout = cairn::CreateCSBLayoutComponentTable(
        *builder, percentPosX, percentPosY, prePosX, prePosY, percentWidth, percentHeight, preSizeX, preSizeY,
        stretchWidth, stretchHeight, builder->CreateString(hEdge), builder->CreateString(vEdge), leftMargin,
        rightMargin, topMargin, bottomMargin);
    const cairn::CSBVec2 skew(skewX, skewY), position(posX, posY), scale(scaleX, scaleY), anchor(anchorX, anchorY);
    // The constructor takes alpha first, then red, green and blue.
    const cairn::CSBColor color(colorA, colorR, colorG, colorB);
    const cairn::CSBSize size(width, height);
    auto nameOffset = builder->CreateString(name);
    auto frameEventOffset = builder->CreateString(frameEvent);
    auto customOffset = builder->CreateString(customProperty);
    // Default-constructed offsets are null, and FlatBuffers leaves out a field whose offset is
    // null. A plain node's table therefore lacks the callback fields, while a widget's has them
    // even if the texts are empty.
    flatbuffers::Offset<flatbuffers::String> typeOffset, callbackOffset;
    if (widget) {
        typeOffset = builder->CreateString(callbackType);
        callbackOffset = builder->CreateString(callbackName);
    }
    // The order follows the generated function, and the lone false after the flips is fixed, not
    // read from the document. The skew, position, scale, anchor, colour and size structs are
    // copied during the call, so passing the addresses of locals is enough.
    return cairn::CreateCSBNodeOptionsTable(*builder, nameOffset, static_cast<int32_t>(actionTag), &skew, zOrder,
                                            visible, alpha, tag, &position, &scale, &anchor, &color, &size, flipX,
                                            flipY, false, touchEnabled, frameEventOffset, customOffset, typeOffset,
                                            callbackOffset, layout);
}

}  // namespace nodeoptions

}  // namespace studio
