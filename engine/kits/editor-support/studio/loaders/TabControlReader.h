#pragma once
// The readers of a tab control in the binary scene form and the .csd form:
// the control with its header row, each tab's header, and each tab item
// (header and container) while a .csd converts. The tab headers and items
// are reached only through the control's reader.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderBase.h"

class TabHeaderReader : public studio::ReaderBase<TabHeaderReader, cairn::CSBTabHeaderOptionsTable, cairn::Ref,
                                                  studio::NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The header's own settings; the common widget options are applied by
    // `createNodeFromOptions`, after these.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

private:
    friend struct studio::ReaderMaker;
    TabHeaderReader() = default;
};

class TabItemReader
    : public studio::ReaderBase<TabItemReader, cairn::CSBTabItemOptionsTable, cairn::Ref, studio::NodeReaderProtocol> {
public:
    // The protocol's operations do nothing: a tab item exists only inside
    // its control's options.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;

    // One tab: its header and its container's node tree. The item's
    // "Children" element is moved into its "Container" element first, so
    // the element's document changes.
    flatbuffers::Offset<cairn::CSBTabItemOptionsTable> createTabItemOptions(const tinyxml2::XMLElement* item,
                                                                            flatbuffers::FlatBufferBuilder* builder);

private:
    friend struct studio::ReaderMaker;
    TabItemReader() = default;
};

class TabControlReader : public studio::ReaderBase<TabControlReader, cairn::CSBTabControlOptionsTable, cairn::Ref,
                                                   studio::NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The control's own settings and its tabs; the common widget options are
    // applied by `createNodeFromOptions`, after these.
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    // The tab containers are node trees whose entries their own readers check.
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    friend struct studio::ReaderMaker;
    TabControlReader() = default;
};
