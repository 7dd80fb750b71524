/*
 * Turns panels between the studio forms and live Layout widgets: a .csd element is gathered into a
 * PanelCsd and written as an options table, and a table, a JSON object or a binary node tree is
 * applied to a Layout. The common properties are left to WidgetReader, while the code here handles
 * the background, clipping, size and layout type. Numbers from files are narrowed by the small
 * helpers in layoutreader before they become channels or enum values. Start values differ between
 * the forms, so a property left out does not give the same result in each of them.
 */
#include "editor-support/studio/readers/LayoutReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/ccUtils.h"
#include "director/Director.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderContext.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/UIScrollView.h"

namespace studio {

namespace layoutreader {

using TexType = cairn::ui::Widget::TextureResType;

// Keeps the low eight bits and does not clamp: 300 becomes 44, 256 becomes 0 and -1 becomes 255.
uint8_t lowByte(int value) { return static_cast<uint8_t>(value & 0xff); }

cairn::Color3B rgbOf(const cairn::CSBColor* color) {
    // A colour a damaged table left out reads as the converter's black.
    return color ? cairn::Color3B(color->r(), color->g(), color->b()) : cairn::Color3B(0, 0, 0);
}

// Starts from the colour passed in, so a channel without an attribute keeps its value, but the
// alpha is set to 255 each time. Black with only G="128" becomes (255, 0, 128, 0) in the order
// alpha, red, green, blue.
void readRgb(const tinyxml2::XMLElement* element, cairn::CSBColor* color) {
    uint8_t r = color->r(), g = color->g(), b = color->b();
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "R") == 0)
            r = lowByte(cairn::utils::atoi(a->Value()));
        else if (std::strcmp(a->Name(), "G") == 0)
            g = lowByte(cairn::utils::atoi(a->Value()));
        else if (std::strcmp(a->Name(), "B") == 0)
            b = lowByte(cairn::utils::atoi(a->Value()));
    }
    *color = cairn::CSBColor(255, r, g, b);
}

// The cast relies on the enum values being equal to the stored numbers: 2 passes through, while 0,
// 3 and negative numbers end as NONE.
cairn::ui::Layout::BackGroundColorType colorTypeOf(int value) {
    // Types past the three a panel knows draw no colour.
    return value == 1 || value == 2 ? static_cast<cairn::ui::Layout::BackGroundColorType>(value)
                                    : cairn::ui::Layout::BackGroundColorType::NONE;
}

// The range check keeps the cast from making a value outside 0 to 3: a stored 4 or -1 becomes
// ABSOLUTE.
cairn::ui::Layout::Type layoutTypeOf(int value) {
    return value >= 0 && value <= 3 ? static_cast<cairn::ui::Layout::Type>(value) : cairn::ui::Layout::Type::ABSOLUTE;
}

}  // namespace layoutreader

// The result tells a reader that shares this struct whether the attribute was used here or is left
// for its own fields. LayoutReader::buildOptionsFromCsd ignores it, so unknown attributes are
// passed over.
bool LayoutReader::PanelCsd::readAttribute(const char* name, const char* value) {
    using layoutreader::lowByte;
    // Each inset attribute rebuilds the struct with one member replaced and the other three
    // carried over, so they may come in any order: Scale9OriginX="5" and then Scale9Width="20"
    // give (5, 0, 20, 0). The opacity wraps like a colour channel, so 256 is stored as 0.
    if (std::strcmp(name, "ClipAble") == 0)
        clip = readerresources::isTrue(value);
    else if (std::strcmp(name, "ComboBoxIndex") == 0)
        colorType = cairn::utils::atoi(value);
    else if (std::strcmp(name, "BackColorAlpha") == 0)
        opacity = lowByte(cairn::utils::atoi(value));
    else if (std::strcmp(name, "Scale9Enable") == 0)
        scale9 = readerresources::isTrue(value);
    else if (std::strcmp(name, "Scale9OriginX") == 0)
        insets = cairn::CSBCapInsets(static_cast<float>(std::atof(value)), insets.y(), insets.width(), insets.height());
    else if (std::strcmp(name, "Scale9OriginY") == 0)
        insets = cairn::CSBCapInsets(insets.x(), static_cast<float>(std::atof(value)), insets.width(), insets.height());
    else if (std::strcmp(name, "Scale9Width") == 0)
        insets = cairn::CSBCapInsets(insets.x(), insets.y(), static_cast<float>(std::atof(value)), insets.height());
    else if (std::strcmp(name, "Scale9Height") == 0)
        insets = cairn::CSBCapInsets(insets.x(), insets.y(), insets.width(), static_cast<float>(std::atof(value)));
    else
        return false;
    return true;
}

// Must run before a table builder is opened on the same buffer, since the record cannot be written
// inside an open table. A panel without a FileData child still gets a record, with an empty path
// and plist and type 0.
flatbuffers::Offset<cairn::CSBResourceData> LayoutReader::PanelCsd::writeImage(
    flatbuffers::FlatBufferBuilder* builder) const {
    readerresources::CsdResource image;
    image.path = path;
    image.plist = plist;
    image.type = resourceType;
    return readerresources::writeResource(builder, image);
}

// True means that the element belongs to the panel, even when its content is dropped, as with a
// Size while nine-slice is off. Calls build up state, so a repeated element changes just the parts
// it names.
bool LayoutReader::PanelCsd::readChild(const tinyxml2::XMLElement* e, flatbuffers::FlatBufferBuilder* builder) {
    const char* name = e->Name();
    if (std::strcmp(name, "Size") == 0) {
        // Attributes are read first, so the flag is final here.
        if (!scale9) return true;
        // An axis without an attribute keeps its earlier value: X="200" alone gives 200 by 0 on a
        // fresh panel.
        float width = scale9Size.width(), height = scale9Size.height();
        if (const char* x = e->Attribute("X")) width = static_cast<float>(std::atof(x));
        if (const char* y = e->Attribute("Y")) height = static_cast<float>(std::atof(y));
        scale9Size = cairn::CSBSize(width, height);
    } else if (std::strcmp(name, "SingleColor") == 0) {
        layoutreader::readRgb(e, &solid);
    } else if (std::strcmp(name, "FirstColor") == 0) {
        layoutreader::readRgb(e, &start);
    } else if (std::strcmp(name, "EndColor") == 0) {
        layoutreader::readRgb(e, &end);
    } else if (std::strcmp(name, "ColorVector") == 0) {
        // The start vector is (0, -0.5), so ScaleX="1" alone gives (1, -0.5).
        float x = vector.x(), y = vector.y();
        if (const char* sx = e->Attribute("ScaleX")) x = static_cast<float>(std::atof(sx));
        if (const char* sy = e->Attribute("ScaleY")) y = static_cast<float>(std::atof(sy));
        vector = cairn::CSBVec2(x, y);
    } else if (std::strcmp(name, "FileData") == 0) {
        ReaderContext* context = ReaderContext::getInstance();
        // The type carries over to a later element without one.
        if (const char* p = e->Attribute("Path")) path = p;
        // Kept apart from the plist member, because the list in the context gets this element's
        // own plist and not one carried over from an earlier FileData.
        const char* elementPlist = e->Attribute("Plist");
        if (elementPlist) plist = elementPlist;
        // Without a context the type text cannot be looked up, and 1 is stored for it.
        if (const char* type = e->Attribute("Type")) resourceType = context ? context->resourceTypeFromCsd(type) : 1;
        // Type 1 adds an entry even when the element names no plist; the entry is then an empty
        // string. Creating a string here is allowed because no table is open while the children
        // are read.
        if (resourceType == 1 && context) context->appendPlist(builder->CreateString(elementPlist ? elementPlist : ""));
    } else {
        return false;
    }
    return true;
}

// Returns an empty offset when an argument or the common reader is missing. All nested data is
// written first, and the panel's own table is opened last.
flatbuffers::Offset<flatbuffers::Table> LayoutReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    PanelCsd panel;
    // Running this loop after the children would lose the nine-slice size, because readChild drops
    // Size while the flag is still false.
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next())
        panel.readAttribute(a->Name(), a->Value());
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement())
        panel.readChild(e, builder);
    auto imageData = panel.writeImage(builder);
    // From here until Finish nothing but fields may be added: the image record and the common
    // options must already be in the buffer.
    cairn::CSBPanelOptionsTableBuilder table(*builder);
    // The panel has no fields of its own between the two runs, so addFlags follows directly.
    panel.addFields(table, imageData, widgetOptions);
    panel.addFlags(table);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

const cairn::CSBNodeOptionsTable* LayoutReader::applyPanelOptions(cairn::ui::Layout* layout,
                                                                  const cairn::CSBPanelOptionsTable* options) {
    layout->setClippingEnabled(options->clipEnabled());
    layout->setBackGroundImageScale9Enabled(options->backGroundScale9Enabled());
    // Structs a damaged table left out read as the converter's start values.
    const cairn::CSBVec2 vector = options->colorVector() ? *options->colorVector() : cairn::CSBVec2(0, -0.5f);
    layout->setBackGroundColorVector(cairn::Vec2(vector.x(), vector.y()));
    layout->setBackGroundColorType(layoutreader::colorTypeOf(options->colorType()));
    // The pair sets the start and end of the gradient and the single colour below sets the solid
    // fill. Both are handed over whatever the colour type is.
    layout->setBackGroundColor(layoutreader::rgbOf(options->bgStartColor()),
                               layoutreader::rgbOf(options->bgEndColor()));
    layout->setBackGroundColor(layoutreader::rgbOf(options->bgColor()));
    layout->setBackGroundColorOpacity(options->bgColorOpacity());
    std::string path;
    cairn::ui::Widget::TextureResType kind = cairn::ui::Widget::TextureResType::LOCAL;
    // When the image does not resolve, the layout keeps the background image it has.
    if (readerresources::resolve(options->backGroundImageData(), false, &path, &kind))
        layout->setBackGroundImage(path, kind);
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    // A missing common colour leaves the layout's colour as it is, unlike the background colours
    // above, which read as black.
    if (const cairn::CSBColor* color = widgetOptions->color())
        layout->setColor(cairn::Color3B(color->r(), color->g(), color->b()));
    layout->setOpacity(widgetOptions->alpha());
    return widgetOptions;
}

// Nine-slice panels take the size stored beside their insets and skip the common one. With 300 by
// 200 stored there and a common size of 100 by 50, the panel is 300 by 200 when the flag is on and
// 100 by 50 when it is off. A plain panel that ignores custom sizes keeps its content size.
void LayoutReader::applyPanelSize(cairn::ui::Layout* layout, const cairn::CSBPanelOptionsTable* options,
                                  const cairn::CSBNodeOptionsTable* widgetOptions) {
    if (options->backGroundScale9Enabled()) {
        const cairn::CSBCapInsets insets = readerresources::capInsetsOf(options);
        layout->setBackGroundImageCapInsets(cairn::Rect(insets.x(), insets.y(), insets.width(), insets.height()));
        const cairn::CSBSize size = readerresources::scale9SizeOf(options);
        layout->setContentSize(cairn::Size(size.width(), size.height()));
    } else if (!layout->isIgnoreContentAdaptWithSize()) {
        const cairn::CSBSize size = widgetOptions->size() ? *widgetOptions->size() : cairn::CSBSize(0, 0);
        layout->setContentSize(cairn::Size(size.width(), size.height()));
    }
}

// Three steps in a fixed order: background, common options, size. The size comes last because it
// depends on whether the layout ignores custom sizes and must stand over anything set earlier.
void LayoutReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::Layout* layout = nullptr;
    const auto* options = optionsFor(table, node, &layout);
    if (!options) return;
    const cairn::CSBNodeOptionsTable* widgetOptions = applyPanelOptions(layout, options);
    // The common reader takes an untyped table, hence the cast. If there is no such reader, this
    // step is skipped and the size is still applied.
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(layout, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    applyPanelSize(layout, options, widgetOptions);
}

// A layout whose options turn out unusable is still returned, in the state create left it; null
// means that create itself failed.
cairn::Node* LayoutReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::Layout* layout = cairn::ui::Layout::create();
    if (!layout) return nullptr;
    applyOptions(layout, options);
    return layout;
}

// Does nothing for a widget that is not a layout. The common properties are applied first, so the
// size set here replaces any they gave.
void LayoutReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    using layoutreader::lowByte;
    auto* layout = dynamic_cast<cairn::ui::Layout*>(widget);
    if (!layout) return;
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    // A panel that adapts to the screen takes the window size and its stored width and height are
    // not read. Otherwise a side without a key becomes 0.
    if (dict->hasMember(options, "adaptScreen") && dict->getBoolValue(options, "adaptScreen"))
        layout->setContentSize(cairn::Director::getInstance()->getWinSize());
    else
        layout->setContentSize(
            cairn::Size(dict->getFloatValue(options, "width", 0), dict->getFloatValue(options, "height", 0)));
    layout->setClippingEnabled(dict->getBoolValue(options, "clipAble", false));
    const bool scale9 = dict->getBoolValue(options, "backGroundScale9Enable", false);
    layout->setBackGroundImageScale9Enabled(scale9);
    // The solid and end colours have fallbacks that depend on the widget's class. The first match
    // wins, so a class derived from one tested further down must stay above it.
    int solidR = 150, solidG = 200, solidB = 255, endR = 150, endG = 200, endB = 255;
    if (dynamic_cast<cairn::ui::PageView*>(widget)) {
        solidR = 150, solidG = 150, solidB = 100, endR = 255, endG = 150, endB = 100;
    } else if (dynamic_cast<cairn::ui::ListView*>(widget)) {
        solidR = 150, solidG = 150, solidB = 255, endR = 150, endG = 150, endB = 255;
    } else if (dynamic_cast<cairn::ui::ScrollView*>(widget)) {
        solidR = 255, solidG = 150, solidB = 100, endR = 255, endG = 150, endB = 100;
    }
    // The fallback replaces a missing key only; a stored number out of range wraps through
    // lowByte, so 300 becomes 44.
    auto channel = [&](const char* key, int fallback) { return lowByte(dict->getIntValue(options, key, fallback)); };
    const cairn::Color3B solid(channel("bgColorR", solidR), channel("bgColorG", solidG), channel("bgColorB", solidB));
    // The gradient start falls back to white for every class.
    const cairn::Color3B start(channel("bgStartColorR", 255), channel("bgStartColorG", 255),
                               channel("bgStartColorB", 255));
    // Channels fall back one by one: a list view with only bgEndColorR set to 10 ends in (10, 150,
    // 255).
    const cairn::Color3B end(channel("bgEndColorR", endR), channel("bgEndColorG", endG), channel("bgEndColorB", endB));
    layout->setBackGroundColorVector(
        cairn::Vec2(dict->getFloatValue(options, "vectorX", 0), dict->getFloatValue(options, "vectorY", -0.5f)));
    // A missing opacity is 100 here, while a .csd panel starts at 255.
    const int opacity = dict->getIntValue(options, "bgColorOpacity", 100);
    // A missing colour type reads as 1, while a .csd panel starts at 0, which colorTypeOf turns
    // into NONE.
    layout->setBackGroundColorType(layoutreader::colorTypeOf(dict->getIntValue(options, "colorType", 1)));
    layout->setBackGroundColor(start, end);
    layout->setBackGroundColor(solid);
    layout->setBackGroundColorOpacity(lowByte(opacity));
    const rapidjson::Value& data = dict->getSubValue(options, "backGroundImageData");
    const int type = dict->getIntValue(data, "resourceType", 0);
    // A missing type counts as 0. Any number besides 0 and 1 leaves the background image alone and
    // never reaches the cast.
    if (type == 0 || type == 1) {
        const auto kind = static_cast<layoutreader::TexType>(type);
        layout->setBackGroundImage(resolveJsonResourcePath(data, "path", kind), kind);
    }
    if (scale9)
        layout->setBackGroundImageCapInsets(cairn::Rect(
            dict->getFloatValue(options, "capInsetsX", 0), dict->getFloatValue(options, "capInsetsY", 0),
            dict->getFloatValue(options, "capInsetsWidth", 1), dict->getFloatValue(options, "capInsetsHeight", 1)));
    // Without the key the layout keeps its current type, whereas the binary path sets one in every
    // case.
    if (dict->hasMember(options, "layoutType"))
        layout->setLayoutType(layoutreader::layoutTypeOf(dict->getIntValue(options, "layoutType", 0)));
    // The background image is tinted from the same colour and opacity keys that carry no bg
    // prefix, with opaque white when they are missing.
    layout->setBackGroundImageColor(
        cairn::Color3B(channel("colorR", 255), channel("colorG", 255), channel("colorB", 255)));
    layout->setBackGroundImageOpacity(channel("opacity", 255));
    applyJsonColorProperties(widget, options);
}

// Settings that need a single key are applied during the walk. Colours, vector and insets are
// spread over several keys, so they are collected in locals and applied together once the walk is
// over.
void LayoutReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    using layoutreader::lowByte;
    auto* layout = dynamic_cast<cairn::ui::Layout*>(widget);
    if (!layout || !loader) return;
    WidgetReader::applyBinaryProperties(widget, loader, node);
    prepareBasicProperties(widget);
    // Starts from the layout's present value, so a file without the key leaves the opacity
    // unchanged, up to the lowByte below.
    int opacity = layout->getBackGroundColorOpacity();
    // Colours without keys end as black, and the vector as (0, 0), because these locals are
    // written back whether or not a key was met.
    int solidR = 0, solidG = 0, solidB = 0, startR = 0, startG = 0, startB = 0, endR = 0, endG = 0, endB = 0;
    float vectorX = 0, vectorY = 0, capX = 0, capY = 0, capWidth = 0, capHeight = 0;
    int layoutType = 0;
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* child) {
        if (key == "clipAble") {
            layout->setClippingEnabled(boolFromString(value));
        } else if (key == "backGroundScale9Enable") {
            layout->setBackGroundImageScale9Enabled(boolFromString(value));
        } else if (key == "bgColorR") {
            solidR = intFromString(value);
        } else if (key == "bgColorG") {
            solidG = intFromString(value);
        } else if (key == "bgColorB") {
            solidB = intFromString(value);
        } else if (key == "bgStartColorR") {
            startR = intFromString(value);
        } else if (key == "bgStartColorG") {
            startG = intFromString(value);
        } else if (key == "bgStartColorB") {
            startB = intFromString(value);
        } else if (key == "bgEndColorR") {
            endR = intFromString(value);
        } else if (key == "bgEndColorG") {
            endG = intFromString(value);
        } else if (key == "bgEndColorB") {
            endB = intFromString(value);
        } else if (key == "bgColorOpacity") {
            opacity = intFromString(value);
        } else if (key == "vectorX") {
            vectorX = floatFromString(value);
        } else if (key == "vectorY") {
            vectorY = floatFromString(value);
        } else if (key == "colorType") {
            layout->setBackGroundColorType(layoutreader::colorTypeOf(intFromString(value)));
        } else if (key == "backGroundImageData") {
            // Its members are taken by position: an object short of the
            // three (path, plist, type) sets no image.
            int members = 0;
            CompactLoader::memberChildren(loader, child, &members);
            // Returning leaves just this callback, so the method goes on to write the collected
            // values.
            if (members < 3) return;
            const int type = intFromString(binaryChildValue(loader, child, 2));
            if (type != 0 && type != 1) return;
            const auto kind = static_cast<layoutreader::TexType>(type);
            layout->setBackGroundImage(resolveBinaryResourcePath(loader, child, kind), kind);
        } else if (key == "capInsetsX") {
            capX = floatFromString(value);
        } else if (key == "capInsetsY") {
            capY = floatFromString(value);
        } else if (key == "capInsetsWidth") {
            capWidth = floatFromString(value);
        } else if (key == "capInsetsHeight") {
            capHeight = floatFromString(value);
        } else if (key == "layoutType") {
            layoutType = intFromString(value);
        }
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    // The locals hold the numbers as read, and they are narrowed only here: a bgStartColorR of 256
    // becomes 0.
    layout->setBackGroundColor(cairn::Color3B(lowByte(startR), lowByte(startG), lowByte(startB)),
                               cairn::Color3B(lowByte(endR), lowByte(endG), lowByte(endB)));
    layout->setBackGroundColor(cairn::Color3B(lowByte(solidR), lowByte(solidG), lowByte(solidB)));
    layout->setBackGroundColorVector(cairn::Vec2(vectorX, vectorY));
    layout->setBackGroundColorOpacity(lowByte(opacity));
    // The background image takes the pending widget colour and opacity. They are read here, after
    // the walk and before the commit.
    layout->setBackGroundImageColor(pendingColor);
    layout->setBackGroundImageOpacity(lowByte(pendingOpacity));
    // The layout is asked after the walk, so the nine-slice key may come before or after the inset
    // keys. Insets without a key are 0, while the JSON path gives a missing width or height 1.
    if (layout->isBackGroundImageScale9Enabled())
        layout->setBackGroundImageCapInsets(cairn::Rect(capX, capY, capWidth, capHeight));
    // Without a layoutType key this sets ABSOLUTE if that is the enum's 0, since the local starts
    // at 0 and passes the range check.
    layout->setLayoutType(layoutreader::layoutTypeOf(layoutType));
    // Closes what prepareBasicProperties began, so it has to stay after the walk.
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(LayoutReader, "LayoutReader");

}  // namespace studio
