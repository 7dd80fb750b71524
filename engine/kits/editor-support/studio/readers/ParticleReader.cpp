/*
 * Writes particle objects as options tables and makes nodes from them: a quad particle system when
 * the named file can be used, otherwise a plain node. Both kinds pass through applyOptions, which
 * sets the blend function on a particle system only and leaves the common options to NodeReader.
 */
#include "editor-support/studio/readers/ParticleReader.h"

#include <new>

#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "particles/ParticleSystemQuad.h"

namespace studio {

namespace particlereader {}

flatbuffers::Offset<flatbuffers::Table> ParticleReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    auto nodeOptions = nodeoptions::buildFromCsd(objectData, builder, false);
    const readerresources::CsdFileAndBlend read = readerresources::readFileAndBlend(objectData, builder, false);
    auto file = readerresources::writeResource(builder, read.file);
    // The node options and the file entry must be finished before this call, since FlatBuffers
    // cannot build one table inside another. The blend is a struct stored inline, so it is passed
    // by address and needs no offset.
    auto options = cairn::CreateCSBParticleOptionsTable(*builder, nodeOptions, file, &read.blend);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void ParticleReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    // The cast gives null for the plain node that stands in for a system; the blend is then
    // skipped, but the common options below still apply.
    auto* particles = dynamic_cast<cairn::ParticleSystemQuad*>(node);
    if (particles && options->blendFunc())
        particles->setBlendFunc(cairn::BlendFunc{static_cast<unsigned>(options->blendFunc()->src()),
                                                 static_cast<unsigned>(options->blendFunc()->dst())});
    if (NodeReader* base = NodeReader::getInstance())
        base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

cairn::Node* ParticleReader::createNodeFromOptions(const flatbuffers::Table* table) {
    const auto* options = optionsOf(table);
    const cairn::CSBResourceData* file = options ? options->fileNameData() : nullptr;
    const std::string path = file ? readerresources::text(file->path()) : std::string();
    const int type = file ? file->resourceType() : 0;
    // A missing file entry reads as type 0 with an empty path, so it ends at the plain node. So
    // does a path with type 1, even when that file exists.
    if (type == 0 && !path.empty() && cairn::FileUtils::getInstance()->isFileExist(path)) {
        cairn::ParticleSystemQuad* particles = cairn::ParticleSystemQuad::create(path);
        if (!particles) return nullptr;
        applyOptions(particles, table);
        // The position type is fixed here and not read from the table, so calling applyOptions on
        // its own does not set it.
        particles->setPositionType(cairn::ParticleSystem::PositionType::GROUPED);
        return particles;
    }
    // The scene keeps its shape without the particle file.
    cairn::Node* node = cairn::Node::create();
    if (node) applyOptions(node, table);
    return node;
}

CAIRN_REGISTER_STUDIO_TYPE(ParticleReader, "ParticleReader");

}  // namespace studio
