#pragma once
// The reader of plain nodes and, above all, the common node options every
// other node reader applies first: name, transform, colour, tag, the
// extension component and the layout component.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderBase.h"

namespace cairn {
class Node;
}

namespace studio {

class NodeReader : public ReaderBase<NodeReader, cairn::CSBNodeOptionsTable, cairn::Ref, NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    friend struct ReaderMaker;
    NodeReader() = default;
    ~NodeReader() override = default;
};

// Shared with the widget reader.
namespace nodeoptions {

// The options table of a plain node or widget, checked field by field.
bool verify(flatbuffers::Verifier& verifier, const flatbuffers::Table* options);

// The edge texts of a layout component: "LeftEdge" 1, "RightEdge" 2,
// "BothEdge" 3 (bottom, top, both for the vertical one), anything else 0.
int horizontalEdge(const flatbuffers::String* text);
int verticalEdge(const flatbuffers::String* text);

// Binds the node's layout component (making it when missing) and applies
// every setting, absent ones as their defaults, in the editor's order.
void applyLayoutComponent(cairn::Node* node, const cairn::CSBLayoutComponentTable* layout);

// The common attributes and child elements of a .csd object element. The
// widget form also reads the callback type and name and writes them.
flatbuffers::Offset<cairn::CSBNodeOptionsTable> buildFromCsd(const tinyxml2::XMLElement* objectData,
                                                             flatbuffers::FlatBufferBuilder* builder, bool widget);

}  // namespace nodeoptions

}  // namespace studio
