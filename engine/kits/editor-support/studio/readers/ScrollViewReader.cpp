#include "editor-support/studio/readers/ScrollViewReader.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/MathBase.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "ui/UIScrollView.h"

namespace studio {

namespace scrollviewreader {

cairn::ui::ScrollView::Direction directionOf(int value) {
    return value >= 0 && value <= 3 ? static_cast<cairn::ui::ScrollView::Direction>(value)
                                    : cairn::ui::ScrollView::Direction::NONE;
}

// A JSON direction is a float cut toward zero; NaN and numbers past an int
// read as none rather than overflow the conversion.
int truncated(float value) {
    if (!(std::fabs(value) < 1e9f)) return 0;
    return cairn::saturatingCast<int>(value);
}

}  // namespace scrollviewreader

flatbuffers::Offset<flatbuffers::Table> ScrollViewReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    using readerresources::isTrue;
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    PanelCsd panel;
    float innerWidth = 200, innerHeight = 300, hideTime = 0.2f;
    int direction = 0;
    bool bounce = false, barEnabled = true, autoHide = true;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        const std::string value = a->Value();
        if (panel.readAttribute(name, a->Value())) continue;
        if (std::strcmp(name, "ScrollDirectionType") == 0) {
            if (value == "Vertical")
                direction = 1;
            else if (value == "Horizontal")
                direction = 2;
            else if (value == "Vertical_Horizontal")
                direction = 3;
        } else if (std::strcmp(name, "IsBounceEnabled") == 0) {
            bounce = isTrue(a->Value());
        } else if (std::strcmp(name, "BarEnabled") == 0) {
            barEnabled = isTrue(a->Value());
        } else if (std::strcmp(name, "BarAutoHide") == 0) {
            autoHide = isTrue(a->Value());
        } else if (std::strcmp(name, "BarAutoHideTime") == 0) {
            hideTime = static_cast<float>(std::atof(a->Value()));
        }
    }
    readChildren(objectData, builder, panel, innerWidth, innerHeight);
    auto imageData = panel.writeImage(builder);
    const cairn::CSBSize inner(innerWidth, innerHeight);
    cairn::CSBScrollViewOptionsTableBuilder table(*builder);
    table.add_scrollbarAutoHideTime(hideTime);
    table.add_direction(direction);
    table.add_innerSize(&inner);
    panel.addFields(table, imageData, widgetOptions);
    table.add_scrollbarAutoHide(autoHide);
    table.add_scrollbarEnabled(barEnabled);
    table.add_bounceEnabled(bounce);
    panel.addFlags(table);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void ScrollViewReader::readChildren(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder,
                                    PanelCsd& panel, float& innerWidth, float& innerHeight) {
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (panel.readChild(e, builder)) continue;
        if (std::strcmp(e->Name(), "InnerNodeSize") == 0) {
            if (const char* w = e->Attribute("Width")) innerWidth = static_cast<float>(std::atof(w));
            if (const char* h = e->Attribute("Height")) innerHeight = static_cast<float>(std::atof(h));
        }
    }
}

void ScrollViewReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::ScrollView* view = nullptr;
    const auto* options = optionsFor(table, node, &view);
    if (!options) return;
    // Fields 0 to 11 are the panel's, at the same slots.
    const auto* panel = reinterpret_cast<const cairn::CSBPanelOptionsTable*>(table);
    const cairn::CSBNodeOptionsTable* widgetOptions = applyPanelOptions(view, panel);
    // An inner size a damaged table left out reads as the .csd start value.
    const cairn::CSBSize inner = options->innerSize() ? *options->innerSize() : cairn::CSBSize(200, 300);
    view->setInnerContainerSize(cairn::Size(inner.width(), inner.height()));
    view->setDirection(scrollviewreader::directionOf(options->direction()));
    view->setBounceEnabled(options->bounceEnabled());
    view->setScrollBarEnabled(options->scrollbarEnabled());
    if (options->scrollbarEnabled()) {
        view->setScrollBarAutoHideEnabled(options->scrollbarAutoHide());
        view->setScrollBarAutoHideTime(options->scrollbarAutoHideTime());
    }
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(view, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    applyPanelSize(view, panel, widgetOptions);
}

cairn::Node* ScrollViewReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::ScrollView* view = cairn::ui::ScrollView::create();
    if (!view) return nullptr;
    applyOptions(view, options);
    return view;
}

void ScrollViewReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* view = dynamic_cast<cairn::ui::ScrollView*>(widget);
    if (!view) return;
    LayoutReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    view->setInnerContainerSize(
        cairn::Size(dict->getFloatValue(options, "innerWidth", 200), dict->getFloatValue(options, "innerHeight", 200)));
    view->setDirection(
        scrollviewreader::directionOf(scrollviewreader::truncated(dict->getFloatValue(options, "direction", 1))));
    view->setBounceEnabled(dict->getBoolValue(options, "bounceEnable", false));
    applyJsonColorProperties(widget, options);
}

void ScrollViewReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* view = dynamic_cast<cairn::ui::ScrollView*>(widget);
    if (!view || !loader) return;
    LayoutReader::applyBinaryProperties(widget, loader, node);
    float innerWidth = 0, innerHeight = 0;
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* /*child*/) {
        if (key == "innerWidth")
            innerWidth = floatFromString(value);
        else if (key == "innerHeight")
            innerHeight = floatFromString(value);
        else if (key == "direction")
            view->setDirection(scrollviewreader::directionOf(intFromString(value)));
        else if (key == "bounceEnable")
            view->setBounceEnabled(boolFromString(value));
    };
    forEachBinaryKey(widget, loader, node, false, apply);
    view->setInnerContainerSize(cairn::Size(innerWidth, innerHeight));
}

CAIRN_REGISTER_STUDIO_TYPE(ScrollViewReader, "ScrollViewReader");

}  // namespace studio
