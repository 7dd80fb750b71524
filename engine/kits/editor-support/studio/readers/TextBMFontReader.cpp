/*
 * Reads a bitmap-font label from a .csd element, a FlatBuffers table, a JSON dictionary or a
 * compact binary tree. The .csd path writes a table that applyOptions later reads back, while the
 * JSON and binary paths set the label directly. Font and text are independent setters here, so a
 * font that is skipped still leaves the text applied. Shared widget properties go through
 * WidgetReader and its helpers.
 */
#include "editor-support/studio/readers/TextBMFontReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/LocalizationManager.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderContext.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "text/FontAtlasCache.h"
#include "ui/TextBMFont.h"

namespace studio {

namespace textbmfontreader {}

// Returns a null offset if an argument or the widget reader is missing. The widget options and the
// font resource are complete before the label's table is created, as FlatBuffers requires of
// anything a table refers to.
flatbuffers::Offset<flatbuffers::Table> TextBMFontReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    // Used when the element has no LabelText; an empty LabelText replaces it with an empty string.
    std::string text = "Fnt Text Label";
    bool localized = false;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "LabelText") == 0)
            text = a->Value();
        else if (std::strcmp(a->Name(), "IsLocalized") == 0)
            localized = readerresources::isTrue(a->Value());
    }
    readerresources::CsdResource font;
    // Other children are skipped. Repeated font elements are read into the same resource, in
    // document order.
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "LabelBMFontFile_CNB") != 0) continue;
        readerresources::readCsdFileNames(e, &font);
    }
    auto fontData = readerresources::writeResource(builder, font);
    auto options = cairn::CreateCSBTextBMFontOptionsTableDirect(
        *builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o), fontData, text.c_str(), localized);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void TextBMFontReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    using readerresources::text;
    cairn::ui::TextBMFont* label = nullptr;
    const auto* options = optionsFor(table, node, &label);
    if (!options) return;
    const cairn::CSBResourceData* font = options->fileNameData();
    if (font && font->resourceType() == 0) {
        const std::string path = text(font->path());
        // A file that makes no atlas is no font: the label keeps its own.
        if (!path.empty() && cairn::FileUtils::getInstance()->isFileExist(path) &&
            cairn::FontAtlasCache::getFontAtlasFNT(path, cairn::Vec2::ZERO))
            label->setFntFile(path);
    }
    // For a localized label the stored text is the lookup key. With no manager set, the key itself
    // is shown: "menu_start" stays "menu_start".
    std::string value = text(options->text());
    if (options->isLocalized()) {
        if (ILocalizationManager* manager = currentLocalizationManager()) value = manager->getLocalizedText(value);
    }
    label->setString(value);
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(label, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // Follows the widget options so that their own setting for this flag can't win.
    label->ignoreContentAdaptWithSize(true);
}

cairn::Node* TextBMFontReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::TextBMFont* label = cairn::ui::TextBMFont::create();
    if (!label) return nullptr;
    applyOptions(label, options);
    return label;
}

// The font is set for resource type 0 with a non-empty path; otherwise the label keeps the one it
// has. The context's directory is put in front of the path as it stands, with no separator added.
// Unlike applyOptions, this path doesn't check that the file exists or look up localized text. The
// text is set in any case, with "Text Label" for a missing key.
void TextBMFontReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* label = dynamic_cast<cairn::ui::TextBMFont*>(widget);
    if (!label) return;
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    ReaderContext* context = ReaderContext::getInstance();
    const rapidjson::Value& data = dict->getSubValue(options, "fileNameData");
    const char* path = dict->getStringValue(data, "path");
    if (dict->getIntValue(data, "resourceType", 0) == 0 && path && *path)
        label->setFntFile((context ? context->getFilePath() : std::string()) + path);
    label->setString(dict->getStringValue(options, "text", "Text Label"));
    applyJsonColorProperties(widget, options);
}

void TextBMFontReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* label = dynamic_cast<cairn::ui::TextBMFont*>(widget);
    if (!label || !loader) return;
    prepareBasicProperties(widget);
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* child) {
        // Each value goes to the label as soon as its key is met, so the order of the keys doesn't
        // matter and an absent key leaves the label's value. Child value 2 holds the resource
        // type; a type other than 0 leaves the font alone.
        if (key == "fileNameData") {
            if (intFromString(binaryChildValue(loader, child, 2)) == 0)
                label->setFntFile(resolveBinaryResourcePath(loader, child, cairn::ui::Widget::TextureResType::LOCAL));
        } else if (key == "text") {
            label->setString(value);
        }
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    // Ends the step begun by prepareBasicProperties, and so comes after the last key has been
    // handled.
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(TextBMFontReader, "TextBMFontReader");

}  // namespace studio
