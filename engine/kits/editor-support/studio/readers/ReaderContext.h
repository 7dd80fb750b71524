#pragma once
// What the readers consult of the file a loader above them is reading: the
// directory of an older-format UI file (loaders/GUIReader.h), and the
// editor-document conversion under way (loaders/CsdToBinaryConverter.h):
// the builder it writes into, the sheets its frames name, whether the
// simulator asked for it. The loaders keep it current; a reader reads it
// and adds the sheets it meets. Made on first use and kept for the life of
// the program; main thread only.
#include <flatbuffers/flatbuffers.h>

#include <string>
#include <vector>

namespace studio {

class ReaderContext {
public:
    using Builder = flatbuffers::FlatBufferBuilder;
    using StringOffset = flatbuffers::Offset<flatbuffers::String>;

    // Null only when memory ran out.
    static ReaderContext* getInstance();

    // The directory, with its separator, that the older format's file
    // names are relative to; empty outside a load.
    void setFilePath(const std::string& path) { _filePath = path; }
    const std::string& getFilePath() const { return _filePath; }

    // "Normal" and "Default" name a file of its own (0); so does
    // "MarkedSubImage" in simulator mode; anything else a sprite-sheet
    // frame (1).
    int resourceTypeFromCsd(const std::string& type) const;

    // Nothing switches simulator mode off once it is on.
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

    // The builder of the conversion running now; null between conversions.
    Builder* builder() const { return _builder; }

    // A conversion inside another keeps the outer one's state for it:
    // beginConversion answers that state, endConversion puts it back.
    struct Outer {
        Builder* builder = nullptr;
        std::vector<StringOffset> plists;
        std::vector<StringOffset> textureImages;
    };
    Outer beginConversion(Builder* builder);
    void endConversion(Outer outer);

private:
    ReaderContext() = default;

    std::string _filePath;
    std::vector<StringOffset> _plists;
    std::vector<StringOffset> _textureImages;
    bool _simulatorMode = false;
    Builder* _builder = nullptr;  // owned by the running conversion
};

}  // namespace studio
