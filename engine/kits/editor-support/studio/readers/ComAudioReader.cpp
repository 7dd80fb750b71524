/*
 * Converts an audio entry from .csd XML into a flatbuffers table, and later reads that table in
 * two separate steps. applyOptions hands the node part to NodeReader, while createComAudio builds
 * the component from the audio part; neither calls the other, so a caller needs both to restore a
 * whole entry.
 */
#include "editor-support/studio/readers/ComAudioReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/MathBase.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/ReaderResources.h"

namespace studio {

namespace comaudioreader {}

flatbuffers::Offset<flatbuffers::Table> ComAudioReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    auto nodeOptions = nodeoptions::buildFromCsd(objectData, builder, false);
    bool loop = false;
    // Held as a float until the range check below. Text without a number gives 0 from atof, and an
    // out-of-range value such as 1e10 is stored as 0, not clamped. NaN fails both comparisons and
    // ends as 0 too.
    float volume = 0;
    std::string name;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "Loop") == 0)
            loop = readerresources::isTrue(a->Value());
        else if (std::strcmp(a->Name(), "Volume") == 0)
            volume = static_cast<float>(std::atof(a->Value()));
        else if (std::strcmp(a->Name(), "Name") == 0)
            name = a->Value();
    }
    readerresources::CsdResource sound;
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "FileData") != 0) continue;
        // Attribute gives null when the attribute is absent, and a std::string can't be assigned
        // null. With several FileData elements the values merge: a later one with only a Path
        // keeps the earlier Plist.
        if (const char* path = e->Attribute("Path")) sound.path = path;
        if (const char* plist = e->Attribute("Plist")) sound.plist = plist;
    }
    auto file = readerresources::writeResource(builder, sound);
    // A volume outside int's range would be undefined to convert.
    const int storedVolume =
        volume >= -2147483648.0f && volume < 2147483648.0f ? cairn::saturatingCast<int>(volume) : 0;
    // The Direct form creates the name string itself, so no other table may be open in the builder
    // at this point.
    auto options = cairn::CreateCSBComAudioOptionsTableDirect(*builder, nodeOptions, name.c_str(), false, loop,
                                                              storedVolume, file);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void ComAudioReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    if (NodeReader* base = NodeReader::getInstance())
        base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

cairn::Node* ComAudioReader::createNodeFromOptions(const flatbuffers::Table*) { return nullptr; }

ComAudio* ComAudioReader::createComAudio(const flatbuffers::Table* table) {
    ComAudio* audio = ComAudio::create();
    // Covers two cases: a failed creation returns null, and a null table returns the bare
    // component.
    if (!audio || !table) return audio;
    const auto* options = optionsOf(table);
    const cairn::CSBResourceData* file = options->fileNameData();
    // Any other resource type leaves the file unset, but the loop flag and name still apply. The
    // temporary string lives only until the end of this statement.
    if (file && file->resourceType() == 0) audio->setFile(readerresources::text(file->path()).c_str());
    audio->setLoop(options->loop());
    audio->setName(readerresources::text(options->name()));
    return audio;
}

}  // namespace studio
