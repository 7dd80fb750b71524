#include <cstring>

#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"
#include "base/ccUtils.h"
#include "director/Director.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/loaders/WidgetPropertiesReader.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "scene2d/SpriteFrameCache.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"

namespace studio {

namespace widgetpropertiesreader0300 {

bool named(CompactLoader* loader, stExpCompactNode* node, const char* name) {
    return std::strcmp(node->getName(loader), name) == 0;
}

// A custom class's "customProperty" text as a document; text that does not
// parse reads as an empty one.
void parseCustom(cairn::JsonDocument& document, const char* text) {
    if (text && *text)
        cairn::parseJson(document, text, std::strlen(text), "GUIReader: custom widget properties");
    else
        document.SetNull();
}

}  // namespace widgetpropertiesreader0300

void WidgetPropertiesReader0300::attachChild(cairn::ui::Widget* parent, cairn::ui::Widget* child) {
    if (!parent || !child) return;
    if (auto* pages = dynamic_cast<cairn::ui::PageView*>(parent)) {
        pages->addPage(child);
        return;
    }
    if (auto* list = dynamic_cast<cairn::ui::ListView*>(parent)) {
        list->pushBackCustomItem(child);
        return;
    }
    // Old files place the children of a plain widget from its anchor.
    if (!dynamic_cast<cairn::ui::Layout*>(parent)) {
        if (child->getPositionType() == cairn::ui::Widget::PositionType::PERCENT)
            child->setPositionPercent(child->getPositionPercent() + parent->getAnchorPoint());
        child->setPosition(child->getPosition() + parent->getAnchorPointInPoints());
    }
    parent->addChild(child);
}

cairn::ui::Widget* WidgetPropertiesReader0300::createWidgetFromJson(const rapidjson::Value& document,
                                                                    const char* directory, const char* fileName) {
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    filePath = directory ? directory : "";
    const int sheets = dict->getArrayCount(document, "textures");
    for (int i = 0; i < sheets; ++i) {
        const char* sheet = dict->getStringValueAt(document, "textures", i);
        if (sheet && *sheet) cairn::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(filePath + sheet);
    }
    const float width = dict->getFloatValue(document, "designWidth");
    const float height = dict->getFloatValue(document, "designHeight");
    if (GUIReader* gui = GUIReader::getInstance()) {
        if (width <= 0 || height <= 0)
            gui->storeFileDesignSize(fileName, cairn::Director::getInstance()->getWinSize());
        else
            gui->storeFileDesignSize(fileName, cairn::Size(width, height));
    }
    cairn::ui::Widget* root = widgetFromJsonTree(dict->getSubValue(document, "widgetTree"));
    if (!root) return nullptr;
    sizeRootLayout(root, width, height);
    ActionManagerEx::getInstance()->loadActionsFromJson(fileName, dict->getSubValue(document, "animation"), root, 1600);
    return root;
}

cairn::ui::Widget* WidgetPropertiesReader0300::widgetFromJsonTree(const rapidjson::Value& object) {
    if (!object.IsObject()) return nullptr;
    JsonDictHelper* dict = JsonDictHelper::getInstance();
    const char* classText = dict->getStringValue(object, "classname");
    if (!classText) return nullptr;
    const std::string className = classText;
    const rapidjson::Value& options = dict->getSubValue(object, "options");
    cairn::ui::Widget* widget = createWidgetForClass(className);
    if (!widget) return nullptr;
    if (WidgetReaderProtocol* reader = createReaderByName(readerNameForClass(className))) {
        applyAllJsonProperties(reader, widget, options);
    } else if (WidgetReaderProtocol* base = createReaderByName(readerNameForWidget(widget))) {
        applyAllJsonProperties(base, widget, options);
        cairn::JsonDocument custom;
        widgetpropertiesreader0300::parseCustom(custom, dict->getStringValue(options, "customProperty"));
        applyCustomJsonProperties(className, widget, custom);
    }

    const int count = dict->getArrayCount(object, "children");
    if (count > 0 && _depth >= kMaxTreeDepth) {
        cairn::log("GUIReader: widget tree nested deeper than %d; its children are dropped", kMaxTreeDepth);
        return widget;
    }
    ++_depth;
    for (int i = 0; i < count; ++i) {
        cairn::ui::Widget* child = widgetFromJsonTree(dict->getArrayElement(object, "children", i));
        if (child) attachChild(widget, child);
    }
    --_depth;
    return widget;
}

void WidgetPropertiesReader0300::applyAllJsonProperties(WidgetReaderProtocol* reader, cairn::ui::Widget* widget,
                                                        const rapidjson::Value& options) {
    if (reader && widget) reader->applyJsonProperties(widget, options);
}

void WidgetPropertiesReader0300::applyCustomJsonProperties(const std::string& className, cairn::ui::Widget* widget,
                                                           const rapidjson::Value& custom) {
    if (GUIReader* gui = GUIReader::getInstance()) gui->callCustomParser(className, widget, custom);
}

cairn::ui::Widget* WidgetPropertiesReader0300::createWidgetFromBinary(CompactLoader* loader, stExpCompactNode* root,
                                                                      const char* fileName) {
    using widgetpropertiesreader0300::named;
    float width = 0, height = 0;
    cairn::ui::Widget* widget = nullptr;
    int count = 0;
    stExpCompactNode* children = CompactLoader::memberChildren(loader, root, &count);
    for (int i = 0; i < count; ++i) {
        stExpCompactNode* child = &children[i];
        if (named(loader, child, "textures")) {
            int sheets = 0;
            stExpCompactNode* items = CompactLoader::memberChildren(loader, child, &sheets);
            for (int k = 0; k < sheets; ++k) {
                const char* sheet = items[k].getValue(loader);
                if (*sheet) cairn::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
            }
        } else if (named(loader, child, "designWidth")) {
            width = static_cast<float>(cairn::utils::atof(child->getValue(loader)));
        } else if (named(loader, child, "designHeight")) {
            height = static_cast<float>(cairn::utils::atof(child->getValue(loader)));
        } else if (named(loader, child, "widgetTree")) {
            if (GUIReader* gui = GUIReader::getInstance()) {
                if (width <= 0 || height <= 0)
                    gui->storeFileDesignSize(fileName, cairn::Director::getInstance()->getWinSize());
                else
                    gui->storeFileDesignSize(fileName, cairn::Size(width, height));
            }
            if (child->getType(loader) == 3) widget = widgetFromBinaryTree(loader, child);
            if (widget) sizeRootLayout(widget, width, height);
        }
    }
    if (widget) {
        for (int i = 0; i < count; ++i) {
            if (!named(loader, &children[i], "animation")) continue;
            ActionManagerEx::getInstance()->loadActionsFromCompactLoader(fileName, widget, loader, &children[i]);
            break;
        }
    }
    return widget;
}

cairn::ui::Widget* WidgetPropertiesReader0300::widgetFromBinaryTree(CompactLoader* loader, stExpCompactNode* node) {
    using widgetpropertiesreader0300::named;
    std::string className;
    cairn::ui::Widget* widget = nullptr;
    stExpCompactNode* optionsNode = nullptr;
    stExpCompactNode* childrenNode = nullptr;
    int count = 0;
    stExpCompactNode* members = CompactLoader::memberChildren(loader, node, &count);
    for (int i = 0; i < count; ++i) {
        stExpCompactNode* member = &members[i];
        if (named(loader, member, "classname")) {
            const char* value = member->getValue(loader);
            if (*value) {
                className = value;
                widget = createWidgetForClass(className);
            }
        } else if (named(loader, member, "children")) {
            childrenNode = member;
        } else if (named(loader, member, "options")) {
            optionsNode = member;
        }
    }
    if (!widget) return nullptr;
    if (WidgetReaderProtocol* reader = createReaderByName(readerNameForClass(className))) {
        applyAllBinaryProperties(reader, widget, loader, optionsNode);
    } else if (WidgetReaderProtocol* base = createReaderByName(readerNameForWidget(widget))) {
        applyAllBinaryProperties(base, widget, loader, optionsNode);
        std::string customText;
        int optionCount = 0;
        stExpCompactNode* options = CompactLoader::memberChildren(loader, optionsNode, &optionCount);
        for (int i = 0; i < optionCount; ++i) {
            if (named(loader, &options[i], "customProperty")) {
                customText = options[i].getValue(loader);
                break;
            }
        }
        cairn::JsonDocument custom;
        widgetpropertiesreader0300::parseCustom(custom, customText.c_str());
        applyCustomJsonProperties(className, widget, custom);
    }

    if (childrenNode && childrenNode->getType(loader) == 4) {
        int kids = 0;
        stExpCompactNode* items = CompactLoader::memberChildren(loader, childrenNode, &kids);
        for (int i = 0; i < kids; ++i) {
            if (items[i].getType(loader) != 3) continue;
            cairn::ui::Widget* child = widgetFromBinaryTree(loader, &items[i]);
            if (child) attachChild(widget, child);
        }
    }
    return widget;
}

void WidgetPropertiesReader0300::applyAllBinaryProperties(WidgetReaderProtocol* reader, cairn::ui::Widget* widget,
                                                          CompactLoader* loader, stExpCompactNode* options) {
    if (reader && widget) reader->applyBinaryProperties(widget, loader, options);
}

}  // namespace studio
