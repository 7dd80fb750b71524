#pragma once
// The readers of bones and skeletons: the bone's drawn length and blend
// function over the common node options. A skeleton reads like a bone.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/readers/ReaderBase.h"

class BoneNodeReader : public studio::ReaderBase<BoneNodeReader, cairn::CSBBoneNodeOptionsTable, cairn::Ref,
                                                 studio::NodeReaderProtocol> {
public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct studio::ReaderMaker;
    BoneNodeReader() = default;
    ~BoneNodeReader() override = default;
    // Applies the node's own fields, then the common ones.
    cairn::Node* finishNode(cairn::Node* node, const flatbuffers::Table* options);
};

class SkeletonNodeReader
    : public studio::ReaderBase<SkeletonNodeReader, cairn::CSBBoneNodeOptionsTable, BoneNodeReader> {
public:
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    friend struct studio::ReaderMaker;
    SkeletonNodeReader() = default;
    ~SkeletonNodeReader() override = default;
};
