/*
 * Reads list views from three sources: .csd elements by way of a FlatBuffers table, JSON
 * dictionaries, and the compact binary tree. In each case the shared scroll view, panel or widget
 * part is handled by a base reader or helper, and the code here adds direction, gravity, item
 * margin and, for tables, inner size and bounce. The table form keeps direction and alignment as
 * texts that applyOptions compares, while the JSON and binary forms hold numbers that are
 * range-checked before they are cast to the enums.
 */
#include "editor-support/studio/readers/ListViewReader.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/MathBase.h"
#include "base/ccUtils.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "ui/ListView.h"

namespace studio {

namespace listviewreader {

using Gravity = cairn::ui::ListView::Gravity;
using Direction = cairn::ui::ScrollView::Direction;

// Directions and gravities past the ones a list knows leave it as it is.
void setDirection(cairn::ui::ListView* list, int value) {
    if (value >= 0 && value <= 3) list->setDirection(static_cast<Direction>(value));
}
void setGravity(cairn::ui::ListView* list, int value) {
    if (value >= 0 && value <= 5) list->setGravity(static_cast<Gravity>(value));
}

// Converts a JSON float to an int that setDirection can judge. The test is written as a negated
// less-than so that NaN, for which every comparison is false, also takes the -1 branch together
// with infinities and magnitudes from 1e9 up. Since -1 is outside 0 to 3, such a value leaves the
// list's direction unchanged.
int truncated(float value) {
    if (!(std::fabs(value) < 1e9f)) return -1;
    return cairn::saturatingCast<int>(value);
}

}  // namespace listviewreader

flatbuffers::Offset<flatbuffers::Table> ListViewReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    // The widget options are a table of their own and so must be complete before the list's
    // builder is opened further down.
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    PanelCsd panel;
    // Start values for a document that gives no inner size; applyOptions falls back to the same
    // 200 by 300, so the two places must change together.
    float innerWidth = 200, innerHeight = 300;
    int margin = 0;
    bool bounce = false;
    std::string direction, horizontal, vertical;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        // The panel part sees each attribute first, and one it claims never reaches the
        // comparisons below. A new list attribute must therefore not share a name with a panel
        // one.
        if (panel.readAttribute(name, a->Value())) continue;
        if (std::strcmp(name, "DirectionType") == 0)
            direction = a->Value();
        else if (std::strcmp(name, "HorizontalType") == 0)
            horizontal = a->Value();
        else if (std::strcmp(name, "VerticalType") == 0)
            vertical = a->Value();
        else if (std::strcmp(name, "IsBounceEnabled") == 0)
            bounce = readerresources::isTrue(a->Value());
        else if (std::strcmp(name, "ItemMargin") == 0)
            margin = cairn::utils::atoi(a->Value());
    }
    // The inner size goes in with its start values and is used below as this call leaves it.
    // Everything that writes to the builder, image and strings included, has to come before the
    // table builder, as FlatBuffers forbids creating strings or tables while a table is open.
    readChildren(objectData, builder, panel, innerWidth, innerHeight);
    auto imageData = panel.writeImage(builder);
    auto directionText = builder->CreateString(direction);
    auto horizontalText = builder->CreateString(horizontal);
    auto verticalText = builder->CreateString(vertical);
    const cairn::CSBSize inner(innerWidth, innerHeight);
    cairn::CSBListViewOptionsTableBuilder table(*builder);
    table.add_verticalType(verticalText);
    table.add_horizontalType(horizontalText);
    table.add_directionType(directionText);
    table.add_itemMargin(margin);
    // The numeric field is written as 0 whatever the document says; the real direction travels in
    // directionType, which is what applyOptions reads.
    table.add_direction(0);
    table.add_innerSize(&inner);
    panel.addFields(table, imageData, widgetOptions);
    table.add_bounceEnabled(bounce);
    panel.addFlags(table);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

// Applies in layers: panel options, then the list's own fields, then the widget options, and the
// panel size at the end. Because applyPanelSize runs after the widget reader, nothing it sets is
// overwritten by the widget options.
void ListViewReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    using listviewreader::Gravity;
    using readerresources::text;
    cairn::ui::ListView* list = nullptr;
    const auto* options = optionsFor(table, node, &list);
    if (!options) return;
    // Fields 0 to 11 are the panel's, at the same slots.
    const auto* panel = reinterpret_cast<const cairn::CSBPanelOptionsTable*>(table);
    const cairn::CSBNodeOptionsTable* widgetOptions = applyPanelOptions(list, panel);
    // An inner size a damaged table left out reads as the .csd start value,
    // missing texts as empty ones.
    const cairn::CSBSize inner = options->innerSize() ? *options->innerSize() : cairn::CSBSize(200, 300);
    list->setInnerContainerSize(cairn::Size(inner.width(), inner.height()));
    list->setBounceEnabled(options->bounceEnabled());
    const std::string direction = text(options->directionType());
    // A document without DirectionType stores an empty text, which means horizontal here. Only the
    // alignment across the scrolling direction is looked at: the vertical text for a horizontal
    // list, the horizontal text for a vertical one. Any other direction text leaves both direction
    // and gravity as they were.
    if (direction.empty()) {
        list->setDirection(cairn::ui::ScrollView::Direction::HORIZONTAL);
        const std::string vertical = text(options->verticalType());
        // An alignment text that matches none of these branches leaves the gravity untouched,
        // while a missing one selects the top.
        if (vertical.empty())
            list->setGravity(Gravity::TOP);
        else if (vertical == "Align_Bottom")
            list->setGravity(Gravity::BOTTOM);
        else if (vertical == "Align_VerticalCenter")
            list->setGravity(Gravity::CENTER_VERTICAL);
    } else if (direction == "Vertical") {
        list->setDirection(cairn::ui::ScrollView::Direction::VERTICAL);
        const std::string horizontal = text(options->horizontalType());
        if (horizontal.empty())
            list->setGravity(Gravity::LEFT);
        else if (horizontal == "Align_Right")
            list->setGravity(Gravity::RIGHT);
        else if (horizontal == "Align_HorizontalCenter")
            list->setGravity(Gravity::CENTER_HORIZONTAL);
    }
    list->setItemsMargin(static_cast<float>(options->itemMargin()));
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(list, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    applyPanelSize(list, panel, widgetOptions);
}

cairn::Node* ListViewReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::ListView* list = cairn::ui::ListView::create();
    if (!list) return nullptr;
    applyOptions(list, options);
    return list;
}

void ListViewReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* list = dynamic_cast<cairn::ui::ListView*>(widget);
    if (!list) return;
    // The scroll view part goes first, so the list's direction, gravity and margin below have the
    // last word.
    ScrollViewReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    // A missing key gives 2, which is in range and so is applied; likewise a missing gravity gives
    // 3 and a missing margin 0. Defaults thus overwrite what the list had.
    listviewreader::setDirection(list, listviewreader::truncated(dict->getFloatValue(options, "direction", 2)));
    listviewreader::setGravity(list, dict->getIntValue(options, "gravity", 3));
    list->setItemsMargin(dict->getFloatValue(options, "itemMargin", 0));
}

void ListViewReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* list = dynamic_cast<cairn::ui::ListView*>(widget);
    if (!list || !loader) return;
    ScrollViewReader::applyBinaryProperties(widget, loader, node);
    // Captures by reference, which is fine because it is used only during the forEachBinaryKey
    // call below. Unlike in the JSON form, a key that never turns up leaves its property alone.
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* /*child*/) {
        if (key == "direction")
            listviewreader::setDirection(list, intFromString(value));
        else if (key == "gravity")
            listviewreader::setGravity(list, intFromString(value));
        else if (key == "itemMargin")
            list->setItemsMargin(floatFromString(value));
    };
    forEachBinaryKey(widget, loader, node, false, apply);
}

CAIRN_REGISTER_STUDIO_TYPE(ListViewReader, "ListViewReader");

}  // namespace studio
