#pragma once
// The reader of page views in every studio file form: a panel whose pages
// are its layout children, so it reads and writes the panel's fields.
#include "editor-support/studio/readers/LayoutReader.h"

namespace studio {

class PageViewReader : public LayoutReader {
public:
    static PageViewReader* getInstance();
    static cairn::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a page view.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    PageViewReader() = default;
    ~PageViewReader() override = default;
};

}  // namespace studio
