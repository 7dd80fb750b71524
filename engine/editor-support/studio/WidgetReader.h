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

namespace cairn {
namespace ui {
class Widget;
}
}  // namespace cairn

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

class WidgetReader : public cairn::Ref, public WidgetReaderProtocol, public NodeReaderProtocol {
public:
    static WidgetReader* getInstance();
    static cairn::Ref* createInstance();

    // The old UI-file forms; their bodies arrive with that reader.
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    virtual void applyJsonColorProperties(cairn::ui::Widget* widget, const rapidjson::Value& options);
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a widget.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    WidgetReader();
    ~WidgetReader() override = default;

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
