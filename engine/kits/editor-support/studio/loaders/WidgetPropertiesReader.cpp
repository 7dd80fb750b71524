#include "editor-support/studio/loaders/WidgetPropertiesReader.h"

#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"
#include "ui/UIScrollView.h"

namespace studio {

namespace widgetpropertiesreader {

template <class T>
bool is(cairn::ui::Widget* widget) {
    return dynamic_cast<T*>(widget) != nullptr;
}

}  // namespace widgetpropertiesreader

std::string WidgetPropertiesReader::mapOldClassName(const std::string& className) {
    return cairn::CSLoader::normalizeClassName(className);
}

std::string WidgetPropertiesReader::readerNameForClass(const std::string& className) {
    return mapOldClassName(className) + "Reader";
}

std::string WidgetPropertiesReader::readerNameForWidget(cairn::ui::Widget* widget) {
    using widgetpropertiesreader::is;
    namespace ui = cairn::ui;
    if (!widget) return std::string();
    // Derived classes before their bases.
    if (is<ui::Button>(widget)) return "ButtonReader";
    if (is<ui::CheckBox>(widget)) return "CheckBoxReader";
    if (is<ui::ImageView>(widget)) return "ImageViewReader";
    if (is<ui::TextAtlas>(widget)) return "TextAtlasReader";
    if (is<ui::TextBMFont>(widget)) return "TextBMFontReader";
    if (is<ui::Text>(widget)) return "TextReader";
    if (is<ui::LoadingBar>(widget)) return "LoadingBarReader";
    if (is<ui::Slider>(widget)) return "SliderReader";
    if (is<ui::TextField>(widget)) return "TextFieldReader";
    if (is<ui::PageView>(widget)) return "PageViewReader";
    if (is<ui::ListView>(widget)) return "ListViewReader";
    if (is<ui::ScrollView>(widget)) return "ScrollViewReader";
    if (is<ui::Layout>(widget)) return "LayoutReader";
    return "WidgetReader";
}

cairn::ui::Widget* WidgetPropertiesReader::createWidgetForClass(const std::string& className) {
    cairn::ObjectFactory* factory = cairn::ObjectFactory::getInstance();
    if (!factory) return nullptr;
    return dynamic_cast<cairn::ui::Widget*>(factory->createObject(mapOldClassName(className)));
}

WidgetReaderProtocol* WidgetPropertiesReader::createReaderByName(const std::string& readerName) {
    cairn::ObjectFactory* factory = cairn::ObjectFactory::getInstance();
    if (!factory) return nullptr;
    return dynamic_cast<WidgetReaderProtocol*>(factory->createObject(readerName));
}

void WidgetPropertiesReader::applyJsonAnchorPoint(cairn::ui::Widget* widget, const rapidjson::Value& options) {
    if (WidgetReader* reader = WidgetReader::getInstance()) reader->applyJsonAnchorPoint(widget, options);
}

void WidgetPropertiesReader::sizeRootLayout(cairn::ui::Widget* root, float designWidth, float designHeight) {
    if (root && root->getContentSize().equals(cairn::Size(0, 0)) && dynamic_cast<cairn::ui::Layout*>(root))
        root->setContentSize(cairn::Size(designWidth, designHeight));
}

}  // namespace studio
