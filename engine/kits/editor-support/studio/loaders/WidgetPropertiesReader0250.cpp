#include <climits>
#include <cmath>

#include "base/Log.h"
#include "base/MathBase.h"
#include "director/Director.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/loaders/WidgetPropertiesReader.h"
#include "scene2d/SpriteFrameCache.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"
#include "ui/UIScrollView.h"

namespace studio {

namespace widgetpropertiesreader0250 {

namespace ui = cairn::ui;

JsonDictHelper* dict() { return JsonDictHelper::getInstance(); }

bool present(const rapidjson::Value& v, const char* key) {
    if (!v.IsObject()) return false;
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && !it->value.IsNull();
}

std::string text(const rapidjson::Value& v, const char* key) { return dict()->getStringValue(v, key, ""); }

uint8_t byteOf(const rapidjson::Value& v, const char* key, int def) {
    return static_cast<uint8_t>(dict()->getIntValue(v, key, def) & 0xff);
}

cairn::Rect capInsets(const rapidjson::Value& v) {
    return cairn::Rect(dict()->getFloatValue(v, "capInsetsX"), dict()->getFloatValue(v, "capInsetsY"),
                       dict()->getFloatValue(v, "capInsetsWidth"), dict()->getFloatValue(v, "capInsetsHeight"));
}

ui::Widget::TextureResType textureType(const rapidjson::Value& v) {
    return dict()->getBoolValue(v, "useMergedTexture") ? ui::Widget::TextureResType::PLIST
                                                       : ui::Widget::TextureResType::LOCAL;
}

// Truncation toward zero that stays defined for any float a file holds.
int truncated(float v) {
    if (!std::isfinite(v)) return 0;
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
    return cairn::saturatingCast<int>(v);
}

struct ClassEntry {
    const char* name;
    ui::Widget* (*create)();
    void (WidgetPropertiesReader0250::*apply)(ui::Widget*, const rapidjson::Value&);
};

template <class T>
ui::Widget* make() {
    return T::create();
}

const ClassEntry kClasses[] = {
    {"Button", &make<ui::Button>, &WidgetPropertiesReader0250::applyButtonProperties},
    {"CheckBox", &make<ui::CheckBox>, &WidgetPropertiesReader0250::applyCheckBoxProperties},
    {"Label", &make<ui::Text>, &WidgetPropertiesReader0250::applyLabelProperties},
    {"LabelAtlas", &make<ui::TextAtlas>, &WidgetPropertiesReader0250::applyLabelAtlasProperties},
    {"LoadingBar", &make<ui::LoadingBar>, &WidgetPropertiesReader0250::applyLoadingBarProperties},
    {"ScrollView", &make<ui::ScrollView>, &WidgetPropertiesReader0250::applyScrollViewProperties},
    {"TextArea", &make<ui::Text>, &WidgetPropertiesReader0250::applyLabelProperties},
    {"TextButton", &make<ui::Button>, &WidgetPropertiesReader0250::applyButtonProperties},
    {"TextField", &make<ui::TextField>, &WidgetPropertiesReader0250::applyTextFieldProperties},
    {"ImageView", &make<ui::ImageView>, &WidgetPropertiesReader0250::applyImageViewProperties},
    {"Panel", &make<ui::Layout>, &WidgetPropertiesReader0250::applyPanelProperties},
    {"Slider", &make<ui::Slider>, &WidgetPropertiesReader0250::applySliderProperties},
    {"LabelBMFont", &make<ui::TextBMFont>, &WidgetPropertiesReader0250::applyLabelBMFontProperties},
    {"DragPanel", &make<ui::ScrollView>, &WidgetPropertiesReader0250::applyScrollViewProperties},
};

}  // namespace widgetpropertiesreader0250

namespace wpr0250 = widgetpropertiesreader0250;

cairn::ui::Widget* WidgetPropertiesReader0250::createWidgetFromJson(const rapidjson::Value& document,
                                                                    const char* directory, const char* fileName) {
    filePath = directory ? directory : "";
    const int sheets = wpr0250::dict()->getArrayCount(document, "textures");
    for (int i = 0; i < sheets; ++i) {
        const char* sheet = wpr0250::dict()->getStringValueAt(document, "textures", i);
        if (sheet && *sheet) cairn::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(filePath + sheet);
    }
    const float width = wpr0250::dict()->getFloatValue(document, "designWidth");
    const float height = wpr0250::dict()->getFloatValue(document, "designHeight");
    if (GUIReader* gui = GUIReader::getInstance()) {
        if (width <= 0 || height <= 0)
            gui->storeFileDesignSize(fileName, cairn::Director::getInstance()->getWinSize());
        else
            gui->storeFileDesignSize(fileName, cairn::Size(width, height));
    }
    cairn::ui::Widget* root = widgetFromJsonTree(wpr0250::dict()->getSubValue(document, "widgetTree"));
    if (!root) return nullptr;
    sizeRootLayout(root, width, height);
    ActionManagerEx::getInstance()->loadActionsFromJson(fileName, wpr0250::dict()->getSubValue(document, "animation"),
                                                        root, 1600);
    return root;
}

cairn::ui::Widget* WidgetPropertiesReader0250::widgetFromJsonTree(const rapidjson::Value& object) {
    if (!object.IsObject()) return nullptr;
    const std::string className = wpr0250::text(object, "classname");
    const rapidjson::Value& options = wpr0250::dict()->getSubValue(object, "options");
    const wpr0250::ClassEntry* entry = nullptr;
    for (const wpr0250::ClassEntry& e : wpr0250::kClasses)
        if (className == e.name) entry = &e;
    if (!entry) return nullptr;
    cairn::ui::Widget* widget = entry->create();
    if (!widget) return nullptr;
    (this->*(entry->apply))(widget, options);

    const int count = wpr0250::dict()->getArrayCount(object, "children");
    if (count > 0 && _depth >= kMaxTreeDepth) {
        cairn::log("GUIReader: widget tree nested deeper than %d; its children are dropped", kMaxTreeDepth);
        return widget;
    }
    ++_depth;
    for (int i = 0; i < count; ++i) {
        cairn::ui::Widget* child = widgetFromJsonTree(wpr0250::dict()->getArrayElement(object, "children", i));
        if (child) widget->addChild(child);
    }
    --_depth;
    return widget;
}

std::string WidgetPropertiesReader0250::texturePath(const rapidjson::Value& options, const char* key) const {
    const std::string name = wpr0250::text(options, key);
    if (name.empty()) return name;
    return wpr0250::textureType(options) == cairn::ui::Widget::TextureResType::PLIST ? name : filePath + name;
}

void WidgetPropertiesReader0250::applyCommonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    if (!widget) return;
    if (wpr0250::present(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(wpr0250::dict()->getBoolValue(options, "ignoreSize"));
    widget->setContentSize(cairn::Size(wpr0250::dict()->getFloatValue(options, "width"),
                                       wpr0250::dict()->getFloatValue(options, "height")));
    widget->setTag(wpr0250::dict()->getIntValue(options, "tag"));
    widget->setActionTag(wpr0250::dict()->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(wpr0250::dict()->getBoolValue(options, "touchAble"));
    widget->setName(wpr0250::dict()->getStringValue(options, "name", "default"));
    widget->setPosition(
        cairn::Vec2(wpr0250::dict()->getFloatValue(options, "x"), wpr0250::dict()->getFloatValue(options, "y")));
    if (wpr0250::present(options, "scaleX")) widget->setScaleX(wpr0250::dict()->getFloatValue(options, "scaleX"));
    if (wpr0250::present(options, "scaleY")) widget->setScaleY(wpr0250::dict()->getFloatValue(options, "scaleY"));
    if (wpr0250::present(options, "rotation")) widget->setRotation(wpr0250::dict()->getFloatValue(options, "rotation"));
    if (wpr0250::present(options, "visible")) widget->setVisible(wpr0250::dict()->getBoolValue(options, "visible"));
    widget->setLocalZOrder(wpr0250::dict()->getIntValue(options, "ZOrder"));
}

void WidgetPropertiesReader0250::applyColorProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    if (!widget) return;
    if (wpr0250::present(options, "opacity")) widget->setOpacity(wpr0250::byteOf(options, "opacity", 255));
    widget->setColor(cairn::Color3B(wpr0250::byteOf(options, "colorR", 255), wpr0250::byteOf(options, "colorG", 255),
                                    wpr0250::byteOf(options, "colorB", 255)));
    applyJsonAnchorPoint(widget, options);
    const bool flipX = wpr0250::dict()->getBoolValue(options, "flipX");
    const bool flipY = wpr0250::dict()->getBoolValue(options, "flipY");
    widget->setFlippedX(flipX);
    widget->setFlippedY(flipY);
}

void WidgetPropertiesReader0250::applyButtonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* button = dynamic_cast<cairn::ui::Button*>(widget);
    if (!button) return;
    applyCommonProperties(widget, options);
    const bool scale9 = wpr0250::dict()->getBoolValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    const std::string normal = texturePath(options, "normal");
    const std::string pressed = texturePath(options, "pressed");
    const std::string disabled = texturePath(options, "disabled");
    const auto type = wpr0250::textureType(options);
    if (scale9) {
        const cairn::Rect insets = wpr0250::capInsets(options);
        button->loadTextures(normal, pressed, disabled, type);
        button->setCapInsets(insets);
        if (wpr0250::present(options, "scale9Width") && wpr0250::present(options, "scale9Height"))
            button->setContentSize(cairn::Size(wpr0250::dict()->getFloatValue(options, "scale9Width"),
                                               wpr0250::dict()->getFloatValue(options, "scale9Height")));
    } else {
        button->loadTextures(normal, pressed, disabled, type);
    }
    if (wpr0250::present(options, "text")) button->setTitleText(wpr0250::text(options, "text"));
    button->setTitleColor(cairn::Color3B(wpr0250::byteOf(options, "textColorR", 255),
                                         wpr0250::byteOf(options, "textColorG", 255),
                                         wpr0250::byteOf(options, "textColorB", 255)));
    if (wpr0250::present(options, "fontSize"))
        button->setTitleFontSize(static_cast<float>(wpr0250::dict()->getIntValue(options, "fontSize")));
    if (wpr0250::present(options, "fontName")) button->setTitleFontName(wpr0250::text(options, "fontName"));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyCheckBoxProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* box = dynamic_cast<cairn::ui::CheckBox*>(widget);
    if (!box) return;
    applyCommonProperties(widget, options);
    box->loadTextures(texturePath(options, "backGroundBox"), texturePath(options, "backGroundBoxSelected"),
                      texturePath(options, "frontCross"), texturePath(options, "backGroundBoxDisabled"),
                      texturePath(options, "frontCrossDisabled"), wpr0250::textureType(options));
    box->setSelected(wpr0250::dict()->getBoolValue(options, "selectedState"));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyImageViewProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* image = dynamic_cast<cairn::ui::ImageView*>(widget);
    if (!image) return;
    applyCommonProperties(widget, options);
    const std::string name = texturePath(options, "fileName");
    const bool scale9 = wpr0250::dict()->getBoolValue(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    image->loadTexture(name, wpr0250::textureType(options));
    if (scale9) {
        if (wpr0250::present(options, "scale9Width") && wpr0250::present(options, "scale9Height"))
            image->setContentSize(cairn::Size(wpr0250::dict()->getFloatValue(options, "scale9Width"),
                                              wpr0250::dict()->getFloatValue(options, "scale9Height")));
        image->setCapInsets(wpr0250::capInsets(options));
    }
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyLabelProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* label = dynamic_cast<cairn::ui::Text*>(widget);
    if (!label) return;
    applyCommonProperties(widget, options);
    label->setTouchScaleChangeEnabled(wpr0250::dict()->getBoolValue(options, "touchScaleEnable"));
    label->setString(wpr0250::text(options, "text"));
    if (wpr0250::present(options, "fontSize"))
        label->setFontSize(static_cast<float>(wpr0250::dict()->getIntValue(options, "fontSize")));
    if (wpr0250::present(options, "fontName")) label->setFontName(wpr0250::text(options, "fontName"));
    if (wpr0250::present(options, "areaWidth") && wpr0250::present(options, "areaHeight"))
        label->setTextAreaSize(cairn::Size(wpr0250::dict()->getFloatValue(options, "areaWidth"),
                                           wpr0250::dict()->getFloatValue(options, "areaHeight")));
    if (wpr0250::present(options, "hAlignment"))
        label->setTextHorizontalAlignment(
            static_cast<cairn::TextHAlignment>(wpr0250::dict()->getIntValue(options, "hAlignment")));
    if (wpr0250::present(options, "vAlignment"))
        label->setTextVerticalAlignment(
            static_cast<cairn::TextVAlignment>(wpr0250::dict()->getIntValue(options, "vAlignment")));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyLabelAtlasProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* atlas = dynamic_cast<cairn::ui::TextAtlas*>(widget);
    if (!atlas) return;
    applyCommonProperties(widget, options);
    const char* keys[] = {"stringValue", "charMapFile", "itemWidth", "itemHeight", "startCharMap"};
    bool all = true;
    for (const char* key : keys) all = all && wpr0250::present(options, key);
    const std::string charMap = wpr0250::text(options, "charMapFile");
    if (all && !charMap.empty()) {
        float scale = cairn::Director::getInstance()->getContentScaleFactor();
        if (!(scale > 0)) scale = 1;
        const int width =
            wpr0250::truncated(static_cast<float>(wpr0250::dict()->getIntValue(options, "itemWidth")) / scale);
        const int height =
            wpr0250::truncated(static_cast<float>(wpr0250::dict()->getIntValue(options, "itemHeight")) / scale);
        atlas->setProperty(wpr0250::text(options, "stringValue"), filePath + charMap, width, height,
                           wpr0250::text(options, "startCharMap"));
    }
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyLabelBMFontProperties(cairn::ui::Widget* widget,
                                                            const rapidjson::Value& options) {
    auto* label = dynamic_cast<cairn::ui::TextBMFont*>(widget);
    if (!label) return;
    applyCommonProperties(widget, options);
    const std::string font = wpr0250::text(options, "fileName");
    label->setFntFile(font.empty() ? font : filePath + font);
    label->setString(wpr0250::text(options, "text"));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyLoadingBarProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* bar = dynamic_cast<cairn::ui::LoadingBar*>(widget);
    if (!bar) return;
    applyCommonProperties(widget, options);
    bar->loadTexture(texturePath(options, "texture"), wpr0250::textureType(options));
    bar->setDirection(wpr0250::dict()->getIntValue(options, "direction"));
    bar->setPercent(static_cast<float>(wpr0250::dict()->getIntValue(options, "percent")));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applySliderProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* slider = dynamic_cast<cairn::ui::Slider*>(widget);
    if (!slider) return;
    applyCommonProperties(widget, options);
    const bool scale9 = wpr0250::dict()->getBoolValue(options, "barTextureScale9Enable");
    slider->setScale9Enabled(scale9);
    const auto type = wpr0250::textureType(options);
    if (wpr0250::present(options, "barFileName")) {
        slider->loadBarTexture(texturePath(options, "barFileName"), type);
        if (scale9)
            slider->setContentSize(
                cairn::Size(wpr0250::dict()->getFloatValue(options, "length"), slider->getContentSize().height));
    }
    slider->loadSlidBallTextures(texturePath(options, "ballNormal"), texturePath(options, "ballPressed"),
                                 texturePath(options, "ballDisabled"), type);
    slider->setPercent(wpr0250::dict()->getIntValue(options, "percent"));
    slider->loadProgressBarTexture(texturePath(options, "progressBarFileName"), type);
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyTextFieldProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* field = dynamic_cast<cairn::ui::TextField*>(widget);
    if (!field) return;
    applyCommonProperties(widget, options);
    if (wpr0250::present(options, "placeHolder")) field->setPlaceHolder(wpr0250::text(options, "placeHolder"));
    field->setString(wpr0250::text(options, "text"));
    if (wpr0250::present(options, "fontSize")) field->setFontSize(wpr0250::dict()->getIntValue(options, "fontSize"));
    if (wpr0250::present(options, "fontName")) field->setFontName(wpr0250::text(options, "fontName"));
    if (wpr0250::present(options, "touchSizeWidth") && wpr0250::present(options, "touchSizeHeight"))
        field->setTouchSize(cairn::Size(wpr0250::dict()->getFloatValue(options, "touchSizeWidth"),
                                        wpr0250::dict()->getFloatValue(options, "touchSizeHeight")));
    const bool maxLength = wpr0250::dict()->getBoolValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLength);
    if (maxLength) field->setMaxLength(wpr0250::dict()->getIntValue(options, "maxLength"));
    const bool password = wpr0250::dict()->getBoolValue(options, "passwordEnable");
    field->setPasswordEnabled(password);
    if (password) field->setPasswordStyleText(wpr0250::text(options, "passwordStyleText").c_str());
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyPanelProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* panel = dynamic_cast<cairn::ui::Layout*>(widget);
    if (!panel) return;
    applyCommonProperties(widget, options);
    // A scroll view's clipping is its own and not this key's.
    if (!dynamic_cast<cairn::ui::ScrollView*>(widget))
        panel->setClippingEnabled(wpr0250::dict()->getBoolValue(options, "clipAble"));
    const bool scale9 = wpr0250::dict()->getBoolValue(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(scale9);
    const cairn::Color3B color(wpr0250::byteOf(options, "bgColorR", 0), wpr0250::byteOf(options, "bgColorG", 0),
                               wpr0250::byteOf(options, "bgColorB", 0));
    const cairn::Color3B start(wpr0250::byteOf(options, "bgStartColorR", 0),
                               wpr0250::byteOf(options, "bgStartColorG", 0),
                               wpr0250::byteOf(options, "bgStartColorB", 0));
    const cairn::Color3B end(wpr0250::byteOf(options, "bgEndColorR", 0), wpr0250::byteOf(options, "bgEndColorG", 0),
                             wpr0250::byteOf(options, "bgEndColorB", 0));
    panel->setBackGroundColorVector(cairn::Vec2(wpr0250::dict()->getFloatValue(options, "vectorX"),
                                                wpr0250::dict()->getFloatValue(options, "vectorY")));
    const int opacity = wpr0250::dict()->getIntValue(options, "bgColorOpacity");
    panel->setBackGroundColorType(
        static_cast<cairn::ui::Layout::BackGroundColorType>(wpr0250::dict()->getIntValue(options, "colorType")));
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(color);
    panel->setBackGroundColorOpacity(static_cast<uint8_t>(opacity & 0xff));
    const std::string image = texturePath(options, "backGroundImage");
    panel->setBackGroundImage(image, wpr0250::textureType(options));
    if (scale9) panel->setBackGroundImageCapInsets(wpr0250::capInsets(options));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyScrollViewProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    auto* scroll = dynamic_cast<cairn::ui::ScrollView*>(widget);
    if (!scroll) return;
    applyPanelProperties(widget, options);
    scroll->setInnerContainerSize(cairn::Size(wpr0250::dict()->getFloatValue(options, "innerWidth"),
                                              wpr0250::dict()->getFloatValue(options, "innerHeight")));
    scroll->setDirection(static_cast<cairn::ui::ScrollView::Direction>(
        wpr0250::truncated(wpr0250::dict()->getFloatValue(options, "direction"))));
    scroll->setBounceEnabled(wpr0250::dict()->getBoolValue(options, "bounceEnable"));
    applyColorProperties(widget, options);
}

}  // namespace studio
