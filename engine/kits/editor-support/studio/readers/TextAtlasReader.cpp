/*
 * Reads a text atlas from three forms: a .csd element turned into a FlatBuffers table, a JSON
 * dictionary and a compact binary tree. Each path leaves the shared widget properties to
 * WidgetReader or its helpers and passes text, image path, cell size and start character to the
 * atlas in a single setProperty call. That call is why the binary path collects its values first,
 * and why the table path leaves the text alone when the image can't be used.
 */
#include "editor-support/studio/readers/TextAtlasReader.h"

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
#include "editor-support/studio/readers/ReaderContext.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "ui/TextAtlas.h"

namespace studio {

namespace textatlasreader {

// A cell size of the compact tree, whose values are floats: NaN and sizes
// past any texture read as 0 rather than overflow the conversion.
int cellOf(float value) {
    // The test is negated because NaN fails every comparison, so a plain value < 0 would let it
    // through. Negative sizes also give 0, 65536 itself still passes, and 24.9 becomes 24.
    if (!(value >= 0.0f) || value > 65536.0f) return 0;
    return cairn::saturatingCast<int>(std::trunc(value));
}

}  // namespace textatlasreader

// Gives a null offset when an argument or the widget reader is missing. Otherwise the widget
// options are written first, then the image resource, then the table that refers to both, since
// FlatBuffers tables can't be nested while being built.
flatbuffers::Offset<flatbuffers::Table> TextAtlasReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    // These stand for attributes the element lacks. An attribute that is present but empty still
    // replaces them, so LabelText="" stores an empty text and not the digits.
    std::string text = "0123456789", startChar;
    int width = 0, height = 0;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "LabelText") == 0)
            text = a->Value();
        else if (std::strcmp(a->Name(), "StartChar") == 0)
            startChar = a->Value();
        else if (std::strcmp(a->Name(), "CharWidth") == 0)
            width = cairn::utils::atoi(a->Value());
        else if (std::strcmp(a->Name(), "CharHeight") == 0)
            height = cairn::utils::atoi(a->Value());
    }
    readerresources::CsdResource map;
    // A repeated image element overwrites just the attributes it carries: a second one with Path
    // alone keeps the Plist of the first.
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "LabelAtlasFileImage_CNB") != 0) continue;
        if (const char* path = e->Attribute("Path")) map.path = path;
        if (const char* plist = e->Attribute("Plist")) map.plist = plist;
    }
    auto mapData = readerresources::writeResource(builder, map);
    // The widget offset is re-typed from its raw number; the table it points to is not written
    // again.
    auto options = cairn::CreateCSBTextAtlasOptionsTableDirect(
        *builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o), mapData, text.c_str(),
        startChar.c_str(), width, height);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void TextAtlasReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    using readerresources::text;
    cairn::ui::TextAtlas* atlas = nullptr;
    const auto* options = optionsFor(table, node, &atlas);
    if (!options) return;
    const cairn::CSBResourceData* map = options->charMapFileData();
    // Text, cell size and start character travel with the image, so a resource of another type, an
    // empty path or a file that isn't found leaves all of them as the atlas had them. The widget
    // options below are applied either way.
    if (map && map->resourceType() == 0) {
        const std::string path = text(map->path());
        if (!path.empty() && cairn::FileUtils::getInstance()->isFileExist(path)) {
            // A missing text reads as the .csd start value.
            const std::string value = options->stringValue() ? options->stringValue()->str() : "0123456789";
            atlas->setProperty(value, path, options->itemWidth(), options->itemHeight(), text(options->startCharMap()));
        }
    }
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(atlas, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // Set after the widget options so that it overrides any choice they made about the content
    // size.
    atlas->ignoreContentAdaptWithSize(true);
}

cairn::Node* TextAtlasReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::TextAtlas* atlas = cairn::ui::TextAtlas::create();
    if (!atlas) return nullptr;
    applyOptions(atlas, options);
    return atlas;
}

// Applies the shared widget properties first and the colours last. The image path is the context's
// directory joined directly to the stored path: "ui/" and "digits.png" give "ui/digits.png", so
// the directory must bring its own separator. Missing keys fall back to "12345678" and cells of 24
// by 32, which differ from the .csd defaults.
void TextAtlasReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* atlas = dynamic_cast<cairn::ui::TextAtlas*>(widget);
    if (!atlas) return;
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    const rapidjson::Value& data = dict->getSubValue(options, "charMapFileData");
    if (dict->getIntValue(data, "resourceType") == 0) {
        ReaderContext* context = ReaderContext::getInstance();
        const std::string path =
            (context ? context->getFilePath() : std::string()) + dict->getStringValue(data, "path", "");
        atlas->setProperty(dict->getStringValue(options, "stringValue", "12345678"), path,
                           dict->getIntValue(options, "itemWidth", 24), dict->getIntValue(options, "itemHeight", 32),
                           dict->getStringValue(options, "startCharMap", ""));
    }
    applyJsonColorProperties(widget, options);
}

void TextAtlasReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* atlas = dynamic_cast<cairn::ui::TextAtlas*>(widget);
    if (!atlas || !loader) return;
    prepareBasicProperties(widget);
    // Keys can arrive in any order, so the lambda stores them here by reference and setProperty
    // runs once, after the walk over the node has ended.
    std::string text, path, startChar;
    int type = 0;
    float width = 0, height = 0;
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* child) {
        if (key == "stringValue") {
            text = value;
        } else if (key == "charMapFileData") {
            // The type is read before the path because a path is resolved for type 0 alone; other
            // types leave it empty and the atlas is not touched below.
            type = intFromString(binaryChildValue(loader, child, 2));
            path = type == 0 ? resolveBinaryResourcePath(loader, child, cairn::ui::Widget::TextureResType::LOCAL)
                             : std::string();
        } else if (key == "itemWidth") {
            width = floatFromString(value);
        } else if (key == "itemHeight") {
            height = floatFromString(value);
        } else if (key == "startCharMap") {
            startChar = value;
        }
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    if (type == 0)
        atlas->setProperty(text, path, textatlasreader::cellOf(width), textatlasreader::cellOf(height), startChar);
    // Closes what prepareBasicProperties opened, so it has to follow both the key walk and
    // setProperty.
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(TextAtlasReader, "TextAtlasReader");

}  // namespace studio
