#pragma once
// The reader of loading bars in every studio file form: the bar texture,
// its direction and percent.
#include "editor-support/studio/readers/ReaderBase.h"
#include "editor-support/studio/readers/WidgetReader.h"

namespace studio {

class LoadingBarReader : public ReaderBase<LoadingBarReader, cairn::CSBLoadingBarOptionsTable, WidgetReader> {
public:
    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a loading bar.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    LoadingBarReader() = default;
    ~LoadingBarReader() override = default;
};

}  // namespace studio
