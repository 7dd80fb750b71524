/*
 * Turns a UI file of the older editor format into a widget tree. Both load functions take the same
 * path: they refresh the object registry, put the file's directory into the shared ReaderContext,
 * decode the text or the binary tree, and look at its version to choose a properties reader, which
 * is released once it has built the tree. The reader object outlives a load, so custom parsers and
 * design sizes gathered on it stay until destroyInstance. Its context pointer is used unchecked,
 * which is why getInstance makes no reader without a context.
 */
#include "editor-support/studio/loaders/GUIReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include "base/Data.h"
#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"
#include "base/ccUtils.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/loaders/WidgetPropertiesReader.h"
#include "editor-support/studio/readers/ButtonReader.h"
#include "editor-support/studio/readers/CheckBoxReader.h"
#include "editor-support/studio/readers/ImageViewReader.h"
#include "editor-support/studio/readers/LayoutReader.h"
#include "editor-support/studio/readers/ListViewReader.h"
#include "editor-support/studio/readers/LoadingBarReader.h"
#include "editor-support/studio/readers/PageViewReader.h"
#include "editor-support/studio/readers/ReaderContext.h"
#include "editor-support/studio/readers/ScrollViewReader.h"
#include "editor-support/studio/readers/SliderReader.h"
#include "editor-support/studio/readers/TextAtlasReader.h"
#include "editor-support/studio/readers/TextBMFontReader.h"
#include "editor-support/studio/readers/TextFieldReader.h"
#include "editor-support/studio/readers/TextReader.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "files/FileUtils.h"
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

namespace guireader {

GUIReader* s_instance = nullptr;

long long versionPart(const std::string& text) { return cairn::utils::atoi(text.c_str()); }

std::string directoryOf(const std::string& fileName) {
    // The slash stays in the result so that a file name can be appended directly: "ui/main.json"
    // gives "ui/", and "main.json" gives an empty string.
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

}  // namespace guireader

// The registry may have been emptied since the static registrations ran
// (the Director's end does so), so every load registers the built-in
// readers and widgets again; an existing registration is kept. Each widget
// reader adds its name here as it arrives.
void GUIReader::registerBuiltInReaders() {
    using cairn::ObjectFactory;
    ObjectFactory::TypeEntry("WidgetReader", &WidgetReader::createInstance);
    ObjectFactory::TypeEntry("ButtonReader", &ButtonReader::createInstance);
    ObjectFactory::TypeEntry("ImageViewReader", &ImageViewReader::createInstance);
    ObjectFactory::TypeEntry("CheckBoxReader", &CheckBoxReader::createInstance);
    ObjectFactory::TypeEntry("LoadingBarReader", &LoadingBarReader::createInstance);
    ObjectFactory::TypeEntry("SliderReader", &SliderReader::createInstance);
    ObjectFactory::TypeEntry("TextFieldReader", &TextFieldReader::createInstance);
    ObjectFactory::TypeEntry("TextAtlasReader", &TextAtlasReader::createInstance);
    ObjectFactory::TypeEntry("TextReader", &TextReader::createInstance);
    ObjectFactory::TypeEntry("LayoutReader", &LayoutReader::createInstance);
    ObjectFactory::TypeEntry("ScrollViewReader", &ScrollViewReader::createInstance);
    ObjectFactory::TypeEntry("ListViewReader", &ListViewReader::createInstance);
    ObjectFactory::TypeEntry("PageViewReader", &PageViewReader::createInstance);
    ObjectFactory::TypeEntry("TextBMFontReader", &TextBMFontReader::createInstance);
    // Widgets share the registry with their readers and are told apart by name alone: "Button"
    // makes the widget, "ButtonReader" its reader.
    const std::pair<const char*, ObjectFactory::Instance> widgets[] = {
        {"Button", &cairn::ui::Button::createInstance},         {"CheckBox", &cairn::ui::CheckBox::createInstance},
        {"ImageView", &cairn::ui::ImageView::createInstance},   {"Text", &cairn::ui::Text::createInstance},
        {"TextAtlas", &cairn::ui::TextAtlas::createInstance},   {"TextBMFont", &cairn::ui::TextBMFont::createInstance},
        {"LoadingBar", &cairn::ui::LoadingBar::createInstance}, {"Slider", &cairn::ui::Slider::createInstance},
        {"TextField", &cairn::ui::TextField::createInstance},   {"Layout", &cairn::ui::Layout::createInstance},
        {"ListView", &cairn::ui::ListView::createInstance},     {"PageView", &cairn::ui::PageView::createInstance},
        {"ScrollView", &cairn::ui::ScrollView::createInstance},
    };
    for (const auto& w : widgets) ObjectFactory::TypeEntry(w.first, w.second);
}

GUIReader::GUIReader() : _context(ReaderContext::getInstance()) { registerBuiltInReaders(); }

GUIReader::~GUIReader() {
    // A reader made later starts with no directory, as this one did.
    _context->setFilePath(std::string());
    // Balances the retain in registerCustomParser. An entry may hold null, because a class can be
    // registered without an object.
    for (auto& entry : _customParseObjects)
        if (entry.second) entry.second->release();
    _customParseObjects.clear();
    _customParseCallbacks.clear();
}

GUIReader* GUIReader::getInstance() {
    // If the allocation fails the pointer stays null, so the next call tries again.
    if (!guireader::s_instance && ReaderContext::getInstance()) guireader::s_instance = new (std::nothrow) GUIReader();
    return guireader::s_instance;
}

void GUIReader::setFilePath(const std::string& path) { _context->setFilePath(path); }

const std::string& GUIReader::getFilePath() const { return _context->getFilePath(); }

// Clearing the pointer makes the next getInstance build a fresh reader, with no custom parsers and
// no stored design sizes.
void GUIReader::destroyInstance() {
    if (guireader::s_instance) guireader::s_instance->release();
    guireader::s_instance = nullptr;
}

int GUIReader::getVersionInteger(const char* text) const {
    if (!text) return 0;
    std::string rest(text);
    // A short text such as "0.2.5" therefore counts as version 0 and falls on the old side of the
    // 249 limit in both loaders.
    if (rest.size() < 7) return 0;
    long long parts[4];
    for (long long& part : parts) {
        const size_t dot = rest.find('.');
        std::string piece;
        if (dot == std::string::npos) {
            piece = rest;
            if (!rest.empty()) rest.pop_back();
        } else {
            piece = rest.substr(0, dot);
            rest = rest.substr(dot + 1);
        }
        part = guireader::versionPart(piece);
    }
    long long v = 1000 * parts[0] + 100 * parts[1] + 10 * parts[2] + parts[3];
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

void GUIReader::storeFileDesignSize(const char* fileName, const cairn::Size& size) {
    const std::string name = fileName ? fileName : "";
    // The two keys are the file name with a suffix and no separator, for example "main.jsonwidth"
    // and "main.jsonheight". Storing the same name again overwrites both, and a null name uses the
    // bare suffixes.
    _fileDesignSizes[name + "width"] = cairn::Value(size.width);
    _fileDesignSizes[name + "height"] = cairn::Value(size.height);
}

void GUIReader::registerCustomParser(const std::string& className, cairn::Ref* object, ParseCallback callback) {
    // Retained before the old object is released, so registering the same object again cannot
    // destroy it in between.
    if (object) object->retain();
    auto it = _customParseObjects.find(className);
    if (it != _customParseObjects.end() && it->second) it->second->release();
    // Both maps are written under the same key, so a later registration replaces object and
    // callback together. Passing null for either one leaves the class without a usable parser, and
    // callCustomParser then returns false.
    _customParseObjects[className] = object;
    _customParseCallbacks[className] = callback;
}

bool GUIReader::callCustomParser(const std::string& className, cairn::ui::Widget* widget,
                                 const rapidjson::Value& custom) {
    auto object = _customParseObjects.find(className);
    auto callback = _customParseCallbacks.find(className);
    if (object == _customParseObjects.end() || callback == _customParseCallbacks.end()) return false;
    if (!object->second || !callback->second) return false;
    // Kept alive across the call: the parser may register another one.
    cairn::Ref* target = object->second;
    ParseCallback call = callback->second;
    target->retain();
    (target->*call)(className, widget, custom);
    // Released through the local pointer, since by now the map entry may hold a different object.
    target->release();
    return true;
}

cairn::ui::Widget* GUIReader::widgetFromJsonFile(const char* fileName) {
    if (!fileName) return nullptr;
    registerBuiltInReaders();
    const std::string name(fileName);
    // Set before any widget is built, because the readers take the directory from the context. It
    // stays in place after the load until the next one replaces it.
    setFilePath(guireader::directoryOf(name));
    const std::string text = cairn::FileUtils::getInstance()->getStringFromFile(name);
    cairn::JsonDocument document;
    const std::string what = "GUIReader: " + name;
    // A text that does not parse is no widget tree, and not reported.
    if (!cairn::parseJson(document, text, what.c_str(), cairn::JsonSyntaxErrors::quiet)) return nullptr;
    const char* version = JsonDictHelper::getInstance()->getStringValue(document, "version");
    WidgetPropertiesReader* reader = nullptr;
    if (version && getVersionInteger(version) > 249)
        reader = new (std::nothrow) WidgetPropertiesReader0300();
    else
        reader = new (std::nothrow) WidgetPropertiesReader0250();
    if (!reader) return nullptr;
    cairn::ui::Widget* widget = reader->createWidgetFromJson(document, getFilePath().c_str(), fileName);
    reader->release();
    if (!widget) cairn::log("GUIReader: %s holds no widget tree", fileName);
    return widget;
}

cairn::ui::Widget* GUIReader::widgetFromBinaryFile(const char* fileName) {
    if (!fileName) return nullptr;
    registerBuiltInReaders();
    const std::string name(fileName);
    setFilePath(guireader::directoryOf(name));
    cairn::FileUtils* files = cairn::FileUtils::getInstance();
    cairn::Data data = files->getDataFromFile(files->fullPathForFilename(name));
    if (data.isNull()) {
        cairn::log("GUIReader: cannot read %s", fileName);
        return nullptr;
    }
    // The nodes resolve their names and values through this loader, so it has to live until
    // createWidgetFromBinary has returned.
    CompactLoader loader;
    if (!loader.parseBuffer(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize())))
        return nullptr;
    stExpCompactNode* root = loader.getRootNode();
    const int rootType = root->getType(&loader);
    if (rootType != 3 && rootType != 4) {
        cairn::log("GUIReader: %s has no object at its root", fileName);
        return nullptr;
    }
    // Stays empty when the root has no "version" member, which getVersionInteger turns into 0, so
    // the check below rejects the file. The first match ends the search.
    std::string version;
    int count = 0;
    stExpCompactNode* children = CompactLoader::memberChildren(&loader, root, &count);
    for (int i = 0; i < count; ++i) {
        if (std::string(children[i].getName(&loader)) == "version") {
            version = children[i].getValue(&loader);
            break;
        }
    }
    // The same limit as for JSON, but here an older version ends the load instead of selecting the
    // 0250 reader.
    if (getVersionInteger(version.c_str()) <= 249) {
        cairn::log("GUIReader: %s is older than 0.2.5.0 or has no version; only JSON is read for those", fileName);
        return nullptr;
    }
    auto* reader = new (std::nothrow) WidgetPropertiesReader0300();
    if (!reader) return nullptr;
    cairn::ui::Widget* widget = reader->createWidgetFromBinary(&loader, root, fileName);
    reader->release();
    if (!widget) cairn::log("GUIReader: %s holds no widget tree", fileName);
    return widget;
}

}  // namespace studio
