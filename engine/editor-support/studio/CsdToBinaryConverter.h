#pragma once
#include <flatbuffers/flatbuffers.h>

#include <memory>
#include <string>
#include <vector>

#include "editor-support/studio/csb_generated.h"

namespace tinyxml2 {
class XMLElement;
}

namespace studio {

// Turns the editor's XML documents into the binary scene buffer. This holds
// the state the readers consult while they write their options tables, and
// the builders of the action part; main thread only.
class CsdToBinaryConverter {
public:
    using Builder = flatbuffers::FlatBufferBuilder;
    using StringOffset = flatbuffers::Offset<flatbuffers::String>;

    // Made on first use and kept for the life of the program.
    static CsdToBinaryConverter* getInstance();

    // "Normal" and "Default" name a file of its own (0); so does
    // "MarkedSubImage" in simulator mode; anything else a sprite-sheet
    // frame (1).
    int resourceTypeFromCsd(const std::string& type) const;

    // The simulator entry points switch this on; nothing switches it off.
    void enterSimulatorMode() { _simulatorMode = true; }
    bool isSimulatorMode() const { return _simulatorMode; }

    // Offsets into the current conversion's builder; emptied after each
    // conversion. The same plist may appear more than once.
    void appendPlist(StringOffset plist) { _plists.push_back(plist); }
    const std::vector<StringOffset>& plists() const { return _plists; }
    const std::vector<StringOffset>& textureImages() const { return _textureImages; }
    void clearLists() {
        _plists.clear();
        _textureImages.clear();
    }

    const std::string& version() const { return _version; }
    void setVersion(const std::string& v) { _version = v; }

    Builder* builder() const { return _builder.get(); }

    // The action part. Each returns the finished table's offset.
    flatbuffers::Offset<cairn::CSBNodeActionTable> createNodeAction(Builder& b, const tinyxml2::XMLElement* animation);
    flatbuffers::Offset<cairn::CSBTimelineTable> createTimeline(Builder& b, const tinyxml2::XMLElement* timeline);
    flatbuffers::Offset<cairn::CSBPointFrameTable> createPointFrame(Builder& b, const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<cairn::CSBScaleFrameTable> createScaleFrame(Builder& b, const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<cairn::CSBColorFrameTable> createColorFrame(Builder& b, const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<cairn::CSBTextureFrameTable> createTextureFrame(Builder& b, const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<cairn::CSBEventFrameTable> createEventFrame(Builder& b, const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<cairn::CSBIntFrameTable> createIntFrame(Builder& b, const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<cairn::CSBBoolFrameTable> createBoolFrame(Builder& b, const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<cairn::CSBInnerActionFrameTable> createInnerActionFrame(Builder& b,
                                                                                const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<cairn::CSBBlendFrameTable> createBlendFrame(Builder& b, const tinyxml2::XMLElement* frame);
    // No table (offset 0) when given no element.
    flatbuffers::Offset<cairn::CSBEasingDataTable> createEasingData(Builder& b, const tinyxml2::XMLElement* easing);
    flatbuffers::Offset<cairn::CSBAnimationInfoTable> createAnimationInfo(Builder& b, const tinyxml2::XMLElement* clip);
    // One clip per child of "AnimationList"; an empty vector without one.
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<cairn::CSBAnimationInfoTable>>> createAnimationList(
        Builder& b, const tinyxml2::XMLElement* list);

private:
    CsdToBinaryConverter() = default;

    std::vector<StringOffset> _plists;
    std::vector<StringOffset> _textureImages;
    bool _simulatorMode = false;
    std::unique_ptr<Builder> _builder;
    std::string _version;
};

}  // namespace studio
