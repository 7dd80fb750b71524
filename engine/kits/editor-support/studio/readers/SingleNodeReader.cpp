#include "editor-support/studio/readers/SingleNodeReader.h"

#include <new>

#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "scene2d/Node.h"

namespace studio {

namespace singlenodereader {}

flatbuffers::Offset<flatbuffers::Table> SingleNodeReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    auto nodeOptions = nodeoptions::buildFromCsd(objectData, builder, false);
    return flatbuffers::Offset<flatbuffers::Table>(cairn::CreateCSBSingleNodeOptionsTable(*builder, nodeOptions).o);
}

void SingleNodeReader::applyOptions(cairn::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) return;
    const auto* table = reinterpret_cast<const cairn::CSBSingleNodeOptionsTable*>(options);
    NodeReader* base = NodeReader::getInstance();
    if (base) base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
}

cairn::Node* SingleNodeReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::Node* node = cairn::Node::create();
    if (node) applyOptions(node, options);
    return node;
}

CAIRN_REGISTER_STUDIO_TYPE(SingleNodeReader, "SingleNodeReader");

}  // namespace studio
