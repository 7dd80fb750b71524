#include "editor-support/studio/ObjectFactory.h"

#include <new>
#include <utility>

#include "director/Director.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/RadioButton.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"
#include "ui/UIScrollView.h"

namespace cairn {

namespace {
ObjectFactory* s_factory = nullptr;
}

namespace objectfactory {

// The widget classes the studio readers build by class name. Registered
// with every new factory, since the Director's end drops the old one.
void registerWidgetClasses(ObjectFactory* f) {
    const std::pair<const char*, ObjectFactory::Instance> widgets[] = {
        {"Layout", &ui::Layout::createInstance},
        {"Button", &ui::Button::createInstance},
        {"Text", &ui::Text::createInstance},
        {"TextAtlas", &ui::TextAtlas::createInstance},
        {"TextBMFont", &ui::TextBMFont::createInstance},
        {"ImageView", &ui::ImageView::createInstance},
        {"CheckBox", &ui::CheckBox::createInstance},
        {"RadioButton", &ui::RadioButton::createInstance},
        {"LoadingBar", &ui::LoadingBar::createInstance},
        {"Slider", &ui::Slider::createInstance},
        {"ScrollView", &ui::ScrollView::createInstance},
        {"ListView", &ui::ListView::createInstance},
        {"PageView", &ui::PageView::createInstance},
        {"TextField", &ui::TextField::createInstance},
    };
    for (const auto& w : widgets) {
        ObjectFactory::TypeEntry entry;
        entry._class = w.first;
        entry._fun = w.second;
        f->registerType(entry);
    }
}

}  // namespace objectfactory

ObjectFactory::TypeEntry::TypeEntry(std::string name, Instance fun) : _class(std::move(name)), _fun(fun) {
    if (ObjectFactory* f = ObjectFactory::getInstance()) f->registerType(*this);
}

ObjectFactory::TypeEntry::TypeEntry(std::string name, InstanceFunc func)
    : _class(std::move(name)), _func(std::move(func)) {
    if (ObjectFactory* f = ObjectFactory::getInstance()) f->registerType(*this);
}

ObjectFactory::TypeEntry::~TypeEntry() {
    _class.clear();
    _fun = nullptr;
    _func = nullptr;
}

ObjectFactory::ObjectFactory() { _typeMap.max_load_factor(1.0f); }

ObjectFactory::~ObjectFactory() { _typeMap.clear(); }

ObjectFactory* ObjectFactory::getInstance() {
    if (!s_factory) {
        s_factory = new (std::nothrow) ObjectFactory();
        if (s_factory) {
            objectfactory::registerWidgetClasses(s_factory);
            // The factory lives as long as the Director that is running.
            Director::addTeardown(&ObjectFactory::destroyInstance);
        }
    }
    return s_factory;
}

void ObjectFactory::destroyInstance() {
    delete s_factory;
    s_factory = nullptr;
}

void ObjectFactory::registerType(const TypeEntry& entry) { _typeMap.emplace(entry._class, entry); }

Ref* ObjectFactory::createObject(const std::string& name) {
    auto it = _typeMap.find(name);
    if (it == _typeMap.end()) return nullptr;
    // A copy, so a creator that registers further names cannot invalidate it.
    TypeEntry entry = it->second;
    if (entry._fun) return entry._fun();
    if (entry._func) return entry._func();
    return nullptr;
}

bool ObjectFactory::isRegistered(const std::string& name) const { return _typeMap.count(name) != 0; }

}  // namespace cairn
