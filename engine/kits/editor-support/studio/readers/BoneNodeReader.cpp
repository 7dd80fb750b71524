#include "editor-support/studio/readers/BoneNodeReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <new>
#include <string>

#include "base/ccUtils.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/timeline/BoneNode.h"
#include "editor-support/studio/timeline/SkeletonNode.h"

flatbuffers::Offset<flatbuffers::Table> BoneNodeReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    auto nodeOptions = studio::nodeoptions::buildFromCsd(objectData, builder, false);
    const float length =
        objectData->Attribute("Length") ? static_cast<float>(std::atof(objectData->Attribute("Length"))) : 0.0f;
    int src = 1, dst = 771;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement("BlendFunc"); child;
         child = child->NextSiblingElement("BlendFunc")) {
        if (const char* value = child->Attribute("Src")) src = cairn::utils::atoi(value);
        if (const char* value = child->Attribute("Dst")) dst = cairn::utils::atoi(value);
    }
    const cairn::CSBBlendFunc blend(src, dst);
    cairn::CSBBoneNodeOptionsTableBuilder table(*builder);
    table.add_blendFunc(&blend);
    if (length != 0.0f) table.add_length(length);
    table.add_nodeOptions(nodeOptions);
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void BoneNodeReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    studio::timeline::BoneNode* bone = nullptr;
    const auto* options = optionsFor(table, node, &bone);
    if (!options) return;
    bone->setDebugDrawLength(options->length());
    if (const cairn::CSBBlendFunc* blend = options->blendFunc())
        bone->setBlendFunc(cairn::BlendFunc{static_cast<unsigned>(blend->src()), static_cast<unsigned>(blend->dst())});
}

cairn::Node* BoneNodeReader::finishNode(cairn::Node* node, const flatbuffers::Table* table) {
    if (!node) return nullptr;
    applyOptions(node, table);
    if (table)
        if (studio::NodeReader* base = studio::NodeReader::getInstance())
            base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(optionsOf(table)->nodeOptions()));
    return node;
}

cairn::Node* BoneNodeReader::createNodeFromOptions(const flatbuffers::Table* table) {
    return finishNode(studio::timeline::BoneNode::create(), table);
}

cairn::Node* SkeletonNodeReader::createNodeFromOptions(const flatbuffers::Table* table) {
    return finishNode(studio::timeline::SkeletonNode::create(), table);
}

CAIRN_REGISTER_STUDIO_TYPE(BoneNodeReader, "BoneNodeReader");
CAIRN_REGISTER_STUDIO_TYPE(SkeletonNodeReader, "SkeletonNodeReader");
