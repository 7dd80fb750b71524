/*
 * Turns a text entry into a cairn::ui::Text, with one pass for each stored form: a .csd element is
 * written as a FlatBuffers table, and a table, a JSON object or a compact tree is applied to a
 * label. Each pass joins the text's own properties to the common widget ones from WidgetReader,
 * and the order differs: JSON runs the widget pass first, while the table pass runs it after the
 * text properties and then settles the size mode. The compact pass goes through scratch fields
 * held in the reader, so its prepare, loop and commit steps belong together for one widget. Two
 * virtuals, the start font size and the system-font switch, let a derived reader reuse these
 * passes.
 */
#include "editor-support/studio/readers/TextReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/ccUtils.h"
#include "director/Director.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/LocalizationManager.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "ui/Text.h"

namespace studio {

namespace textreader {

// Alignments past the three the label knows read as the first; files only
// hold 0 to 2, so anything else is damage.
cairn::TextHAlignment hAlignmentOf(int value) {
    // The range test comes before the cast, so a stored 3 or -1 never becomes an enum value: both
    // give LEFT, while 2 is passed on as it stands.
    return value >= 0 && value <= 2 ? static_cast<cairn::TextHAlignment>(value) : cairn::TextHAlignment::LEFT;
}
cairn::TextVAlignment vAlignmentOf(int value) {
    return value >= 0 && value <= 2 ? static_cast<cairn::TextVAlignment>(value) : cairn::TextVAlignment::TOP;
}

// Shared by the JSON and compact passes, which store one font name for files and system fonts
// alike. The table pass has separate fields for the two and chooses between them itself.
void setFont(cairn::ui::Text* label, const std::string& name) { label->setFontName(readerresources::uiFontPath(name)); }

}  // namespace textreader

// Collects attributes and child elements into locals first and writes the table in one go at the
// end. Whatever the element leaves out is written with the start value set here, so the table
// states the editor's defaults.
flatbuffers::Offset<flatbuffers::Table> TextReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder) {
    using readerresources::isTrue;
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    // The widget options are read from the same element and finished first, because FlatBuffers
    // can't build one table while another is open.
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    std::string fontName, text = "Text Label";
    // The start size is virtual: 20 here, 30 in TextReaderEx, which inherits this method
    // unchanged.
    int fontSize = csdStartFontSize(), areaWidth = 0, areaHeight = 0, hAlignment = 0, vAlignment = 0, outlineSize = 1,
        blur = 0;
    bool touchScale = false, customSize = false, outline = false, shadow = false, localized = false;
    float shadowX = 2.0f, shadowY = -2.0f;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        const std::string value = a->Value();
        if (std::strcmp(name, "TouchScaleChangeAble") == 0) {
            touchScale = isTrue(a->Value());
        } else if (std::strcmp(name, "LabelText") == 0) {
            text = value;
        } else if (std::strcmp(name, "FontSize") == 0) {
            fontSize = cairn::utils::atoi(a->Value());
        } else if (std::strcmp(name, "FontName") == 0) {
            fontName = value;
        } else if (std::strcmp(name, "AreaWidth") == 0) {
            areaWidth = cairn::utils::atoi(a->Value());
        } else if (std::strcmp(name, "AreaHeight") == 0) {
            areaHeight = cairn::utils::atoi(a->Value());
        } else if (std::strcmp(name, "HorizontalAlignmentType") == 0) {
            // An unknown alignment name matches no branch and leaves the value as it was, 0 unless
            // an earlier attribute set it. The numbers are those hAlignmentOf accepts, so HT_Right
            // is stored as 2.
            if (value == "HT_Left")
                hAlignment = 0;
            else if (value == "HT_Center")
                hAlignment = 1;
            else if (value == "HT_Right")
                hAlignment = 2;
        } else if (std::strcmp(name, "VerticalAlignmentType") == 0) {
            if (value == "VT_Top")
                vAlignment = 0;
            else if (value == "VT_Center")
                vAlignment = 1;
            else if (value == "VT_Bottom")
                vAlignment = 2;
        } else if (std::strcmp(name, "IsCustomSize") == 0) {
            customSize = isTrue(a->Value());
        } else if (std::strcmp(name, "OutlineEnabled") == 0) {
            outline = isTrue(a->Value());
        } else if (std::strcmp(name, "OutlineSize") == 0) {
            outlineSize = cairn::utils::atoi(a->Value());
        } else if (std::strcmp(name, "ShadowEnabled") == 0) {
            shadow = isTrue(a->Value());
        } else if (std::strcmp(name, "ShadowOffsetX") == 0) {
            shadowX = static_cast<float>(std::atof(a->Value()));
        } else if (std::strcmp(name, "ShadowOffsetY") == 0) {
            shadowY = static_cast<float>(std::atof(a->Value()));
        } else if (std::strcmp(name, "ShadowBlurRadius") == 0) {
            blur = cairn::utils::atoi(a->Value());
        } else if (std::strcmp(name, "IsLocalized") == 0) {
            localized = isTrue(a->Value());
        }
    }
    // Font and colours are child elements, not attributes, so they need a second walk. An entry
    // without them keeps the empty resource and the two start colours.
    readerresources::CsdResource font;
    cairn::CSBColor outlineColor(255, 0, 0, 0), shadowColor(255, 0, 0, 0);
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "FontResource") == 0) {
            readerresources::readCsdFileNames(e, &font);
        } else if (std::strcmp(e->Name(), "OutlineColor") == 0) {
            readerresources::readCsdColor(e, &outlineColor, true);
        } else if (std::strcmp(e->Name(), "ShadowColor") == 0) {
            readerresources::readCsdColor(e, &shadowColor, true);
        }
    }
    // The resource is a table of its own, so it has to be complete before the text table below is
    // begun.
    auto fontData = readerresources::writeResource(builder, font);
    // The Direct form copies the C strings into the buffer, so fontName and text need to live only
    // until this call returns. The two colours are structs, passed by address and stored inline.
    auto options = cairn::CreateCSBTextOptionsTableDirect(
        *builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o), fontData, fontName.c_str(),
        fontSize, text.c_str(), areaWidth, areaHeight, hAlignment, vAlignment, touchScale, customSize, outline,
        &outlineColor, outlineSize, shadow, &shadowColor, shadowX, shadowY, blur, localized);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

// Sets the text properties, then runs the widget pass, then decides the size mode. The last step
// has to stay last, because WidgetReader::applyOptions ends with ignore-size off and the stored
// size set, whatever this label needs.
void TextReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    using readerresources::text;
    cairn::ui::Text* label = nullptr;
    const auto* options = optionsFor(table, node, &label);
    if (!options) return;
    label->setTouchScaleChangeEnabled(options->touchScaleEnable());
    label->setFontSize(static_cast<float>(readerresources::fontSize(options->fontSize())));
    const cairn::Size area(static_cast<float>(options->areaWidth()), static_cast<float>(options->areaHeight()));
    // An area of 0 by 0 means that none was stored, and the label keeps its own. An area of 200 by
    // 0 isn't equal to zero and is set, which gives a width without a fixed height.
    if (!area.equals(cairn::Size::ZERO)) label->setTextAreaSize(area);
    const std::string fontFile = readerresources::existingFontFile(options->fontResource());
    // A font file that was found wins over the font name; the name is the fallback when the
    // table's resource yields no file.
    label->setFontName(!fontFile.empty() ? fontFile : text(options->fontName()));
    label->setTextHorizontalAlignment(textreader::hAlignmentOf(options->hAlignment()));
    label->setTextVerticalAlignment(textreader::vAlignmentOf(options->vAlignment()));
    if (options->outlineEnabled())
        label->enableOutline(readerresources::color4Of(options->outlineColor()), options->outlineSize());
    if (options->shadowEnabled())
        label->enableShadow(readerresources::color4Of(options->shadowColor()),
                            cairn::Size(options->shadowOffsetX(), options->shadowOffsetY()),
                            options->shadowBlurRadius());
    // A missing text reads as the .csd start value.
    std::string value = options->text() ? options->text()->str() : std::string("Text Label");
    // The stored text serves as the lookup key here. With no manager installed the key itself is
    // shown.
    if (options->isLocalized()) {
        if (ILocalizationManager* manager = currentLocalizationManager()) value = manager->getLocalizedText(value);
    }
    label->setString(value);
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(label, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // With unify-size on, the next call would not switch the mode, so the switch is turned off
    // first.
    label->setUnifySizeEnabled(false);
    // The flag is inverted: a custom size means the label must not measure itself from its string.
    label->ignoreContentAdaptWithSize(!options->isCustomSize());
    if (!label->isIgnoreContentAdaptWithSize()) {
        // Only a custom-sized label takes the stored size, set again now that the mode is final. A
        // missing size reads as 0 by 0.
        const cairn::CSBSize size = widgetOptions->size() ? *widgetOptions->size() : cairn::CSBSize(0, 0);
        label->setContentSize(cairn::Size(size.width(), size.height()));
    }
}

// Returns null only when the label can't be created. If applyOptions finds no options to use, the
// label comes back with its creation values.
cairn::Node* TextReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::Text* label = cairn::ui::Text::create();
    if (!label) return nullptr;
    applyOptions(label, options);
    return label;
}

void TextReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* label = dynamic_cast<cairn::ui::Text*>(widget);
    if (!label) return;
    // The qualified name calls the base pass directly; a plain call is virtual and would land in
    // this method again.
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    label->setTouchScaleChangeEnabled(dict->getBoolValue(options, "touchScaleEnable", false));
    label->setString(dict->getStringValue(options, "text", "Text Label"));
    const bool system = usesSystemFont();
    // The Director's size is only a start value here: a stored fontSize still wins. The compact
    // pass differs and puts the Director's size in place of the stored one.
    const int startSize = system ? cairn::Director::getInstance()->getTTFFontSzie() : 20;
    label->setFontSize(static_cast<float>(dict->getIntValue(options, "fontSize", startSize)));
    const char* fontName = dict->getStringValue(options, "fontName", "");
    if (system)
        label->setFontName(kSystemFontName);
    else
        textreader::setFont(label, fontName);
    // The area is set only when both halves are present; a lone areaWidth changes nothing.
    if (dict->hasMember(options, "areaWidth") && dict->hasMember(options, "areaHeight"))
        label->setTextAreaSize(
            cairn::Size(dict->getFloatValue(options, "areaWidth", 0), dict->getFloatValue(options, "areaHeight", 0)));
    if (dict->hasMember(options, "hAlignment"))
        label->setTextHorizontalAlignment(textreader::hAlignmentOf(dict->getIntValue(options, "hAlignment", 0)));
    if (dict->hasMember(options, "vAlignment"))
        label->setTextVerticalAlignment(textreader::vAlignmentOf(dict->getIntValue(options, "vAlignment", 0)));
    // Colour, opacity, anchor and flips are not part of the base pass above, so they need this
    // call of their own.
    applyJsonColorProperties(widget, options);
}

void TextReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* label = dynamic_cast<cairn::ui::Text*>(widget);
    if (!label || !loader) return;
    // Loads the reader's scratch fields from this label. It must come before the loop, which
    // overwrites them key by key.
    prepareBasicProperties(widget);
    // Sees only the keys that the common and colour handlers did not take. Width and height of the
    // text area arrive as separate keys, so each one keeps the other half from the label: 200 and
    // then 50 end as 200 by 50 in either order.
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* /*child*/) {
        if (key == "touchScaleEnable")
            label->setTouchScaleChangeEnabled(boolFromString(value));
        else if (key == "text")
            label->setString(value);
        else if (key == "fontSize")
            label->setFontSize(static_cast<float>(usesSystemFont() ? cairn::Director::getInstance()->getTTFFontSzie()
                                                                   : intFromString(value)));
        else if (key == "fontName")
            usesSystemFont() ? label->setFontName(kSystemFontName) : textreader::setFont(label, value);
        else if (key == "areaWidth")
            label->setTextAreaSize(cairn::Size(floatFromString(value), label->getTextAreaSize().height));
        else if (key == "areaHeight")
            label->setTextAreaSize(cairn::Size(label->getTextAreaSize().width, floatFromString(value)));
        else if (key == "hAlignment")
            label->setTextHorizontalAlignment(textreader::hAlignmentOf(intFromString(value)));
        else if (key == "vAlignment")
            label->setTextVerticalAlignment(textreader::vAlignmentOf(intFromString(value)));
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    // Position, size, percentages, colour, opacity and anchor reach the label only here.
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(TextReader, "TextReader");

}  // namespace studio
