#pragma once
// The reader of page views in every studio file form: a panel whose pages
// are its layout children, so it reads and writes the panel's fields.
#include "editor-support/studio/readers/LayoutReader.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace studio {

class PageViewReader : public ReaderBase<PageViewReader, cairn::CSBPageViewOptionsTable, LayoutReader> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Does nothing unless the node is a page view.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct ReaderMaker;
    PageViewReader() = default;
    ~PageViewReader() override = default;
};

}  // namespace studio
