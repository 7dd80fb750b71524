#pragma once
// The reader of plain widgets and the base of every widget reader: the
// common widget options of a scene file, their .csd form, and the slots of
// the old UI-file forms.
#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vec2.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"
#include "ui/Widget.h"

namespace studio {

class CompactLoader;
struct stExpCompactNode;

class WidgetReaderProtocol {
public:
    WidgetReaderProtocol() = default;
    virtual ~WidgetReaderProtocol() = default;
    virtual void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) = 0;
};

class WidgetReader : public ReaderBase<WidgetReader, cairn::CSBNodeOptionsTable, cairn::Ref, WidgetReaderProtocol,
                                       NodeReaderProtocol> {
public:
    // The old UI-file forms. JSON: applyJsonProperties, the reader's own
    // keys, then applyJsonColorProperties. Compact tree: prepare, one pass
    // over the options' children, commit.
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    virtual void applyJsonColorProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a widget.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // Anchor from "anchorPointX"/"anchorPointY"; a missing one keeps the
    // widget's value, neither sets nothing.
    void applyJsonAnchorPoint(cairn::ui::Widget* widget, const rapidjson::Value& options);
    void prepareBasicProperties(cairn::ui::Widget* widget);
    void commitBasicProperties(cairn::ui::Widget* widget);

    // A texture named under `key`: a sprite-frame name as it stands, a file
    // after the UI file's directory; empty when absent or of another type.
    std::string resolveJsonResourcePath(const rapidjson::Value& options, const char* key,
                                        cairn::ui::Widget::TextureResType type) const;
    // The same from a resource node of the compact tree, whose first child
    // holds the name; a name under three characters is no name.
    std::string resolveBinaryResourcePath(CompactLoader* loader, stExpCompactNode* node,
                                          cairn::ui::Widget::TextureResType type) const;

    // The value text of child `index` (CompactLoader::memberChildren);
    // empty when the node has fewer.
    static std::string binaryChildValue(CompactLoader* loader, stExpCompactNode* node, int index);
    // The kind a "resourceType" value names: 0 a file, 1 a frame of a
    // sheet; `known` is false for any other value.
    static cairn::ui::Widget::TextureResType textureKindOf(int value, bool* known);

protected:
    friend struct ReaderMaker;
    WidgetReader();
    ~WidgetReader() override = default;

    // The keys every widget reader shares in its pass over the compact
    // tree: false for a key that is not one of them.
    bool applyBinaryCommonKey(cairn::ui::Widget* widget, CompactLoader* loader, const std::string& key,
                              stExpCompactNode* child);
    // The colour, opacity, anchor, flip and "adaptScreen" keys, kept in the
    // scratch until commitBasicProperties; false for any other key.
    bool applyBinaryColorKey(cairn::ui::Widget* widget, const std::string& key, const std::string& value);
    // One pass over the children of a compact-tree options node. With
    // `widgetKeys`, the common and the colour keys are applied first and do
    // not reach `apply`; every other key does, with its value text.
    using BinaryKeyHandler =
        std::function<void(const std::string& key, const std::string& value, stExpCompactNode* child)>;
    void forEachBinaryKey(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node, bool widgetKeys,
                          const BinaryKeyHandler& apply);

    // Text converters of the compact binary tree's values.
    std::function<int(const std::string&)> intFromString;
    std::function<bool(const std::string&)> boolFromString;
    std::function<float(const std::string&)> floatFromString;

    // Scratch of the compact-tree path.
    float pendingSizePercentX = 0;
    float pendingSizePercentY = 0;
    float pendingPositionPercentX = 0;
    float pendingPositionPercentY = 0;
    float pendingWidth = 0;
    float pendingHeight = 0;
    cairn::Color3B pendingColor = cairn::Color3B(0, 0, 0);
    int pendingOpacity = 255;
    cairn::Vec2 pendingPosition;
    bool adaptToScreen = false;
    cairn::Vec2 pendingAnchorPoint;
};

}  // namespace studio
