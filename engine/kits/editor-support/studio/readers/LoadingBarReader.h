#pragma once
// The reader of loading bars in every studio file form: the bar texture,
// its direction and percent.
#include "editor-support/studio/WidgetReader.h"

namespace studio {

class LoadingBarReader : public WidgetReader {
public:
    static LoadingBarReader* getInstance();
    static cairn::Ref* createInstance();

    void applyJsonProperties(cairn::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryProperties(cairn::ui::Widget* widget, CompactLoader* loader, stExpCompactNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a loading bar.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    LoadingBarReader() = default;
    ~LoadingBarReader() override = default;
};

}  // namespace studio
