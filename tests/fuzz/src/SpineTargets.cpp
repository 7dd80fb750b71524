// Skeleton runtime readers: atlas text, JSON and binary skeleton data. Whatever
// reads is then posed and animated, so a model the reader accepts must be
// one the runtime can run.
#include <cstdint>
#include <string>

#include "FuzzTarget.h"
#include "spine-runtime/Spine.h"

namespace spine_targets {

// Attachments without an atlas: every region and mesh "finds" its region.
spAttachment* create(spAttachmentLoader*, const std::string&, spAttachmentType type, const std::string& name,
                     const std::string&) {
    spAttachment* a = nullptr;
    switch (type) {
        case SP_ATTACHMENT_REGION:
            a = new spRegionAttachment();
            break;
        case SP_ATTACHMENT_MESH:
        case SP_ATTACHMENT_LINKED_MESH:
            a = new spMeshAttachment();
            break;
        case SP_ATTACHMENT_BOUNDING_BOX:
            a = new spBoundingBoxAttachment();
            break;
        case SP_ATTACHMENT_PATH:
            a = new spPathAttachment();
            break;
        case SP_ATTACHMENT_POINT:
            a = new spPointAttachment();
            break;
        case SP_ATTACHMENT_CLIPPING:
            a = new spClippingAttachment();
            break;
    }
    a->type = type;
    a->name = name;
    return a;
}

void dispose(spAttachmentLoader*) {}

const spAttachmentLoader::Vtable vtable = {dispose, create, nullptr, nullptr};

}  // namespace spine_targets

CAIRN_FUZZ_TARGET(spine_atlas) {
    cairn::fuzz::setUpEngine();
    // Page images name files of the scratch folder, which holds none: the
    // reader must fail cleanly after parsing, or parse no page at all.
    spAtlas* atlas = spAtlas_create(reinterpret_cast<const char*>(data), static_cast<int>(size),
                                    cairn::fuzz::scratchDir().c_str(), nullptr);
    spAtlas_dispose(atlas);
}

namespace spine_targets {

// Poses, animates and clips what a reader accepted, then frees it.
void run(spSkeletonData* sd) {
    if (!sd) return;
    spSkeleton* skeleton = spSkeleton_create(sd);
    spSkeleton_setSkinByName(skeleton, "alt");
    std::vector<float> world;
    spSkeletonClipping* clipper = spSkeletonClipping_create();
    spAnimationStateData* stateData = spAnimationStateData_create(sd);
    spAnimationState* state = spAnimationState_create(stateData);
    for (spAnimation* a : sd->animations) {
        spAnimationState_addAnimation(state, 0, a, true, 0);
        spAnimationState_setAnimation(state, 1, a, false);
    }
    for (int i = 0; i < 4; ++i) {
        spAnimationState_update(state, 0.3f);
        spAnimationState_apply(state, skeleton);
        spSkeleton_updateWorldTransform(skeleton);
        for (spSlot* slot : skeleton->drawOrder) {
            spAttachment* a = slot->attachment;
            if (!a) continue;
            if (a->type == SP_ATTACHMENT_REGION) {
                world.resize(8);
                spRegionAttachment_computeWorldVertices(static_cast<spRegionAttachment*>(a), slot->bone, world.data(),
                                                        0, 2);
            } else if (a->type == SP_ATTACHMENT_CLIPPING) {
                spSkeletonClipping_clipStart(clipper, slot, static_cast<spClippingAttachment*>(a));
            } else if (a->type != SP_ATTACHMENT_POINT) {
                auto* v = static_cast<spVertexAttachment*>(a);
                world.resize(static_cast<size_t>(v->worldVerticesLength) + 2);
                spVertexAttachment_computeWorldVertices(v, slot, 0, v->worldVerticesLength, world.data(), 0, 2);
                if (a->type == SP_ATTACHMENT_MESH && spSkeletonClipping_isClipping(clipper)) {
                    auto* m = static_cast<spMeshAttachment*>(a);
                    if (m->uvs.size() >= static_cast<size_t>(v->worldVerticesLength))
                        spSkeletonClipping_clipTriangles(clipper, world.data(), v->worldVerticesLength,
                                                         m->triangles.data(), static_cast<int>(m->triangles.size()),
                                                         m->uvs.data(), 2);
                }
            }
            spSkeletonClipping_clipEnd(clipper, slot);
        }
        spSkeletonClipping_clipEnd2(clipper);
    }
    spAnimationState_clearTracks(state);
    spAnimationState_dispose(state);
    spAnimationStateData_dispose(stateData);
    spSkeletonClipping_dispose(clipper);
    spSkeleton_dispose(skeleton);
    spSkeletonData_dispose(sd);
}

}  // namespace spine_targets

CAIRN_FUZZ_TARGET(spine_json) {
    cairn::fuzz::setUpEngine();
    spAttachmentLoader loader;
    loader.vtable = &spine_targets::vtable;
    spSkeletonJson* json = spSkeletonJson_create(&loader);
    spine_targets::run(
        spSkeletonJson_readSkeletonData(json, reinterpret_cast<const char*>(data), static_cast<int>(size)));
    spSkeletonJson_dispose(json);
}

CAIRN_FUZZ_TARGET(spine_binary) {
    cairn::fuzz::setUpEngine();
    spAttachmentLoader loader;
    loader.vtable = &spine_targets::vtable;
    spSkeletonBinary* binary = spSkeletonBinary_create(&loader);
    spine_targets::run(spSkeletonBinary_readSkeletonData(binary, data, static_cast<int>(size)));
    spSkeletonBinary_dispose(binary);
}
