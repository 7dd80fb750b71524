#include "editor-support/studio/readers/ButtonReader.h"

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
#include "ui/Button.h"

namespace studio {

flatbuffers::Offset<flatbuffers::Table> ButtonReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder) {
    using readerresources::isTrue;
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);

    bool scale9 = false, displayState = true, outline = false, shadow = false, localized = false;
    float capX = 0, capY = 0, capWidth = 0, capHeight = 0, scale9Width = 0, scale9Height = 0;
    float shadowX = 2, shadowY = -2;
    int fontSize = 14, outlineSize = 1, blur = 0;
    std::string text, fontName;
    cairn::CSBColor textColor(255, 255, 255, 255), outlineColor(255, 0, 0, 0), shadowColor(255, 0, 0, 0);
    readerresources::CsdResource normal, pressed, disabled, font;

    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        const char* value = a->Value();
        if (std::strcmp(name, "Scale9Enable") == 0) {
            if (isTrue(value)) scale9 = true;
        } else if (std::strcmp(name, "Scale9OriginX") == 0) {
            capX = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "Scale9OriginY") == 0) {
            capY = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "Scale9Width") == 0) {
            capWidth = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "Scale9Height") == 0) {
            capHeight = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "ButtonText") == 0) {
            text = value;
        } else if (std::strcmp(name, "FontName") == 0) {
            fontName = value;
        } else if (std::strcmp(name, "FontSize") == 0) {
            fontSize = cairn::utils::atoi(value);
        } else if (std::strcmp(name, "OutlineSize") == 0) {
            outlineSize = cairn::utils::atoi(value);
        } else if (std::strcmp(name, "ShadowBlurRadius") == 0) {
            blur = cairn::utils::atoi(value);
        } else if (std::strcmp(name, "ShadowOffsetX") == 0) {
            shadowX = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "ShadowOffsetY") == 0) {
            shadowY = static_cast<float>(std::atof(value));
        } else if (std::strcmp(name, "IsLocalized") == 0) {
            localized = isTrue(value);
        } else if (std::strcmp(name, "DisplayState") == 0) {
            displayState = isTrue(value);
        } else if (std::strcmp(name, "OutlineEnabled") == 0) {
            outline = isTrue(value);
        } else if (std::strcmp(name, "ShadowEnabled") == 0) {
            shadow = isTrue(value);
        }
    }

    using readerresources::readCsdColor;
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (std::strcmp(name, "Size") == 0) {
            if (!scale9) continue;
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
                if (std::strcmp(a->Name(), "X") == 0)
                    scale9Width = static_cast<float>(std::atof(a->Value()));
                else if (std::strcmp(a->Name(), "Y") == 0)
                    scale9Height = static_cast<float>(std::atof(a->Value()));
            }
        } else if (std::strcmp(name, "TextColor") == 0) {
            readCsdColor(e, &textColor, false);
        } else if (std::strcmp(name, "NormalFileData") == 0) {
            normal = readerresources::readCsdResource(e, builder, true);
        } else if (std::strcmp(name, "PressedFileData") == 0) {
            pressed = readerresources::readCsdResource(e, builder, true);
        } else if (std::strcmp(name, "DisabledFileData") == 0) {
            disabled = readerresources::readCsdResource(e, builder, true);
        } else if (std::strcmp(name, "FontResource") == 0) {
            font = readerresources::readCsdResource(e, builder, false);
        } else if (std::strcmp(name, "OutlineColor") == 0) {
            readCsdColor(e, &outlineColor, true);
        } else if (std::strcmp(name, "ShadowColor") == 0) {
            readCsdColor(e, &shadowColor, true);
        }
    }

    auto normalData = readerresources::writeResource(builder, normal);
    auto pressedData = readerresources::writeResource(builder, pressed);
    auto disabledData = readerresources::writeResource(builder, disabled);
    auto fontData = readerresources::writeResource(builder, font);
    auto textOffset = builder->CreateString(text);
    auto fontNameOffset = builder->CreateString(fontName);
    const cairn::CSBColor titleColor(255, textColor.r(), textColor.g(), textColor.b());
    const cairn::CSBCapInsets insets(capX, capY, capWidth, capHeight);
    const cairn::CSBSize scale9Size(scale9Width, scale9Height);
    auto options = cairn::CreateCSBButtonOptionsTable(
        *builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o), normalData, pressedData,
        disabledData, fontData, textOffset, fontNameOffset, fontSize, &titleColor, &insets, &scale9Size, scale9,
        displayState, outline, &outlineColor, outlineSize, shadow, &shadowColor, shadowX, shadowY, blur, localized);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void ButtonReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::Button* button = nullptr;
    const auto* options = optionsFor(table, node, &button);
    if (!options) return;
    // A hand-made or damaged table may lack what the converter always
    // writes: each missing part reads as the .csd start value.
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    const cairn::CSBColor textColor =
        options->textColor() ? *options->textColor() : cairn::CSBColor(255, 255, 255, 255);
    const cairn::CSBCapInsets insets = readerresources::capInsetsOf(options);
    const cairn::CSBSize scale9Size = readerresources::scale9SizeOf(options);
    const bool scale9 = options->scale9Enabled();
    const bool displayState = options->displaystate();

    button->setScale9Enabled(scale9);
    std::string name;
    cairn::ui::Widget::TextureResType kind = cairn::ui::Widget::TextureResType::LOCAL;
    if (readerresources::resolve(options->normalData(), true, &name, &kind)) button->loadTextureNormal(name, kind);
    if (readerresources::resolve(options->pressedData(), false, &name, &kind)) button->loadTexturePressed(name, kind);
    if (readerresources::resolve(options->disabledData(), false, &name, &kind)) button->loadTextureDisabled(name, kind);

    std::string title = readerresources::text(options->text());
    if (options->isLocalized()) {
        if (ILocalizationManager* manager = currentLocalizationManager()) title = manager->getLocalizedText(title);
    }
    button->setTitleText(title);
    button->setTitleColor(cairn::Color3B(textColor.r(), textColor.g(), textColor.b()));
    button->setTitleFontSize(static_cast<float>(readerresources::fontSize(options->fontSize())));
    button->setTitleFontName(readerresources::text(options->fontName()));
    const std::string fontFile = readerresources::existingFontFile(options->fontResource());
    if (!fontFile.empty()) button->setTitleFontName(fontFile);
    button->setBright(displayState);
    button->setEnabled(displayState);

    cairn::Label* title_label = button->getTitleRenderer();
    if (title_label && options->outlineEnabled() && options->outlineColor())
        title_label->enableOutline(readerresources::color4Of(options->outlineColor()), options->outlineSize());
    if (title_label && options->shadowEnabled() && options->shadowColor()) {
        title_label->enableShadow(readerresources::color4Of(options->shadowColor()),
                                  cairn::Size(options->shadowOffsetX(), options->shadowOffsetY()),
                                  options->shadowBlurRadius());
    }

    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(button, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));

    if (scale9) {
        button->setUnifySizeEnabled(false);
        button->ignoreContentAdaptWithSize(false);
        button->setCapInsets(cairn::Rect(insets.x(), insets.y(), insets.width(), insets.height()));
        button->setContentSize(cairn::Size(scale9Size.width(), scale9Size.height()));
    } else {
        const cairn::CSBSize size = widgetOptions->size() ? *widgetOptions->size() : cairn::CSBSize(0, 0);
        button->setContentSize(cairn::Size(size.width(), size.height()));
    }
    button->setBright(displayState);
}

cairn::Node* ButtonReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::Button* button = cairn::ui::Button::create();
    if (!button) return nullptr;
    applyOptions(button, options);
    return button;
}

void ButtonReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* button = dynamic_cast<cairn::ui::Button*>(widget);
    if (!button) return;
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    const bool scale9 = dict->getBoolValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);

    using Load = void (cairn::ui::Button::*)(const std::string&, cairn::ui::Widget::TextureResType);
    const struct {
        const char* key;
        Load load;
    } textures[] = {
        {"normalData", &cairn::ui::Button::loadTextureNormal},
        {"pressedData", &cairn::ui::Button::loadTexturePressed},
        {"disabledData", &cairn::ui::Button::loadTextureDisabled},
    };
    for (const auto& t : textures) {
        const rapidjson::Value& data = dict->getSubValue(options, t.key);
        bool known = false;
        const auto kind = textureKindOf(dict->getIntValue(data, "resourceType"), &known);
        const std::string name = known ? resolveJsonResourcePath(data, "path", kind) : std::string();
        (button->*t.load)(name, kind);
    }

    if (scale9) {
        button->setCapInsets(cairn::Rect(
            dict->getFloatValue(options, "capInsetsX"), dict->getFloatValue(options, "capInsetsY"),
            dict->getFloatValue(options, "capInsetsWidth"), dict->getFloatValue(options, "capInsetsHeight")));
        if (dict->hasMember(options, "scale9Width") && dict->hasMember(options, "scale9Height"))
            button->setContentSize(
                cairn::Size(dict->getFloatValue(options, "scale9Width"), dict->getFloatValue(options, "scale9Height")));
    }
    if (dict->hasMember(options, "text")) {
        if (const char* text = dict->getStringValue(options, "text")) button->setTitleText(text);
    }
    button->setTitleColor(cairn::Color3B(static_cast<uint8_t>(dict->getIntValue(options, "textColorR", 255) & 0xff),
                                         static_cast<uint8_t>(dict->getIntValue(options, "textColorG", 255) & 0xff),
                                         static_cast<uint8_t>(dict->getIntValue(options, "textColorB", 255) & 0xff)));
    button->setTitleFontSize(static_cast<float>(dict->getIntValue(options, "fontSize", 14)));
    button->setTitleFontName(dict->getStringValue(options, "fontName", ""));
    applyJsonColorProperties(widget, options);
}

void ButtonReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* button = dynamic_cast<cairn::ui::Button*>(widget);
    if (!button || !loader) return;
    WidgetReader::applyBinaryProperties(widget, loader, node);

    float capX = 0, capY = 0, capWidth = 0, capHeight = 0, scale9Width = 0, scale9Height = 0;
    int red = 255, green = 255, blue = 255;
    prepareBasicProperties(widget);
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* child) {
        if (key == "scale9Enable") {
            button->setScale9Enabled(boolFromString(value));
        } else if (key == "normalData" || key == "pressedData" || key == "disabledData") {
            bool known = false;
            const auto kind = textureKindOf(intFromString(binaryChildValue(loader, child, 2)), &known);
            const std::string name = known ? resolveBinaryResourcePath(loader, child, kind) : std::string();
            if (key == "normalData")
                button->loadTextureNormal(name, kind);
            else if (key == "pressedData")
                button->loadTexturePressed(name, kind);
            else
                button->loadTextureDisabled(name, kind);
        } else if (key == "text") {
            button->setTitleText(value);
        } else if (key == "fontSize") {
            button->setTitleFontSize(floatFromString(value));
        } else if (key == "fontName") {
            button->setTitleFontName(value);
        } else if (key == "capInsetsX") {
            capX = floatFromString(value);
        } else if (key == "capInsetsY") {
            capY = floatFromString(value);
        } else if (key == "capInsetsWidth") {
            capWidth = floatFromString(value);
        } else if (key == "capInsetsHeight") {
            capHeight = floatFromString(value);
        } else if (key == "scale9Width") {
            scale9Width = floatFromString(value);
        } else if (key == "scale9Height") {
            scale9Height = floatFromString(value);
        } else if (key == "textColorR") {
            red = intFromString(value);
        } else if (key == "textColorG") {
            green = intFromString(value);
        } else if (key == "textColorB") {
            blue = intFromString(value);
        }
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    commitBasicProperties(widget);
    if (button->isScale9Enabled()) {
        button->setCapInsets(cairn::Rect(capX, capY, capWidth, capHeight));
        button->setContentSize(cairn::Size(scale9Width, scale9Height));
    }
    button->setTitleColor(cairn::Color3B(static_cast<uint8_t>(red & 0xff), static_cast<uint8_t>(green & 0xff),
                                         static_cast<uint8_t>(blue & 0xff)));
}

CAIRN_REGISTER_STUDIO_TYPE(ButtonReader, "ButtonReader");

}  // namespace studio
