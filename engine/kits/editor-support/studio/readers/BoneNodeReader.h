#pragma once
// The readers of bones and skeletons: the bone's drawn length and blend
// function over the common node options. A skeleton reads like a bone.
#include "base/Ref.h"
#include "editor-support/studio/NodeReaderProtocol.h"

class BoneNodeReader : public cairn::Ref, public studio::NodeReaderProtocol {
public:
    static BoneNodeReader* getInstance();
    static cairn::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(cairn::Node* node, const flatbuffers::Table* options) override;
    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;
    bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    BoneNodeReader() = default;
    ~BoneNodeReader() override = default;
    // Applies the node's own fields, then the common ones.
    cairn::Node* finishNode(cairn::Node* node, const flatbuffers::Table* options);
};

class SkeletonNodeReader : public BoneNodeReader {
public:
    static SkeletonNodeReader* getInstance();
    static cairn::Ref* createInstance();

    cairn::Node* createNodeFromOptions(const flatbuffers::Table* options) override;

protected:
    SkeletonNodeReader() = default;
    ~SkeletonNodeReader() override = default;
};
