/*
 * Writes the options of a node that embeds another scene: the common node options, the nested
 * file's name and its action speed. buildOptionsFromCsd goes through buildOptions and asks for the
 * binary name. In the other direction this class applies only the node options and does not read
 * the name or speed back.
 */
#include "editor-support/studio/readers/ProjectNodeReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"

namespace studio {

namespace projectnodereader {}

std::string ProjectNodeReader::binaryName(const std::string& path) {
    // Without a dot the search gives npos, and substr then keeps the whole path. Only the last dot
    // counts: "a.b.csd" becomes "a.b.csb".
    return path.substr(0, path.find_last_of('.')) + ".csb";
}

flatbuffers::Offset<flatbuffers::Table> ProjectNodeReader::buildOptionsFromCsd(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
    return buildOptions(objectData, builder, true);
}

flatbuffers::Offset<flatbuffers::Table> ProjectNodeReader::buildOptions(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder,
                                                                        bool binaryFile) {
    if (!objectData || !builder) return {};
    auto nodeOptions = nodeoptions::buildFromCsd(objectData, builder, false);
    // The speed stays 1 when the attribute is absent; text that atof cannot read as a number gives
    // 0.
    float speed = 1.0f;
    if (const tinyxml2::XMLAttribute* a = objectData->FindAttribute("InnerActionSpeed"))
        speed = static_cast<float>(std::atof(a->Value()));
    std::string fileName;
    // When several FileData children carry a Path, the last one wins; with none, the name stays
    // empty.
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "FileData") != 0) continue;
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
            if (std::strcmp(a->Name(), "Path") == 0) fileName = binaryFile ? binaryName(a->Value()) : a->Value();
    }
    // The Direct form copies the name into the buffer before it starts the table, so fileName need
    // only live through this call.
    auto options = cairn::CreateCSBProjectNodeOptionsTableDirect(*builder, nodeOptions, fileName.c_str(), speed);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void ProjectNodeReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    if (NodeReader* base = NodeReader::getInstance())
        base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

cairn::Node* ProjectNodeReader::createNodeFromOptions(const flatbuffers::Table*) { return nullptr; }

}  // namespace studio
