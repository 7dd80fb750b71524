/*
 * Writes, verifies and applies the options table shared by plain widgets, and creates a widget
 * from it. The table's layout belongs to the nodeoptions helpers: building from XML and verifying
 * are passed on to them, and applyOptions reads the same CSBNodeOptionsTable back and sets the
 * widget property by property. createNodeFromOptions is a fresh widget followed by applyOptions.
 * One shared instance serves all callers of getInstance, and the constructor fills the text
 * converters that subclasses inherit.
 */
#include "editor-support/studio/WidgetReader.h"

#include <cstdlib>
#include <new>

#include "base/ccUtils.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "ui/Widget.h"

namespace studio {

namespace widgetreader {
// Null until getInstance first succeeds; nothing here deletes it.
WidgetReader* s_instance = nullptr;
}

WidgetReader* WidgetReader::getInstance() {
    if (!widgetreader::s_instance) widgetreader::s_instance = new (std::nothrow) WidgetReader();
    return widgetreader::s_instance;
}

// Despite its name this hands out the shared instance, so two calls return the same object.
cairn::Ref* WidgetReader::createInstance() { return getInstance(); }

WidgetReader::WidgetReader() {
    // atoi reads leading digits and stops: "12px" gives 12 and "abc" gives 0.
    intFromString = [](const std::string& text) { return std::atoi(text.c_str()); };
    // Goes through intFromString at call time, so a subclass that replaces that converter changes
    // this one too. Only the number 1 is true: "1" gives true, while "2" and "true" give false.
    // The lambda holds this pointer, so it is tied to the object that made it.
    boolFromString = [this](const std::string& text) { return intFromString(text) == 1; };
    floatFromString = [](const std::string& text) { return static_cast<float>(cairn::utils::atof(text.c_str())); };
}

void WidgetReader::applyJsonProperties(cairn::ui::Widget*, const rapidjson::Value&) {}

void WidgetReader::applyJsonColorProperties(cairn::ui::Widget*, const rapidjson::Value&) {}

void WidgetReader::applyBinaryProperties(cairn::ui::Widget*, CompactLoader*, stExpCompactNode*) {}

flatbuffers::Offset<flatbuffers::Table> WidgetReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder) {
    // Only the raw offset is carried over into the general Table type. The real type is lost here,
    // and applyOptions has to cast back to it.
    return flatbuffers::Offset<flatbuffers::Table>(nodeoptions::buildFromCsd(objectData, builder, true).o);
}

bool WidgetReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const {
    return nodeoptions::verify(verifier, options);
}

// Applies the stored values in a fixed order: sizing mode and size first, then identity, touch,
// transform, colors and callbacks, and the layout component last. A null table leaves the widget
// as it was.
void WidgetReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    auto* widget = dynamic_cast<cairn::ui::Widget*>(node);
    if (!widget || !table) return;
    // The cast checks nothing at run time; the table must be the kind buildOptionsFromCsd writes
    // and verifyOptions accepts.
    const auto* options = reinterpret_cast<const cairn::CSBNodeOptionsTable*>(table);
    const cairn::CSBVec2 zero(0, 0);
    const cairn::CSBVec2 one(1, 1);
    // FlatBuffers returns null for a struct field that was not stored. Position, skew and anchor
    // then fall back to 0, scale to 1, size to 0 by 0 and color to opaque white. The references
    // point into the buffer or at the two locals, so they must not outlive this call.
    const cairn::CSBVec2& position = options->position() ? *options->position() : zero;
    const cairn::CSBVec2& scale = options->scale() ? *options->scale() : one;
    const cairn::CSBVec2& skew = options->rotationSkew() ? *options->rotationSkew() : zero;
    const cairn::CSBVec2& anchor = options->anchorPoint() ? *options->anchorPoint() : zero;
    const cairn::CSBSize size = options->size() ? *options->size() : cairn::CSBSize(0, 0);
    const cairn::CSBColor color = options->color() ? *options->color() : cairn::CSBColor(255, 255, 255, 255);
    // An absent string becomes an empty one, so the setters below never get a null.
    auto text = [](const flatbuffers::String* s) { return s ? s->str() : std::string(); };

    widget->setCascadeColorEnabled(true);
    widget->setCascadeOpacityEnabled(true);
    widget->setAnchorPoint(cairn::Vec2(0, 0));
    // With unify-size on, the stored flag only makes the widget re-apply its
    // custom size; it always ends with ignore-size off.
    widget->setUnifySizeEnabled(true);
    widget->ignoreContentAdaptWithSize(options->ignoreSize());
    widget->setUnifySizeEnabled(false);
    widget->setLayoutComponentEnabled(true);
    widget->ignoreContentAdaptWithSize(false);
    // Set only after ignore-size has been switched off for good, so the stored size is the last
    // word on sizing before the layout component.
    widget->setContentSize(cairn::Size(size.width(), size.height()));
    widget->setTag(options->tag());
    widget->setActionTag(options->actionTag());
    attachComExtensionData(widget, text(options->customProperty()), options->actionTag());
    widget->setTouchEnabled(options->touchEnabled());
    widget->setName(text(options->name()));
    widget->setPosition(cairn::Vec2(position.x(), position.y()));
    widget->setScaleX(scale.x());
    widget->setScaleY(scale.y());
    widget->setRotationSkewX(skew.x());
    widget->setRotationSkewY(skew.y());
    widget->setVisible(options->visible());
    widget->setLocalZOrder(options->zOrder());
    widget->setColor(cairn::Color3B(color.r(), color.g(), color.b()));
    // Opacity comes from the table's own alpha field; the alpha inside the color struct is not
    // used.
    widget->setOpacity(options->alpha());
    widget->setAnchorPoint(cairn::Vec2(anchor.x(), anchor.y()));
    widget->setFlippedX(options->flipX());
    widget->setFlippedY(options->flipY());
    widget->setCallbackType(text(options->callBackType()));
    widget->setCallbackName(text(options->callBackName()));
    // Comes last because it works on a widget whose position, size and anchor are already set. A
    // table without a layout component leaves those plain values in force.
    if (options->layoutComponent()) nodeoptions::applyLayoutComponent(widget, options->layoutComponent());
}

// Null options still give a widget, with the state create() left it in. The result is null only
// when the widget could not be created.
cairn::Node* WidgetReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::Widget* widget = cairn::ui::Widget::create();
    if (widget) applyOptions(widget, options);
    return widget;
}

CAIRN_REGISTER_STUDIO_TYPE(WidgetReader, "WidgetReader");

}  // namespace studio
