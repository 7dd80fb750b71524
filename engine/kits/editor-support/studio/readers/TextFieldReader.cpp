/*
 * Reads a text input field from a .csd element, a FlatBuffers table, a JSON dictionary or a
 * compact binary tree. The .csd path fills a table from attributes and defaults, and
 * createNodeFromOptions makes a field and lets applyOptions carry that table over to it. The forms
 * treat absent values differently: the table and JSON paths mostly fall back to defaults, while
 * the binary path touches just what its keys name. Shared widget properties go through
 * WidgetReader and its helpers, and the table path sets the field's size after them.
 */
#include "editor-support/studio/readers/TextFieldReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/ccUtils.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/LocalizationManager.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "text/Label.h"
#include "ui/TextField.h"

namespace studio {

namespace textfieldreader {}

// Returns a null offset when an argument or the widget reader is missing. Widget options and font
// resource are written ahead of the field's table, because FlatBuffers doesn't allow a table to be
// started while another is open.
flatbuffers::Offset<flatbuffers::Table> TextFieldReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    using readerresources::isTrue;
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    // Values for attributes the element lacks. The length limit and the mask are stored even when
    // their switches are off, so a table can hold a limit of 10 that applyOptions then ignores.
    std::string placeHolder = "Text Field", mask = "*", text, fontName;
    int fontSize = 20, maxLength = 10;
    bool maxLengthEnabled = false, password = false, customSize = false, localized = false;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        const char* value = a->Value();
        if (std::strcmp(name, "PlaceHolderText") == 0)
            placeHolder = value;
        else if (std::strcmp(name, "LabelText") == 0)
            text = value;
        else if (std::strcmp(name, "FontName") == 0)
            fontName = value;
        else if (std::strcmp(name, "PasswordStyleText") == 0)
            mask = value;
        else if (std::strcmp(name, "FontSize") == 0)
            fontSize = cairn::utils::atoi(value);
        else if (std::strcmp(name, "MaxLengthText") == 0)
            maxLength = cairn::utils::atoi(value);
        else if (std::strcmp(name, "MaxLengthEnable") == 0)
            maxLengthEnabled = isTrue(value);
        else if (std::strcmp(name, "PasswordEnable") == 0)
            password = isTrue(value);
        else if (std::strcmp(name, "IsCustomSize") == 0)
            customSize = isTrue(value);
        else if (std::strcmp(name, "IsLocalized") == 0)
            localized = isTrue(value);
    }
    readerresources::CsdResource font;
    // Each FontResource child is read into the same resource; children with other names are
    // skipped.
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "FontResource") != 0) continue;
        readerresources::readCsdFileNames(e, &font);
    }
    auto fontData = readerresources::writeResource(builder, font);
    // FontName and the font resource are stored side by side, and the choice between them is left
    // to applyOptions. The two literal zeros are fixed values that no attribute feeds.
    auto options = cairn::CreateCSBTextFieldOptionsTableDirect(
        *builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o), fontData, fontName.c_str(),
        fontSize, text.c_str(), placeHolder.c_str(), password, mask.c_str(), maxLengthEnabled, maxLength, 0, 0,
        customSize, localized);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void TextFieldReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    using readerresources::text;
    cairn::ui::TextField* field = nullptr;
    const auto* options = optionsFor(table, node, &field);
    if (!options) return;
    // Strings a damaged table left out read as their .csd start values.
    field->setPlaceHolder(options->placeHolder() ? options->placeHolder()->str() : std::string("Text Field"));
    std::string value = text(options->text());
    // The stored text is a lookup key here, and stays as it is when no manager is set. The result
    // is cut at its first newline to keep the field to one line: "Name\nHint" becomes "Name". Text
    // that isn't localized is not cut.
    if (options->isLocalized()) {
        if (ILocalizationManager* manager = currentLocalizationManager()) value = manager->getLocalizedText(value);
        const size_t newline = value.find('\n');
        if (newline != std::string::npos) value.erase(newline);
    }
    field->setString(value);
    field->setFontSize(readerresources::fontSize(options->fontSize()));
    field->setFontName(text(options->fontName()));
    field->setMaxLengthEnabled(options->maxLengthEnabled());
    // With the limit off, the field keeps its previous maximum and the stored number goes unused.
    // The password mask below follows the same rule.
    if (options->maxLengthEnabled()) field->setMaxLength(options->maxLength());
    field->setPasswordEnabled(options->passwordEnabled());
    if (options->passwordEnabled())
        field->setPasswordStyleText(options->passwordStyleText() ? options->passwordStyleText()->c_str() : "*");
    // A usable font file overrides the font name set above, so this must come after that call. An
    // empty result means there is none, and the name stands.
    const std::string fontFile = readerresources::existingFontFile(options->fontResource());
    if (!fontFile.empty()) field->setFontName(fontFile);
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(field, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // These settings come after the widget options because those may have set the same things.
    // Automatic sizing is turned off before the stored size is set, so that the field keeps that
    // size and doesn't follow its text. The label is then allowed to break lines inside a run
    // without spaces.
    field->setUnifySizeEnabled(false);
    field->ignoreContentAdaptWithSize(false);
    if (auto* label = dynamic_cast<cairn::Label*>(field->getVirtualRenderer())) label->setLineBreakWithoutSpace(true);
    const cairn::CSBSize size = widgetOptions->size() ? *widgetOptions->size() : cairn::CSBSize(0, 0);
    field->setContentSize(cairn::Size(size.width(), size.height()));
}

// Gives null if the field can't be created. If applyOptions finds no usable options, the field is
// still returned, as create made it.
cairn::Node* TextFieldReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::TextField* field = cairn::ui::TextField::create();
    if (!field) return nullptr;
    applyOptions(field, options);
    return field;
}

// Shared widget properties come first and colours last. A missing placeHolder key leaves the
// field's placeholder alone, whereas missing text, fontSize and fontName keys are replaced by
// defaults. The font name passes through uiFontPath, and there is no localized lookup in this
// form.
void TextFieldReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* field = dynamic_cast<cairn::ui::TextField*>(widget);
    if (!field) return;
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    if (dict->hasMember(options, "placeHolder"))
        field->setPlaceHolder(dict->getStringValue(options, "placeHolder", "input words here"));
    field->setString(dict->getStringValue(options, "text", "Text Tield"));
    field->setFontSize(dict->getIntValue(options, "fontSize", 20));
    const std::string fontName = dict->getStringValue(options, "fontName", "");
    field->setFontName(readerresources::uiFontPath(fontName));
    // Both dimensions are needed: with just one key present the touch size is not changed.
    if (dict->hasMember(options, "touchSizeWidth") && dict->hasMember(options, "touchSizeHeight"))
        field->setTouchSize(cairn::Size(dict->getFloatValue(options, "touchSizeWidth"),
                                        dict->getFloatValue(options, "touchSizeHeight")));
    // The limit and the mask are read after their switches and applied just when these are on, so
    // a maxLength of 5 with the switch off has no effect.
    const bool maxLengthEnabled = dict->getBoolValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    if (maxLengthEnabled) field->setMaxLength(dict->getIntValue(options, "maxLength", 10));
    const bool password = dict->getBoolValue(options, "passwordEnable");
    field->setPasswordEnabled(password);
    if (password) field->setPasswordStyleText(dict->getStringValue(options, "passwordStyleText", "*"));
    applyJsonColorProperties(widget, options);
}

// Sets the field key by key between prepareBasicProperties and commitBasicProperties, which have
// to enclose the walk. Nothing is defaulted: a key the node lacks leaves the field's current
// value. The length limit and the mask are passed on whether or not their switches are on, because
// the switch may come later in the node.
void TextFieldReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* field = dynamic_cast<cairn::ui::TextField*>(widget);
    if (!field || !loader) return;
    prepareBasicProperties(widget);
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* /*child*/) {
        if (key == "placeHolder")
            field->setPlaceHolder(value);
        else if (key == "text")
            field->setString(value);
        else if (key == "fontSize")
            field->setFontSize(intFromString(value));
        else if (key == "fontName")
            field->setFontName(value);
        else if (key == "touchSizeWidth")
            field->setTouchSize(cairn::Size(floatFromString(value), field->getTouchSize().height));
        else if (key == "touchSizeHeight")
            field->setTouchSize(cairn::Size(field->getTouchSize().width, floatFromString(value)));
        else if (key == "maxLengthEnable")
            field->setMaxLengthEnabled(boolFromString(value));
        else if (key == "maxLength")
            field->setMaxLength(intFromString(value));
        else if (key == "passwordEnable")
            field->setPasswordEnabled(boolFromString(value));
        else if (key == "passwordStyleText")
            field->setPasswordStyleText(value.c_str());
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(TextFieldReader, "TextFieldReader");

}  // namespace studio
