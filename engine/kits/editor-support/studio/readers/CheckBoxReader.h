#pragma once
// The reader of check boxes in every studio file form: five textures, the
// selected state and the display state.
#include <string>

#include "editor-support/studio/readers/ReaderBase.h"
#include "editor-support/studio/readers/WidgetReader.h"

namespace studio {

class CheckBoxReader : public ReaderBase<CheckBoxReader, cairn::CSBCheckBoxOptionsTable, WidgetReader> {
public:
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a check box.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    // A .csd "Type" to a resource type, by the converter's rule.
    virtual int resourceTypeFromCsd(const std::string& type);

protected:
    friend struct ReaderMaker;
    CheckBoxReader() = default;
    ~CheckBoxReader() override = default;
};

}  // namespace studio
