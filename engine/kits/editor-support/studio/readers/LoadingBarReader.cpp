/*
 * Reads loading bars from .csd elements by way of a FlatBuffers table, from JSON dictionaries and
 * from the compact binary tree. All three routes end in the same few setters on the bar: texture,
 * direction and percent, with nine-slice settings only in the JSON and binary forms. Common widget
 * properties are left to WidgetReader, which runs last for tables but first for JSON and binary
 * input. The forms differ in their defaults, so a missing value does not mean the same thing
 * everywhere.
 */
#include "editor-support/studio/readers/LoadingBarReader.h"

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
#include "ui/LoadingBar.h"

namespace studio {

namespace loadingbarreader {

using TexType = cairn::ui::Widget::TextureResType;

// Only the two directions exist; any other stored number fills from the
// right, as every .csd text but "Left_To_Right" does.
int directionOf(int value) { return value == 0 ? 0 : 1; }

}  // namespace loadingbarreader

flatbuffers::Offset<flatbuffers::Table> LoadingBarReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    // Start values for missing attributes: filling from the left at 80 percent. The JSON form uses
    // 100 for a missing percent instead.
    int direction = 0, percent = 80;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "ProgressType") == 0)
            direction = std::strcmp(a->Value(), "Left_To_Right") == 0 ? 0 : 1;
        else if (std::strcmp(a->Name(), "ProgressInfo") == 0)
            percent = cairn::utils::atoi(a->Value());
    }
    // If several ImageFileData children are present, the last one wins; with none, the
    // default-constructed resource is written.
    readerresources::CsdResource texture;
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement())
        if (std::strcmp(e->Name(), "ImageFileData") == 0) texture = readerresources::readCsdResource(e, builder, true);
    // The resource and widget tables must both be finished before the create call below, which
    // opens the bar's table and only stores their offsets.
    auto textureData = readerresources::writeResource(builder, texture);
    auto options = cairn::CreateCSBLoadingBarOptionsTable(
        *builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o), textureData, percent, direction);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void LoadingBarReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::LoadingBar* bar = nullptr;
    const auto* options = optionsFor(table, node, &bar);
    if (!options) return;
    std::string name;
    loadingbarreader::TexType kind = loadingbarreader::TexType::LOCAL;
    // A texture that does not resolve skips loadTexture, so the bar keeps what it has. The JSON
    // and binary forms behave differently and load an empty name for an unknown resource kind.
    if (readerresources::resolve(options->textureData(), true, &name, &kind)) bar->loadTexture(name, kind);
    bar->setDirection(loadingbarreader::directionOf(options->direction()));
    bar->setPercent(static_cast<float>(options->percent()));
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(bar, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
}

// The bar is returned even when applyOptions finds nothing to apply, so the caller gets a default
// bar rather than null.
cairn::Node* LoadingBarReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::LoadingBar* bar = cairn::ui::LoadingBar::create();
    if (!bar) return nullptr;
    applyOptions(bar, options);
    return bar;
}

void LoadingBarReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* bar = dynamic_cast<cairn::ui::LoadingBar*>(widget);
    if (!bar) return;
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    const rapidjson::Value& data = dict->getSubValue(options, "textureData");
    bool known = false;
    const auto kind = textureKindOf(dict->getIntValue(data, "resourceType"), &known);
    // The kind from textureKindOf is used even when the number was not recognised; only the path
    // is withheld in that case.
    bar->loadTexture(known ? resolveJsonResourcePath(data, "path", kind) : std::string(), kind);
    const bool scale9 = dict->getBoolValue(options, "scale9Enable");
    bar->setScale9Enabled(scale9);
    // Missing insets give the rectangle 0, 0, 1, 1. It is read in any case but handed to the bar
    // only when nine-slice mode is on, and the mode has been set by then.
    const cairn::Rect insets(dict->getFloatValue(options, "capInsetsX"), dict->getFloatValue(options, "capInsetsY"),
                             dict->getFloatValue(options, "capInsetsWidth", 1),
                             dict->getFloatValue(options, "capInsetsHeight", 1));
    if (scale9) bar->setCapInsets(insets);
    // Set after the widget part, the texture and the nine-slice mode, so the width and height of
    // the dictionary are the last size given here; a missing one counts as getFloatValue's own
    // default.
    bar->setContentSize(cairn::Size(dict->getFloatValue(options, "width"), dict->getFloatValue(options, "height")));
    bar->setDirection(loadingbarreader::directionOf(dict->getIntValue(options, "direction")));
    bar->setPercent(static_cast<float>(dict->getIntValue(options, "percent", 100)));
    applyJsonColorProperties(widget, options);
}

void LoadingBarReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* bar = dynamic_cast<cairn::ui::LoadingBar*>(widget);
    if (!bar || !loader) return;
    WidgetReader::applyBinaryProperties(widget, loader, node);
    prepareBasicProperties(widget);
    // Starting from the bar's current value means input without a percent key keeps it, apart from
    // the fraction: 42.7 becomes 42.
    int percent = cairn::saturatingCast<int>(std::trunc(bar->getPercent()));
    // The four inset numbers arrive as separate keys, so they are gathered here and applied as one
    // rectangle after the walk. They start at 0, whereas the JSON form starts width and height at
    // 1.
    float capX = 0, capY = 0, capWidth = 0, capHeight = 0;
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* child) {
        if (key == "scale9Enable") {
            bar->setScale9Enabled(boolFromString(value));
        } else if (key == "textureData") {
            bool known = false;
            // The resource kind is the value of the texture node's child at index 2, and it has to
            // be known before the path can be resolved.
            const auto kind = textureKindOf(intFromString(binaryChildValue(loader, child, 2)), &known);
            bar->loadTexture(known ? resolveBinaryResourcePath(loader, child, kind) : std::string(), kind);
        } else if (key == "capInsetsX") {
            capX = floatFromString(value);
        } else if (key == "capInsetsY") {
            capY = floatFromString(value);
        } else if (key == "capInsetsWidth") {
            capWidth = floatFromString(value);
        } else if (key == "capInsetsHeight") {
            capHeight = floatFromString(value);
        } else if (key == "direction") {
            bar->setDirection(loadingbarreader::directionOf(intFromString(value)));
        } else if (key == "percent") {
            percent = intFromString(value);
        }
    };
    // Keys are handled in the order they are met. Insets and percent wait until the walk is over,
    // so they do not depend on whether scale9Enable or textureData came earlier or later.
    forEachBinaryKey(widget, loader, node, true, apply);
    // Asks the bar rather than a local flag, so nine-slice mode that was already on before this
    // call also takes the gathered insets.
    if (bar->isScale9Enabled()) bar->setCapInsets(cairn::Rect(capX, capY, capWidth, capHeight));
    bar->setPercent(static_cast<float>(percent));
    // Closes the bracket opened by prepareBasicProperties above; the key walk belongs between the
    // two calls.
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(LoadingBarReader, "LoadingBarReader");

}  // namespace studio
