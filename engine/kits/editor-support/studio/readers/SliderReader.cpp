#include "editor-support/studio/readers/SliderReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/ccUtils.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "ui/Slider.h"

namespace studio {

namespace sliderreader {

using TexType = cairn::ui::Widget::TextureResType;
using Load = void (cairn::ui::Slider::*)(const std::string&, TexType);

// The five textures in their fixed order.
struct Texture {
    const char* key;
    const char* csdElement;
    Load load;
};
const Texture kTextures[] = {
    {"barFileNameData", "BackGroundData", &cairn::ui::Slider::loadBarTexture},
    {"ballNormalData", "BallNormalData", &cairn::ui::Slider::loadSlidBallTextureNormal},
    {"ballPressedData", "BallPressedData", &cairn::ui::Slider::loadSlidBallTexturePressed},
    {"ballDisabledData", "BallDisabledData", &cairn::ui::Slider::loadSlidBallTextureDisabled},
    {"progressBarData", "ProgressBarData", &cairn::ui::Slider::loadProgressBarTexture},
};
constexpr int kTextureCount = 5;

}  // namespace sliderreader

flatbuffers::Offset<flatbuffers::Table> SliderReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    WidgetReader* base = WidgetReader::getInstance();
    if (!base) return {};
    auto widgetOptions = base->buildOptionsFromCsd(objectData, builder);
    int percent = 0;
    bool displayState = true;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "PercentInfo") == 0)
            percent = cairn::utils::atoi(a->Value());
        else if (std::strcmp(a->Name(), "DisplayState") == 0)
            displayState = readerresources::isTrue(a->Value());
    }
    readerresources::CsdResource resources[sliderreader::kTextureCount];
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement())
        for (int i = 0; i < sliderreader::kTextureCount; ++i)
            if (std::strcmp(e->Name(), sliderreader::kTextures[i].csdElement) == 0)
                resources[i] = readerresources::readCsdResource(e, builder, true);
    flatbuffers::Offset<cairn::CSBResourceData> data[sliderreader::kTextureCount];
    for (int i = 0; i < sliderreader::kTextureCount; ++i)
        data[i] = readerresources::writeResource(builder, resources[i]);
    auto options =
        cairn::CreateCSBSliderOptionsTable(*builder, flatbuffers::Offset<cairn::CSBNodeOptionsTable>(widgetOptions.o),
                                           data[0], data[1], data[2], data[3], data[4], percent, displayState);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void SliderReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    cairn::ui::Slider* slider = nullptr;
    const auto* options = optionsFor(table, node, &slider);
    if (!options) return;
    const int percent = options->percent();
    auto load = [slider](const cairn::CSBResourceData* resource, sliderreader::Load loader) {
        std::string name;
        sliderreader::TexType kind = sliderreader::TexType::LOCAL;
        if (readerresources::resolve(resource, true, &name, &kind)) (slider->*loader)(name, kind);
    };
    load(options->barFileNameData(), &cairn::ui::Slider::loadBarTexture);
    load(options->ballNormalData(), &cairn::ui::Slider::loadSlidBallTextureNormal);
    load(options->ballPressedData(), &cairn::ui::Slider::loadSlidBallTexturePressed);
    load(options->ballDisabledData(), &cairn::ui::Slider::loadSlidBallTextureDisabled);
    load(options->progressBarData(), &cairn::ui::Slider::loadProgressBarTexture);
    slider->setBright(options->displaystate());
    slider->setEnabled(options->displaystate());
    const cairn::CSBNodeOptionsTable* widgetOptions = readerresources::widgetOptionsOf(options);
    if (WidgetReader* base = WidgetReader::getInstance())
        base->applyOptions(slider, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    slider->setPercent(percent);
}

cairn::Node* SliderReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::ui::Slider* slider = cairn::ui::Slider::create();
    if (!slider) return nullptr;
    applyOptions(slider, options);
    return slider;
}

void SliderReader::applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* slider = dynamic_cast<cairn::ui::Slider*>(widget);
    if (!slider) return;
    WidgetReader::applyJsonProperties(widget, options);
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    const bool scale9 = dict->getBoolValue(options, "scale9Enable");
    slider->setScale9Enabled(scale9);
    slider->setPercent(dict->getIntValue(options, "percent"));
    const float length = dict->getFloatValue(options, "length", 290);
    for (int i = 0; i < sliderreader::kTextureCount; ++i) {
        const auto& t = sliderreader::kTextures[i];
        const rapidjson::Value& data = dict->getSubValue(options, t.key);
        bool known = false;
        const auto kind = textureKindOf(dict->getIntValue(data, "resourceType"), &known);
        (slider->*t.load)(known ? resolveJsonResourcePath(data, "path", kind) : std::string(), kind);
        // The bar length follows the bar texture, before the ball's.
        if (i == 0 && scale9) slider->setContentSize(cairn::Size(length, slider->getContentSize().height));
    }
    applyJsonColorProperties(widget, options);
}

void SliderReader::applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) {
    auto* slider = dynamic_cast<cairn::ui::Slider*>(widget);
    if (!slider || !loader) return;
    prepareBasicProperties(widget);
    int percent = slider->getPercent();
    float length = 0;
    auto apply = [&](const std::string& key, const std::string& value, stExpCompactNode* child) {
        if (key == "scale9Enable") {
            slider->setScale9Enabled(boolFromString(value));
        } else if (key == "percent") {
            percent = intFromString(value);
        } else if (key == "length") {
            length = floatFromString(value);
        } else {
            for (const auto& t : sliderreader::kTextures) {
                if (key != t.key) continue;
                bool known = false;
                const auto kind = textureKindOf(intFromString(binaryChildValue(loader, child, 2)), &known);
                (slider->*t.load)(known ? resolveBinaryResourcePath(loader, child, kind) : std::string(), kind);
            }
        }
    };
    forEachBinaryKey(widget, loader, node, true, apply);
    if (slider->isScale9Enabled()) slider->setContentSize(cairn::Size(length, slider->getContentSize().height));
    slider->setPercent(percent);
    commitBasicProperties(widget);
}

CAIRN_REGISTER_STUDIO_TYPE(SliderReader, "SliderReader");

}  // namespace studio
