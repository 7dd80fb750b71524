#pragma once
// The interface of every studio node reader: turn a .csd object element
// into the reader's options table (the converter's side), apply an options
// table to a node, or make a node and apply it.
#include <flatbuffers/flatbuffers.h>

namespace tinyxml2 {
class XMLElement;
}

namespace cairn {
class Node;
}

namespace studio {

class NodeReaderProtocol {
public:
    NodeReaderProtocol() = default;
    virtual ~NodeReaderProtocol() = default;

    virtual flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder) = 0;
    // `options` may be null (an entry stored without options): the node is
    // then left as it is.
    virtual void applyOptions(cairn::Node* node, const flatbuffers::Table* options) = 0;
    virtual cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) = 0;

    // The tree knows an options table only as an empty table: the reader
    // that will read it checks it as its own type, inside the verifier of
    // the whole buffer, before anything is built. `options` is not null.
    virtual bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const = 0;
};

}  // namespace studio
