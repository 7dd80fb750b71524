/*
 * Turns a 3D particle object into an options table, and that table back into a running particle
 * system. Node3DReader handles the 3D node part in both directions, while the script's file entry
 * is stored beside it. Creation loads the script, applies the node options and then starts the
 * system; applyOptions alone touches neither the script nor playback.
 */
#include "editor-support/studio/readers/Particle3DReader.h"

#include <tinyxml2.h>

#include <new>
#include <string>

#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/Node3DReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "particle3d/PUParticleSystem3D.h"

namespace studio {

flatbuffers::Offset<flatbuffers::Table> Particle3DReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    Node3DReader* node3d = Node3DReader::getInstance();
    if (!node3d) return {};
    auto node3dOptions = node3d->buildOptionsFromCsd(objectData, builder);
    auto file = Node3DReader::fileDataFromCsd(objectData, builder);
    // This opens a table, and FlatBuffers allows no other table or string to be started before
    // Finish, so both parts are written above.
    cairn::CSBParticle3DOptionsTableBuilder table(*builder);
    table.add_fileData(file);
    // The offset is only retyped, not copied. A null one adds no field, which applyOptions meets
    // as a missing 3D node option and skips.
    table.add_node3DOption(flatbuffers::Offset<cairn::CSBNode3DOptionsTable>(node3dOptions.o));
    return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void Particle3DReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    if (const cairn::CSBNode3DOptionsTable* node3dOptions = options->node3DOption())
        if (Node3DReader* node3d = Node3DReader::getInstance())
            node3d->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(node3dOptions));
}

cairn::Node* Particle3DReader::createNodeFromOptions(const flatbuffers::Table* table) {
    const auto* options = optionsOf(table);
    const cairn::CSBResourceData* file = options ? options->fileData() : nullptr;
    // A missing table or file entry gives an empty path, which skips the loading below without
    // failing the creation.
    const std::string path = file ? readerresources::text(file->path()) : std::string();
    cairn::PUParticleSystem3D* system = cairn::PUParticleSystem3D::create();
    if (!system) return nullptr;
    // A missing or broken script leaves an empty system that draws nothing.
    if (!path.empty() && cairn::FileUtils::getInstance()->isFileExist(path)) (void)system->initWithFilePath(path);
    applyOptions(system, table);
    system->startParticleSystem();
    return system;
}

CAIRN_REGISTER_STUDIO_TYPE(Particle3DReader, "Particle3DReader");

}  // namespace studio
