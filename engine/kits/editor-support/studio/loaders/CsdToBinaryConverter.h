#pragma once
#include <flatbuffers/flatbuffers.h>

#include <memory>
#include <string>
#include <vector>

#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/ReaderContext.h"

namespace tinyxml2 {
class XMLElement;
}

namespace studio {

// Turns the editor's XML documents into the binary scene buffer, keeping
// current the state the readers consult while they write their options
// tables (readers/ReaderContext.h); holds the builders of the action part.
// Main thread only.
class CsdToBinaryConverter {
public:
    using Builder = flatbuffers::FlatBufferBuilder;
    using StringOffset = flatbuffers::Offset<flatbuffers::String>;

    // Made on first use and kept for the life of the program.
    static CsdToBinaryConverter* getInstance();

    // Converts an editor document into a finished scene buffer. Each
    // conversion has a builder of its own, handed to the caller, so a
    // conversion started while another's buffer is still read (a nested
    // scene on the simulator path) leaves that buffer alone. Null, with a
    // log line, when the document has no content element.
    std::unique_ptr<Builder> createBufferFromCsdFile(const std::string& fileName);
    std::unique_ptr<Builder> createBufferFromCsdContent(const std::string& text, const std::string& source);

    // One object element with its subtree, into the current conversion's
    // builder. They differ in nested scenes: the simulator form keeps the
    // .csd name as written, the other stores the .csb name.
    flatbuffers::Offset<cairn::CSBNodeTreeTable> buildNodeTree(const tinyxml2::XMLElement* objectData,
                                                               const std::string& objectType);
    flatbuffers::Offset<cairn::CSBNodeTreeTable> buildNodeTreeForSimulator(const tinyxml2::XMLElement* objectData,
                                                                           const std::string& objectType);

    // The object type cut before "ObjectData": "SpriteObjectData" is "Sprite".
    static std::string classNameOf(const std::string& objectType);

    int resourceTypeFromCsd(const std::string& type) const { return context()->resourceTypeFromCsd(type); }
    // The simulator entry points switch this on; nothing switches it off.
    void enterSimulatorMode() { context()->enterSimulatorMode(); }
    bool isSimulatorMode() const { return context()->isSimulatorMode(); }
    void appendPlist(StringOffset plist) { context()->appendPlist(plist); }
    const std::vector<StringOffset>& plists() const { return context()->plists(); }
    const std::vector<StringOffset>& textureImages() const { return context()->textureImages(); }
    void clearLists() { context()->clearLists(); }
    Builder* builder() const { return context()->builder(); }

    const std::string& version() const { return _version; }
    void setVersion(const std::string& v) { _version = v; }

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
    CsdToBinaryConverter();

    flatbuffers::Offset<cairn::CSBNodeTreeTable> buildTree(const tinyxml2::XMLElement* objectData,
                                                           const std::string& objectType, bool simulator);
    void convertContent(const tinyxml2::XMLElement* content);

    // Made with the converter, which is made only when memory allows it.
    ReaderContext* context() const { return _context; }

    ReaderContext* _context = nullptr;
    std::string _version;
};

}  // namespace studio
