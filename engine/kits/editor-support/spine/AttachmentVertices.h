#pragma once
// The per-attachment vertex cache the skeleton nodes copy from, and the
// attachment loader that builds it while a skeleton is read.
#include "renderer/TrianglesCommand.h"
#include "spine-runtime/Spine.h"

namespace cairn {
class Texture2D;
}

namespace spine {

class AttachmentVertices {
public:
    // The indices stay the caller's (the attachment's own, or a static
    // table); only the vertex array is owned. Texture coordinates alone are
    // filled in the cache.
    AttachmentVertices(cairn::Texture2D* texture, int verticesCount, unsigned short* triangles, int trianglesCount);
    virtual ~AttachmentVertices();

    cairn::Texture2D* _texture = nullptr;
    cairn::TrianglesCommand::Triangles* _triangles = nullptr;
};

}  // namespace spine

// Forwards creation to an atlas loader and hangs an AttachmentVertices on
// every region and mesh.
struct CairnAttachmentLoader : spAttachmentLoader {
    spAtlasAttachmentLoader* atlasAttachmentLoader = nullptr;
};
CairnAttachmentLoader* CairnAttachmentLoader_create(spAtlas* atlas);
