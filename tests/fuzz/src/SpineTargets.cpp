// Skeleton runtime readers: atlas text, JSON and binary skeleton data. Whatever
// reads is then posed and animated, so a model the reader accepts must be
// one the runtime can run.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "director/Director.h"
#include "editor-support/spine/AttachmentVertices.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "image/Image.h"
#include "platform/GLRecorder.h"
#include "renderer/Renderer.h"
#include "spine-runtime/Spine.h"

namespace spine_targets {

// The atlas the skeleton readers look regions up in, through the engine's
// own attachment loader (atlas look-ups, the vertex cache of regions and
// meshes), as a skeleton node loads one. Its region names are those of the
// seeds; any other name is a missing region, which the reader refuses.
const char* const kAtlas =
    "fuzz_atlas.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "arm\n  rotate: false\n  xy: 32, 0\n  size: 32, 32\n  orig: 40, 36\n  offset: 2, 3\n  index: 4\n"
    "fx\n  rotate: true\n  xy: 0, 32\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "m\n  rotate: false\n  xy: 32, 32\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "r\n  rotate: true\n  xy: 48, 32\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";

// Made once per process: the page image written to the scratch folder, then
// the atlas over it. Null when either fails, and the target then stops.
spAtlas* atlas() {
    static spAtlas* made = [] {
        const std::string dir = cairn::fuzz::scratchDir();
        std::vector<unsigned char> pixels(64 * 64 * 4, 0xff);
        cairn::Image* image = new cairn::Image();
        const bool saved = image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 64, 64, 8) &&
                           image->saveToFile(dir + "fuzz_atlas.png", false);
        image->release();
        if (!saved) return static_cast<spAtlas*>(nullptr);
        return spAtlas_create(kAtlas, static_cast<int>(std::strlen(kAtlas)), dir.c_str(), nullptr);
    }();
    return made;
}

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
    spAtlas* atlas = spine_targets::atlas();
    if (!atlas) return;
    CairnAttachmentLoader* loader = CairnAttachmentLoader_create(atlas);
    spSkeletonJson* json = spSkeletonJson_create(loader);
    spine_targets::run(
        spSkeletonJson_readSkeletonData(json, reinterpret_cast<const char*>(data), static_cast<int>(size)));
    spSkeletonJson_dispose(json);
    spAttachmentLoader_dispose(loader);
}

// The binary reader writes the file out as a JSON document and reads the
// skeleton from that, so a file lives three times over: its bytes, the
// document and the skeleton data, each a little larger than the last.
CAIRN_FUZZ_MEMORY_BOUND(spine_binary, 128.0, int64_t(4) << 20);

CAIRN_FUZZ_TARGET(spine_binary) {
    cairn::fuzz::setUpEngine();
    spAtlas* atlas = spine_targets::atlas();
    if (!atlas) return;
    CairnAttachmentLoader* loader = CairnAttachmentLoader_create(atlas);
    spSkeletonBinary* binary = spSkeletonBinary_create(loader);
    spine_targets::run(spSkeletonBinary_readSkeletonData(binary, data, static_cast<int>(size)));
    spSkeletonBinary_dispose(binary);
    spAttachmentLoader_dispose(loader);
}

// A whole node over what a reader accepted: every animation set and played
// once, then one draw through the recording GL table. The first byte picks
// the reader (even JSON, odd binary); the rest is the skeleton file.
CAIRN_FUZZ_TARGET(spine_draw) {
    cairn::fuzz::setUpEngine();
    if (size < 1 || !spine_targets::atlas()) return;
    static const std::string atlasPath = [] {
        const char* text = spine_targets::kAtlas;
        return cairn::fuzz::writeScratchFile("fuzz_atlas.atlas", reinterpret_cast<const uint8_t*>(text),
                                             std::strlen(text));
    }();
    const bool binary = data[0] & 1;
    const std::string file = cairn::fuzz::writeScratchFile(binary ? "draw.skel" : "draw.json", data + 1, size - 1);
    spine::SkeletonAnimation* node = binary ? spine::SkeletonAnimation::createWithBinaryFile(file, atlasPath)
                                            : spine::SkeletonAnimation::createWithJsonFile(file, atlasPath);
    if (!node) return;
    cairn::gl::Recorder recorder;
    for (spAnimation* a : node->getSkeleton()->data->animations) {
        node->setAnimation(0, a->name, true);
        node->update(0.25f);
    }
    cairn::Director* director = cairn::Director::getInstance();
    node->draw(director->getRenderer(), cairn::Mat4::IDENTITY, 0);
    director->getRenderer()->clean();
}
