#pragma once
// The per-version readers of the old UI files: one object per file, made by
// GUIReader, used once and released. Files before 0.2.5.0 name every class
// the reader knows itself; later ones go through the class registry and the
// widget readers.
#include <rapidjson/document.h>

#include <string>

#include "base/Ref.h"

namespace cairn {
namespace ui {
class Widget;
}
}  // namespace cairn

namespace studio {

class CompactLoader;
class WidgetReaderProtocol;
struct stExpCompactNode;

class WidgetPropertiesReader : public cairn::Ref {
public:
    // Widget trees nest no deeper than this; deeper children are dropped.
    static constexpr int kMaxTreeDepth = 256;

    virtual cairn::ui::Widget* createWidgetFromJson(const rapidjson::Value& document, const char* directory,
                                                    const char* fileName) = 0;
    virtual cairn::ui::Widget* widgetFromJsonTree(const rapidjson::Value& object) = 0;
    virtual void applyAllJsonProperties(WidgetReaderProtocol* reader, cairn::ui::Widget* widget,
                                        const rapidjson::Value& options) = 0;
    virtual void applyCustomJsonProperties(const std::string& className, cairn::ui::Widget* widget,
                                           const rapidjson::Value& custom) = 0;
    virtual cairn::ui::Widget* createWidgetFromBinary(CompactLoader* loader, stExpCompactNode* root,
                                                      const char* fileName) = 0;
    virtual cairn::ui::Widget* widgetFromBinaryTree(CompactLoader* loader, stExpCompactNode* node) = 0;
    virtual void applyAllBinaryProperties(WidgetReaderProtocol* reader, cairn::ui::Widget* widget,
                                          CompactLoader* loader, stExpCompactNode* options) = 0;

    // Old class names of the editor to the widget classes that read them.
    static std::string mapOldClassName(const std::string& className);
    static std::string readerNameForClass(const std::string& className);
    // The reader of the widget's nearest known class; "WidgetReader" for
    // any other widget, empty for null.
    static std::string readerNameForWidget(cairn::ui::Widget* widget);
    // Null unless the registry makes a widget (or a reader) of the name.
    static cairn::ui::Widget* createWidgetForClass(const std::string& className);
    static WidgetReaderProtocol* createReaderByName(const std::string& readerName);
    static void applyJsonAnchorPoint(cairn::ui::Widget* widget, const rapidjson::Value& options);

    const std::string& getFilePath() const { return filePath; }

protected:
    WidgetPropertiesReader() = default;
    ~WidgetPropertiesReader() override = default;

    // Gives the root layout of size zero the design size, after the tree.
    static void sizeRootLayout(cairn::ui::Widget* root, float designWidth, float designHeight);

    std::string filePath;
    int _depth = 0;
};

// Files before 0.2.5.0 (or without a version), JSON only.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0250() = default;

    cairn::ui::Widget* createWidgetFromJson(const rapidjson::Value& document, const char* directory,
                                            const char* fileName) override;
    cairn::ui::Widget* widgetFromJsonTree(const rapidjson::Value& object) override;
    void applyAllJsonProperties(WidgetReaderProtocol*, cairn::ui::Widget*, const rapidjson::Value&) override {}
    void applyCustomJsonProperties(const std::string&, cairn::ui::Widget*, const rapidjson::Value&) override {}
    cairn::ui::Widget* createWidgetFromBinary(CompactLoader*, stExpCompactNode*, const char*) override {
        return nullptr;
    }
    cairn::ui::Widget* widgetFromBinaryTree(CompactLoader*, stExpCompactNode*) override { return nullptr; }
    void applyAllBinaryProperties(WidgetReaderProtocol*, cairn::ui::Widget*, CompactLoader*,
                                  stExpCompactNode*) override {}

    virtual void applyCommonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyColorProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyButtonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyCheckBoxProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyImageViewProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelAtlasProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelBMFontProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLoadingBarProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applySliderProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyTextFieldProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyPanelProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyScrollViewProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);

private:
    // A texture name under `key`: a sprite-frame name when the options say
    // "useMergedTexture", else a file in the UI file's directory.
    std::string texturePath(const rapidjson::Value& options, const char* key) const;
};

// Files from 0.2.5.0 on, JSON and the compact tree, through the widget
// readers the registry holds.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0300() = default;

    cairn::ui::Widget* createWidgetFromJson(const rapidjson::Value& document, const char* directory,
                                            const char* fileName) override;
    cairn::ui::Widget* widgetFromJsonTree(const rapidjson::Value& object) override;
    void applyAllJsonProperties(WidgetReaderProtocol* reader, cairn::ui::Widget* widget,
                                const rapidjson::Value& options) override;
    void applyCustomJsonProperties(const std::string& className, cairn::ui::Widget* widget,
                                   const rapidjson::Value& custom) override;
    cairn::ui::Widget* createWidgetFromBinary(CompactLoader* loader, stExpCompactNode* root,
                                              const char* fileName) override;
    cairn::ui::Widget* widgetFromBinaryTree(CompactLoader* loader, stExpCompactNode* node) override;
    void applyAllBinaryProperties(WidgetReaderProtocol* reader, cairn::ui::Widget* widget, CompactLoader* loader,
                                  stExpCompactNode* options) override;
    virtual void applyCustomBinaryProperties(const std::string&, cairn::ui::Widget*, CompactLoader*,
                                             stExpCompactNode*) {}

    // Page views take a child as a page, list views as an item; any other
    // parent that is no layout moves it by its own anchor first.
    static void attachChild(cairn::ui::Widget* parent, cairn::ui::Widget* child);
};

}  // namespace studio
