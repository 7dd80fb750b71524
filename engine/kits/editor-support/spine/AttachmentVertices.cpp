/*
 * Builds a render-ready vertex cache for each region and mesh attachment while a skeleton is read.
 * The loader lets an atlas loader create the attachment, then configure replaces the atlas region
 * in rendererObject with an AttachmentVertices holding the page texture, indices and texture
 * coordinates. disposeAttachment later frees that cache.
 */
#include "editor-support/spine/AttachmentVertices.h"

namespace spine {

AttachmentVertices::AttachmentVertices(cairn::Texture2D* texture, int verticesCount, unsigned short* triangles,
                                       int trianglesCount) {
    _texture = texture;
    _triangles = new cairn::TrianglesCommand::Triangles();
    // The trailing parentheses zero every vertex, so positions and colors start at zero and any
    // vertex without texture coordinates has defined values.
    _triangles->verts = new cairn::V3F_C4B_T2F[static_cast<size_t>(verticesCount)]();
    _triangles->vertCount = verticesCount;
    _triangles->indices = triangles;
    _triangles->indexCount = trianglesCount;
}

AttachmentVertices::~AttachmentVertices() {
    // The indices are left alone because they are borrowed from the mesh or from quadTriangles.
    delete[] _triangles->verts;
    delete _triangles;
}

}  // namespace spine

namespace attachment_vertices {

// Two triangles sharing the edge between corners 0 and 2. Every region cache points at this one
// table, so writing through one cache's indices would change them all.
unsigned short quadTriangles[6] = {0, 1, 2, 2, 3, 0};

cairn::Texture2D* pageTexture(void* region) {
    auto* r = static_cast<spAtlasRegion*>(region);
    return r && r->page ? static_cast<cairn::Texture2D*>(r->page->rendererObject) : nullptr;
}

void dispose(spAttachmentLoader* base) {
    auto* self = static_cast<CairnAttachmentLoader*>(base);
    spAttachmentLoader_dispose(self->atlasAttachmentLoader);
    delete self;
}

spAttachment* create(spAttachmentLoader* base, const std::string& skin, spAttachmentType type, const std::string& name,
                     const std::string& path) {
    auto* self = static_cast<CairnAttachmentLoader*>(base);
    spAttachmentLoader* inner = self->atlasAttachmentLoader;
    spAttachment* a = inner->vtable->createAttachment(inner, skin, type, name, path);
    // Callers hold the outer loader, so the inner loader's errors are copied out to be visible
    // there.
    self->error1 = inner->error1;
    self->error2 = inner->error2;
    return a;
}

void configure(spAttachmentLoader* self, spAttachment* attachment) {
    attachment->attachmentLoader = self;
    if (attachment->type == SP_ATTACHMENT_REGION) {
        auto* r = static_cast<spRegionAttachment*>(attachment);
        // The texture must be fetched first: rendererObject is still the atlas region here and is
        // overwritten below. Running configure twice on one attachment would take the cache for a
        // region.
        auto* av = new spine::AttachmentVertices(pageTexture(r->rendererObject), 4, quadTriangles, 6);
        for (int i = 0; i < 4; ++i) {
            av->_triangles->verts[i].texCoords.u = r->uvs[i * 2];
            av->_triangles->verts[i].texCoords.v = r->uvs[i * 2 + 1];
        }
        r->rendererObject = av;
    } else if (attachment->type == SP_ATTACHMENT_MESH || attachment->type == SP_ATTACHMENT_LINKED_MESH) {
        auto* m = static_cast<spMeshAttachment*>(attachment);
        // Two floats per vertex, so a length of 8 gives 4 vertices.
        int count = m->worldVerticesLength / 2;
        // The cache points into the mesh's own triangle storage, so that vector must not be
        // resized while the cache lives.
        auto* av = new spine::AttachmentVertices(pageTexture(m->rendererObject), count, m->triangles.data(),
                                                 static_cast<int>(m->triangles.size()));
        // Stops at the shorter of the two arrays. With 4 vertices but 6 uv floats, vertex 3 would
        // need index 7, so it keeps its zeros.
        for (int i = 0; i < count && static_cast<size_t>(i * 2 + 1) < m->uvs.size(); ++i) {
            av->_triangles->verts[i].texCoords.u = m->uvs[static_cast<size_t>(i) * 2];
            av->_triangles->verts[i].texCoords.v = m->uvs[static_cast<size_t>(i) * 2 + 1];
        }
        m->rendererObject = av;
    }
}

void disposeAttachment(spAttachmentLoader*, spAttachment* attachment) {
    // Only attachments configured by us hold a cache; a failed read frees
    // attachments that never got one.
    if (attachment->type == SP_ATTACHMENT_REGION) {
        auto* r = static_cast<spRegionAttachment*>(attachment);
        delete static_cast<spine::AttachmentVertices*>(r->rendererObject);
        r->rendererObject = nullptr;
    } else if (attachment->type == SP_ATTACHMENT_MESH || attachment->type == SP_ATTACHMENT_LINKED_MESH) {
        auto* m = static_cast<spMeshAttachment*>(attachment);
        delete static_cast<spine::AttachmentVertices*>(m->rendererObject);
        m->rendererObject = nullptr;
    }
}

// Filled by position, so the order must follow the Vtable declaration.
const spAttachmentLoader::Vtable vtable = {dispose, create, configure, disposeAttachment};

}  // namespace attachment_vertices

CairnAttachmentLoader* CairnAttachmentLoader_create(spAtlas* atlas) {
    auto* l = new CairnAttachmentLoader();
    l->vtable = &attachment_vertices::vtable;
    l->atlasAttachmentLoader = spAtlasAttachmentLoader_create(atlas);
    return l;
}
