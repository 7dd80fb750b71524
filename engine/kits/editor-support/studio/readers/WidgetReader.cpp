/*
 * Applies the properties common to all widgets from a JSON object, a compact tree or a FlatBuffers
 * table, and offers the steps that derived readers build their own passes from. JSON and table
 * passes write straight to the widget. The compact pass meets its keys one at a time in file
 * order, so it gathers paired values in scratch fields: prepareBasicProperties loads them from the
 * widget, the key handlers overwrite them, and commitBasicProperties writes them back. Those
 * fields belong to the reader and not to the widget, so one widget must be committed before the
 * next is prepared. Two path helpers turn stored texture names into loadable ones.
 */
#include "editor-support/studio/readers/WidgetReader.h"

#include <cstdlib>
#include <new>
#include <unordered_map>

#include "base/ccUtils.h"
#include "director/Director.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/ReaderContext.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace studio {

namespace widgetreader {

// Present means there and not null, as the old files mean it.
bool present(const rapidjson::Value& v, const char* key) {
    // FindMember may only be called on an object, so any other kind of value is answered with
    // false first.
    if (!v.IsObject()) return false;
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && !it->value.IsNull();
}

// Builds a relative parameter for type 2 and a linear one for type 1. Any other type, or a failed
// creation, gives null, and the caller then leaves the widget's layout parameter alone.
cairn::ui::LayoutParameter* jsonLayoutParameter(const rapidjson::Value& layout) {
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    const int type = dict->getIntValue(layout, "type");
    cairn::ui::LayoutParameter* parameter = nullptr;
    if (type == 2) {
        auto* relative = cairn::ui::RelativeLayoutParameter::create();
        if (!relative) return nullptr;
        relative->setRelativeName(dict->getStringValue(layout, "relativeName", ""));
        relative->setRelativeToWidgetName(dict->getStringValue(layout, "relativeToName", ""));
        relative->setAlign(
            static_cast<cairn::ui::RelativeLayoutParameter::RelativeAlign>(dict->getIntValue(layout, "align")));
        parameter = relative;
    } else if (type == 1) {
        auto* linear = cairn::ui::LinearLayoutParameter::create();
        if (!linear) return nullptr;
        linear->setGravity(
            static_cast<cairn::ui::LinearLayoutParameter::LinearGravity>(dict->getIntValue(layout, "gravity")));
        parameter = linear;
    } else {
        return nullptr;
    }
    // Both kinds carry the same margins, so they are set once here. The file calls the bottom
    // margin marginDown.
    parameter->setMargin(
        cairn::ui::Margin(dict->getFloatValue(layout, "marginLeft"), dict->getFloatValue(layout, "marginTop"),
                          dict->getFloatValue(layout, "marginRight"), dict->getFloatValue(layout, "marginDown")));
    return parameter;
}

// The compact tree's common keys by name: one lookup instead of a compare
// against each known key for every key of every widget.
enum class CommonKey {
    // Stands for a key that isn't common; it lets applyBinaryCommonKey pass the key on to the next
    // handler.
    none,
    ignoreSize,
    sizeType,
    positionType,
    sizePercentX,
    sizePercentY,
    positionPercentX,
    positionPercentY,
    width,
    height,
    tag,
    actiontag,
    touchAble,
    name,
    x,
    y,
    scaleX,
    scaleY,
    rotation,
    visible,
    ZOrder,
    layoutParameter
};

// The map is built on the first call and kept. Keys must match exactly, including case: "ZOrder"
// is found, "zorder" gives none. A new common key needs an entry here, an enum value and a case in
// applyBinaryCommonKey.
CommonKey commonKeyOf(const std::string& key) {
    static const std::unordered_map<std::string, CommonKey> keys = {
        {"ignoreSize", CommonKey::ignoreSize},
        {"sizeType", CommonKey::sizeType},
        {"positionType", CommonKey::positionType},
        {"sizePercentX", CommonKey::sizePercentX},
        {"sizePercentY", CommonKey::sizePercentY},
        {"positionPercentX", CommonKey::positionPercentX},
        {"positionPercentY", CommonKey::positionPercentY},
        {"width", CommonKey::width},
        {"height", CommonKey::height},
        {"tag", CommonKey::tag},
        {"actiontag", CommonKey::actiontag},
        {"touchAble", CommonKey::touchAble},
        {"name", CommonKey::name},
        {"x", CommonKey::x},
        {"y", CommonKey::y},
        {"scaleX", CommonKey::scaleX},
        {"scaleY", CommonKey::scaleY},
        {"rotation", CommonKey::rotation},
        {"visible", CommonKey::visible},
        {"ZOrder", CommonKey::ZOrder},
        {"layoutParameter", CommonKey::layoutParameter},
    };
    auto it = keys.find(key);
    return it == keys.end() ? CommonKey::none : it->second;
}

}  // namespace widgetreader

// Sets up the text converters that the compact pass shares with derived readers, so that numbers
// and flags are read alike everywhere.
WidgetReader::WidgetReader() {
    intFromString = [](const std::string& text) { return cairn::utils::atoi(text.c_str()); };
    // Only the number 1 is true, so "0" and "2" both read as false. The lambda holds this reader's
    // address and calls its intFromString, so it is tied to this one object.
    boolFromString = [this](const std::string& text) { return intFromString(text) == 1; };
    floatFromString = [](const std::string& text) { return static_cast<float>(cairn::utils::atof(text.c_str())); };
}

// Most values are written even when their key is absent, using the helper's default or the one
// given here. ignoreSize, visible and the layout parameter are exceptions: without them the widget
// keeps what it has. Colour, opacity, anchor and flips are left to applyJsonColorProperties, which
// a derived reader calls after its own properties.
void WidgetReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    if (!widget) return;
    using widgetreader::present;
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    if (present(options, "ignoreSize")) widget->ignoreContentAdaptWithSize(dict->getBoolValue(options, "ignoreSize"));
    widget->setSizeType(static_cast<cairn::ui::Widget::SizeType>(dict->getIntValue(options, "sizeType")));
    widget->setPositionType(static_cast<cairn::ui::Widget::PositionType>(dict->getIntValue(options, "positionType")));
    widget->setSizePercent(
        cairn::Vec2(dict->getFloatValue(options, "sizePercentX"), dict->getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(cairn::Vec2(dict->getFloatValue(options, "positionPercentX"),
                                           dict->getFloatValue(options, "positionPercentY")));
    // A widget adapted to the screen takes the window's size, and its stored width and height are
    // not read at all.
    if (present(options, "adaptScreen") && dict->getBoolValue(options, "adaptScreen"))
        widget->setContentSize(cairn::Director::getInstance()->getWinSize());
    else
        widget->setContentSize(
            cairn::Size(dict->getFloatValue(options, "width"), dict->getFloatValue(options, "height")));
    widget->setTag(dict->getIntValue(options, "tag"));
    widget->setActionTag(dict->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(dict->getBoolValue(options, "touchAble"));
    widget->setName(dict->getStringValue(options, "name", "default"));
    widget->setPosition(cairn::Vec2(dict->getFloatValue(options, "x"), dict->getFloatValue(options, "y")));
    // Scale needs an explicit start of 1, since a scale of 0 would shrink the widget to nothing.
    widget->setScaleX(dict->getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(dict->getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(dict->getFloatValue(options, "rotation"));
    if (present(options, "visible")) widget->setVisible(dict->getBoolValue(options, "visible"));
    widget->setLocalZOrder(dict->getIntValue(options, "ZOrder"));
    const rapidjson::Value& layout = dict->getSubValue(options, "layoutParameter");
    // Covers an entry without a layoutParameter as well as one of the wrong kind;
    // jsonLayoutParameter reads members and needs an object.
    if (layout.IsObject()) {
        if (cairn::ui::LayoutParameter* parameter = widgetreader::jsonLayoutParameter(layout))
            widget->setLayoutParameter(parameter);
    }
}

// Kept apart from the common pass so that a derived reader can run it last, as TextReader does.
// Opacity is touched only if stored, but the colour is written each time, and a missing channel
// counts as 255.
void WidgetReader::applyJsonColorProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    if (!widget) return;
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    // The mask keeps the low eight bits: 255 stays 255, while 256 becomes 0.
    if (widgetreader::present(options, "opacity"))
        widget->setOpacity(static_cast<uint8_t>(dict->getIntValue(options, "opacity") & 0xff));
    widget->setColor(cairn::Color3B(static_cast<uint8_t>(dict->getIntValue(options, "colorR", 255) & 0xff),
                                    static_cast<uint8_t>(dict->getIntValue(options, "colorG", 255) & 0xff),
                                    static_cast<uint8_t>(dict->getIntValue(options, "colorB", 255) & 0xff)));
    applyJsonAnchorPoint(widget, options);
    const bool flipX = dict->getBoolValue(options, "flipX");
    const bool flipY = dict->getBoolValue(options, "flipY");
    widget->setFlippedX(flipX);
    widget->setFlippedY(flipY);
}

// Each half may be stored alone: with only anchorPointX, y keeps the widget's current value. With
// neither, the anchor isn't set at all, which preserves the one the widget type chose.
void WidgetReader::applyJsonAnchorPoint(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    if (!widget) return;
    const bool hasX = widgetreader::present(options, "anchorPointX");
    const bool hasY = widgetreader::present(options, "anchorPointY");
    if (!hasX && !hasY) return;
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    // This is a reference into the widget. It is still good when used, because the new Vec2 is
    // complete before the setter runs.
    const cairn::Vec2& current = widget->getAnchorPoint();
    widget->setAnchorPoint(cairn::Vec2(hasX ? dict->getFloatValue(options, "anchorPointX", current.x) : current.x,
                                       hasY ? dict->getFloatValue(options, "anchorPointY", current.y) : current.y));
}

// The whole compact pass for a widget that has only common keys; colour keys are not looked at
// here. Derived readers don't call it, since it would commit before their own keys are read. They
// run prepareBasicProperties, forEachBinaryKey and commitBasicProperties themselves.
void WidgetReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    if (!widget || !loader) return;
    prepareBasicProperties(widget);
    int count = 0;
    stExpCompactNode* children = CompactLoader::memberChildren(loader, node, &count);
    for (int i = 0; i < count; ++i) applyBinaryCommonKey(widget, loader, children[i].getName(loader), &children[i]);
    commitBasicProperties(widget);
}

// Offers each child key to the common handler, then the colour handler, then the caller's, and
// stops at the first that takes it. With widgetKeys false every key goes straight to the caller.
// With it true, the caller must have prepared the scratch fields and must commit them afterwards,
// as TextReader does.
void WidgetReader::forEachBinaryKey(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node,
                                    bool widgetKeys, const BinaryKeyHandler& apply) {
    int count = 0;
    stExpCompactNode* children = CompactLoader::memberChildren(loader, node, &count);
    for (int i = 0; i < count; ++i) {
        stExpCompactNode* child = &children[i];
        const std::string key = child->getName(loader);
        // A taken key ends here, so a derived reader can't see or override a common key through
        // its handler.
        if (widgetKeys && applyBinaryCommonKey(widget, loader, key, child)) continue;
        const std::string value = child->getValue(loader);
        if (widgetKeys && applyBinaryColorKey(widget, key, value)) continue;
        apply(key, value, child);
    }
}

// Returns true when the key is a common one, so the caller stops looking. Values that stand alone,
// such as tag or rotation, go to the widget at once. Halves of a pair, such as x and y, wait in
// the scratch fields, because the other half may come later or not at all.
bool WidgetReader::applyBinaryCommonKey(cairn::ui::Widget* widget, CompactLoader* loader, const std::string& key,
                                        stExpCompactNode* child) {
    const std::string value = child->getValue(loader);
    switch (widgetreader::commonKeyOf(key)) {
        case widgetreader::CommonKey::ignoreSize:
            widget->ignoreContentAdaptWithSize(boolFromString(value));
            break;
        case widgetreader::CommonKey::sizeType:
            widget->setSizeType(static_cast<cairn::ui::Widget::SizeType>(intFromString(value)));
            break;
        case widgetreader::CommonKey::positionType:
            widget->setPositionType(static_cast<cairn::ui::Widget::PositionType>(intFromString(value)));
            break;
        case widgetreader::CommonKey::sizePercentX:
            // The two percentages are set together in the commit; a file with only this one keeps
            // the widget's own y percentage.
            pendingSizePercentX = floatFromString(value);
            break;
        case widgetreader::CommonKey::sizePercentY:
            pendingSizePercentY = floatFromString(value);
            break;
        case widgetreader::CommonKey::positionPercentX:
            pendingPositionPercentX = floatFromString(value);
            break;
        case widgetreader::CommonKey::positionPercentY:
            pendingPositionPercentY = floatFromString(value);
            break;
        case widgetreader::CommonKey::width:
            // Width and height only wait here. The commit may still replace them with the window's
            // size, or drop them if the widget measures itself.
            pendingWidth = floatFromString(value);
            break;
        case widgetreader::CommonKey::height:
            pendingHeight = floatFromString(value);
            break;
        case widgetreader::CommonKey::tag:
            widget->setTag(intFromString(value));
            break;
        case widgetreader::CommonKey::actiontag:
            widget->setActionTag(intFromString(value));
            break;
        case widgetreader::CommonKey::touchAble:
            widget->setTouchEnabled(boolFromString(value));
            break;
        case widgetreader::CommonKey::name:
            // An empty name becomes "default", the name the JSON pass gives when none is stored.
            widget->setName(value.empty() ? std::string("default") : value);
            break;
        case widgetreader::CommonKey::x:
            pendingPosition.x = floatFromString(value);
            break;
        case widgetreader::CommonKey::y:
            pendingPosition.y = floatFromString(value);
            break;
        case widgetreader::CommonKey::scaleX:
            widget->setScaleX(floatFromString(value));
            break;
        case widgetreader::CommonKey::scaleY:
            widget->setScaleY(floatFromString(value));
            break;
        case widgetreader::CommonKey::rotation:
            widget->setRotation(floatFromString(value));
            break;
        case widgetreader::CommonKey::visible:
            widget->setVisible(boolFromString(value));
            break;
        case widgetreader::CommonKey::ZOrder:
            widget->setLocalZOrder(intFromString(value));
            break;
        case widgetreader::CommonKey::layoutParameter: {
            // Both kinds are created before the children are read, because "type" may come after
            // "gravity" or "align". Each child fills the parameter it belongs to, and the type
            // picks one of the two at the end.
            auto* linear = cairn::ui::LinearLayoutParameter::create();
            auto* relative = cairn::ui::RelativeLayoutParameter::create();
            // The key still counts as handled, so it isn't offered to the colour handler or the
            // derived reader.
            if (!linear || !relative) return true;
            cairn::ui::Margin margin;
            // -1 matches neither kind, so a layout without a type leaves the widget's parameter as
            // it was.
            int type = -1;
            int count = 0;
            stExpCompactNode* items = CompactLoader::memberChildren(loader, child, &count);
            for (int i = 0; i < count; ++i) {
                const std::string name = items[i].getName(loader);
                const std::string text = items[i].getValue(loader);
                if (name == "type")
                    type = intFromString(text);
                else if (name == "gravity")
                    linear->setGravity(
                        static_cast<cairn::ui::LinearLayoutParameter::LinearGravity>(intFromString(text)));
                else if (name == "relativeName")
                    relative->setRelativeName(text);
                else if (name == "relativeToName")
                    relative->setRelativeToWidgetName(text);
                else if (name == "align")
                    relative->setAlign(
                        static_cast<cairn::ui::RelativeLayoutParameter::RelativeAlign>(intFromString(text)));
                else if (name == "marginLeft")
                    margin.left = floatFromString(text);
                else if (name == "marginTop")
                    margin.top = floatFromString(text);
                else if (name == "marginRight")
                    margin.right = floatFromString(text);
                else if (name == "marginDown")
                    margin.bottom = floatFromString(text);
            }
            // The margin is complete only after the loop, so both candidates get it here, before
            // one is chosen.
            linear->setMargin(margin);
            relative->setMargin(margin);
            if (type == 1)
                widget->setLayoutParameter(linear);
            else if (type == 2)
                widget->setLayoutParameter(relative);
            break;
        }
        case widgetreader::CommonKey::none:
            // Not a common key: the caller goes on to the colour handler.
            return false;
    }
    return true;
}

// Second in line after the common keys, with the same meaning of the result. Flips act at once;
// colour channels, opacity and anchor wait for the commit, since their parts come as separate
// keys.
bool WidgetReader::applyBinaryColorKey(cairn::ui::Widget* widget, const std::string& key, const std::string& value) {
    if (key == "opacity") {
        // Held as a full int; the cut to eight bits happens in the commit.
        pendingOpacity = intFromString(value);
    } else if (key == "colorR") {
        // Channels are cut to their low eight bits right away: 300 becomes 44.
        pendingColor.r = static_cast<uint8_t>(intFromString(value) & 0xff);
    } else if (key == "colorG") {
        pendingColor.g = static_cast<uint8_t>(intFromString(value) & 0xff);
    } else if (key == "colorB") {
        pendingColor.b = static_cast<uint8_t>(intFromString(value) & 0xff);
    } else if (key == "flipX") {
        widget->setFlippedX(boolFromString(value));
    } else if (key == "flipY") {
        widget->setFlippedY(boolFromString(value));
    } else if (key == "anchorPointX") {
        pendingAnchorPoint.x = floatFromString(value);
    } else if (key == "anchorPointY") {
        pendingAnchorPoint.y = floatFromString(value);
    } else if (key == "adaptScreen") {
        // Only noted here, since width and height may still follow. Applying the window's size in
        // the commit makes it win in any key order.
        adaptToScreen = boolFromString(value);
    } else {
        return false;
    }
    return true;
}

// First step of a compact pass. It loads the scratch fields from the widget, so that the commit
// can write every one of them without knowing which keys were present.
void WidgetReader::prepareBasicProperties(cairn::ui::Widget* widget) {
    // Every scratch field starts from this widget, so a key the widget lacks
    // keeps its own value rather than the one the previous widget left.
    const cairn::Size& size = widget->getContentSize();
    pendingWidth = size.width;
    pendingHeight = size.height;
    const cairn::Vec2 sizePercent = widget->getSizePercent();
    pendingSizePercentX = sizePercent.x;
    pendingSizePercentY = sizePercent.y;
    const cairn::Vec2 positionPercent = widget->getPositionPercent();
    pendingPositionPercentX = positionPercent.x;
    pendingPositionPercentY = positionPercent.y;
    // Reset by hand, as the widget has no such state to read; left over, it would stretch the next
    // widget to the window.
    adaptToScreen = false;
    pendingPosition = widget->getPosition();
    // Colour alone starts from white and not from the widget. A file with only colorR 0 therefore
    // ends as 0, 255, 255, the same rule as in the JSON pass.
    pendingColor = cairn::Color3B(255, 255, 255);
    widget->setColor(pendingColor);
    pendingOpacity = widget->getOpacity();
    pendingAnchorPoint = widget->getAnchorPoint();
}

// Last step of a compact pass, valid only for the widget that was prepared last. Values whose keys
// were absent are written back as prepareBasicProperties found them, apart from the colour.
void WidgetReader::commitBasicProperties(cairn::ui::Widget* widget) {
    widget->setPositionPercent(cairn::Vec2(pendingPositionPercentX, pendingPositionPercentY));
    widget->setSizePercent(cairn::Vec2(pendingSizePercentX, pendingSizePercentY));
    if (adaptToScreen) {
        const cairn::Size& win = cairn::Director::getInstance()->getWinSize();
        pendingWidth = win.width;
        pendingHeight = win.height;
    }
    widget->setColor(pendingColor);
    widget->setOpacity(static_cast<uint8_t>(pendingOpacity & 0xff));
    // The test uses the flag as it stands after all keys, so "ignoreSize" may come before or after
    // "width". A widget that measures itself gets no stored size; the JSON pass, by contrast, sets
    // the size without this test.
    if (!widget->isIgnoreContentAdaptWithSize()) widget->setContentSize(cairn::Size(pendingWidth, pendingHeight));
    widget->setPosition(pendingPosition);
    widget->setAnchorPoint(pendingAnchorPoint);
}

// A PLIST name is returned as it stands, while a LOCAL one is put behind the context's file path.
// A missing key gives an empty string.
std::string WidgetReader::resolveJsonResourcePath(const rapidjson::Value& options, const char* key,
                                                  cairn::ui::Widget::TextureResType type) const {
    const char* name = JsonDictHelper::getInstance()->getStringValue(options, key);
    if (!name) return std::string();
    switch (type) {
        case cairn::ui::Widget::TextureResType::PLIST:
            return name;
        case cairn::ui::Widget::TextureResType::LOCAL: {
            ReaderContext* context = ReaderContext::getInstance();
            // Joined without a separator, so the file path has to end in one: "ui/" and "a.png"
            // give "ui/a.png". Without a context the bare name is used.
            return context ? context->getFilePath() + name : std::string(name);
        }
    }
    return std::string();
}

// The compact counterpart of resolveJsonResourcePath, with the same treatment of the two kinds.
// The name isn't the node's own value but that of its first child.
std::string WidgetReader::resolveBinaryResourcePath(CompactLoader* loader, stExpCompactNode* node,
                                                    cairn::ui::Widget::TextureResType type) const {
    const std::string name = binaryChildValue(loader, node, 0);
    // A name of one or two characters counts as no name, so "ab" gives an empty path and "abc" is
    // used.
    if (name.size() < 3) return std::string();
    switch (type) {
        case cairn::ui::Widget::TextureResType::PLIST:
            return name;
        case cairn::ui::Widget::TextureResType::LOCAL: {
            ReaderContext* context = ReaderContext::getInstance();
            return context ? context->getFilePath() + name : name;
        }
    }
    return std::string();
}

// Gives an empty string for an index outside the children. A node without children has a count of
// 0, so every index fails the test and the array isn't touched.
std::string WidgetReader::binaryChildValue(CompactLoader* loader, stExpCompactNode* node, int index) {
    int count = 0;
    stExpCompactNode* children = CompactLoader::memberChildren(loader, node, &count);
    if (index < 0 || index >= count) return std::string();
    return children[index].getValue(loader);
}

// Maps 0 to LOCAL and 1 to PLIST. Any other number also returns LOCAL but sets known to false, so
// a caller that cares must look at the flag. The pointer is written without a test and can't be
// null.
cairn::ui::Widget::TextureResType WidgetReader::textureKindOf(int value, bool* known) {
    *known = value == 0 || value == 1;
    return value == 1 ? cairn::ui::Widget::TextureResType::PLIST : cairn::ui::Widget::TextureResType::LOCAL;
}

flatbuffers::Offset<flatbuffers::Table> WidgetReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder) {
    // Widgets share the node options table, so the node builder does the work. Only the offset's
    // type changes here; it still points to the same place in the buffer.
    return flatbuffers::Offset<flatbuffers::Table>(nodeoptions::buildFromCsd(objectData, builder, true).o);
}

bool WidgetReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const {
    return nodeoptions::verify(verifier, options);
}

// Sets a widget fully from its node options, with a fallback for each struct the table lacks.
// Derived readers pass the widget options nested in their own table. They must set their size mode
// after this call, because it always leaves ignore-size off with the stored size in force.
void WidgetReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::Widget* widget = nullptr;
    const auto* options = optionsFor(table, node, &widget);
    if (!options) return;
    // FlatBuffers gives null for a struct that wasn't stored. The references below may bind to
    // these two locals, so both have to live to the end of the method.
    const cairn::CSBVec2 zero(0, 0);
    const cairn::CSBVec2 one(1, 1);
    const cairn::CSBVec2& position = options->position() ? *options->position() : zero;
    // A missing scale reads as 1 and not 0, so the widget stays at its natural size.
    const cairn::CSBVec2& scale = options->scale() ? *options->scale() : one;
    const cairn::CSBVec2& skew = options->rotationSkew() ? *options->rotationSkew() : zero;
    const cairn::CSBVec2& anchor = options->anchorPoint() ? *options->anchorPoint() : zero;
    const cairn::CSBSize size = options->size() ? *options->size() : cairn::CSBSize(0, 0);
    const cairn::CSBColor color = options->color() ? *options->color() : cairn::CSBColor(255, 255, 255, 255);
    auto text = [](const flatbuffers::String* s) { return s ? s->str() : std::string(); };

    widget->setCascadeColorEnabled(true);
    widget->setCascadeOpacityEnabled(true);
    // The anchor is held at the origin while size and position are set; the stored one follows
    // further down.
    widget->setAnchorPoint(cairn::Vec2(0, 0));
    // With unify-size on, the stored flag only makes the widget re-apply its
    // custom size; it always ends with ignore-size off.
    widget->setUnifySizeEnabled(true);
    widget->ignoreContentAdaptWithSize(options->ignoreSize());
    widget->setUnifySizeEnabled(false);
    widget->setLayoutComponentEnabled(true);
    // With unify-size off again, this fixes the mode for good, so the stored size on the next line
    // isn't replaced by a measured one.
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(cairn::Size(size.width(), size.height()));
    widget->setTag(options->tag());
    widget->setActionTag(options->actionTag());
    // The custom property goes into an extension component together with the action tag, which is
    // the same value the widget itself just got.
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
    // Opacity comes from the table's own alpha field; the alpha inside the stored colour isn't
    // used.
    widget->setOpacity(options->alpha());
    widget->setAnchorPoint(cairn::Vec2(anchor.x(), anchor.y()));
    widget->setFlippedX(options->flipX());
    widget->setFlippedY(options->flipY());
    widget->setCallbackType(text(options->callBackType()));
    widget->setCallbackName(text(options->callBackName()));
    // Runs last, when size, position and anchor already have their stored values. Without a layout
    // component in the table the widget simply keeps those.
    if (options->layoutComponent()) nodeoptions::applyLayoutComponent(widget, options->layoutComponent());
}

// Returns null if creation fails. A widget whose options can't be used is still returned, with its
// creation values.
cairn::Node* WidgetReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::Widget* widget = cairn::ui::Widget::create();
    if (widget) applyOptions(widget, options);
    return widget;
}

CAIRN_REGISTER_STUDIO_TYPE(WidgetReader, "WidgetReader");

}  // namespace studio
