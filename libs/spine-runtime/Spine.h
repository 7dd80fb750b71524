#pragma once
// Our skeleton runtime: texture atlases in the editor's text form, skeleton
// data read from the editor's 3.7 JSON or binary export, skeleton instances
// with their constraints, world transforms and world vertices, triangle
// clipping, and the animation state that mixes and queues animations per
// track.
//
// The interface is plain structs and free functions so the engine's nodes
// and the script bindings can hold raw pointers. Every reader answers null on
// bad input with a log line; nothing here throws. Main thread only.
//
// The engine supplies the three host hooks declared at the end.
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- arrays

// The growable array of 16-bit indices the batches hand out.
struct spUnsignedShortArray {
    int size = 0;
    int capacity = 0;
    uint16_t* items = nullptr;
};
spUnsignedShortArray* spUnsignedShortArray_create(int initialCapacity);
void spUnsignedShortArray_dispose(spUnsignedShortArray* self);
// Grows the storage to at least newCapacity; items may move.
void spUnsignedShortArray_ensureCapacity(spUnsignedShortArray* self, int newCapacity);

// ---------------------------------------------------------------- atlas

enum spAtlasFormat {
    SP_ATLAS_UNKNOWN_FORMAT,
    SP_ATLAS_ALPHA,
    SP_ATLAS_INTENSITY,
    SP_ATLAS_LUMINANCE_ALPHA,
    SP_ATLAS_RGB565,
    SP_ATLAS_RGBA4444,
    SP_ATLAS_RGB888,
    SP_ATLAS_RGBA8888
};

// Values 1 to 7 in the order the atlas names them.
enum spAtlasFilter {
    SP_ATLAS_UNKNOWN_FILTER,
    SP_ATLAS_NEAREST,
    SP_ATLAS_LINEAR,
    SP_ATLAS_MIPMAP,
    SP_ATLAS_MIPMAP_NEAREST_NEAREST,
    SP_ATLAS_MIPMAP_LINEAR_NEAREST,
    SP_ATLAS_MIPMAP_NEAREST_LINEAR,
    SP_ATLAS_MIPMAP_LINEAR_LINEAR
};

enum spAtlasWrap { SP_ATLAS_MIRROREDREPEAT, SP_ATLAS_CLAMPTOEDGE, SP_ATLAS_REPEAT };

struct spAtlas;

struct spAtlasPage {
    spAtlas* atlas = nullptr;
    std::string name;
    spAtlasFormat format = SP_ATLAS_RGBA8888;
    spAtlasFilter minFilter = SP_ATLAS_NEAREST;
    spAtlasFilter magFilter = SP_ATLAS_NEAREST;
    spAtlasWrap uWrap = SP_ATLAS_CLAMPTOEDGE;
    spAtlasWrap vWrap = SP_ATLAS_CLAMPTOEDGE;
    void* rendererObject = nullptr;
    int width = 0;
    int height = 0;
};

struct spAtlasRegion {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    int offsetX = 0, offsetY = 0;
    int originalWidth = 0, originalHeight = 0;
    int index = -1;
    bool rotate = false;
    bool flip = false;
    spAtlasPage* page = nullptr;
};

struct spAtlas {
    std::vector<spAtlasPage*> pages;
    std::vector<spAtlasRegion*> regions;
    void* rendererObject = nullptr;
};

// Parses atlas text; page images are named relative to dir ("" for none).
// Each page's texture is created through the host hook as it is read.
spAtlas* spAtlas_create(const char* data, int length, const char* dir, void* rendererObject);
// Reads the file through the host hook; null when it is missing or bad.
spAtlas* spAtlas_createFromFile(const char* path, void* rendererObject);
void spAtlas_dispose(spAtlas* self);
spAtlasRegion* spAtlas_findRegion(const spAtlas* self, const char* name);

// ---------------------------------------------------------------- data

struct spColor {
    float r = 1, g = 1, b = 1, a = 1;
};

enum spTransformMode {
    SP_TRANSFORMMODE_NORMAL,
    SP_TRANSFORMMODE_ONLYTRANSLATION,
    SP_TRANSFORMMODE_NOROTATIONORREFLECTION,
    SP_TRANSFORMMODE_NOSCALE,
    SP_TRANSFORMMODE_NOSCALEORREFLECTION
};

struct spBoneData {
    int index = 0;
    std::string name;
    spBoneData* parent = nullptr;
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    spTransformMode transformMode = SP_TRANSFORMMODE_NORMAL;
};

enum spBlendMode { SP_BLEND_MODE_NORMAL, SP_BLEND_MODE_ADDITIVE, SP_BLEND_MODE_MULTIPLY, SP_BLEND_MODE_SCREEN };

struct spSlotData {
    int index = 0;
    std::string name;
    spBoneData* boneData = nullptr;
    std::string attachmentName;  // empty: none at setup
    spColor color;
    bool hasDarkColor = false;
    spColor darkColor{0, 0, 0, 1};
    spBlendMode blendMode = SP_BLEND_MODE_NORMAL;
};

enum spAttachmentType {
    SP_ATTACHMENT_REGION,
    SP_ATTACHMENT_BOUNDING_BOX,
    SP_ATTACHMENT_MESH,
    SP_ATTACHMENT_LINKED_MESH,
    SP_ATTACHMENT_PATH,
    SP_ATTACHMENT_POINT,
    SP_ATTACHMENT_CLIPPING
};

struct spAttachmentLoader;
struct spSlot;
struct spSlotData;

struct spAttachment {
    std::string name;
    spAttachmentType type = SP_ATTACHMENT_REGION;
    spAttachmentLoader* attachmentLoader = nullptr;  // set by a loader's configure
    virtual ~spAttachment() = default;
};

// Attachments whose vertices follow bones: unweighted vertices are x, y
// pairs in the slot bone's space; weighted ones list per vertex a bone count
// then (bone, x, y, weight) for each bone, with `bones` holding the counts and
// bone indices and `vertices` the x, y, weight triples.
struct spVertexAttachment : spAttachment {
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;  // floats, two per vertex
};

struct spRegionAttachment : spAttachment {
    std::string path;
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
    spColor color;
    void* rendererObject = nullptr;  // the atlas region, then whatever the loader puts there
    int regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    int regionOriginalWidth = 0, regionOriginalHeight = 0;
    float offset[8] = {};  // bottom-left, top-left, top-right, bottom-right in the bone's space
    float uvs[8] = {};
};
void spRegionAttachment_setUVs(spRegionAttachment* self, float u, float v, float u2, float v2, bool rotate);
void spRegionAttachment_updateOffset(spRegionAttachment* self);
// Four world positions, `stride` floats apart from offset on.
void spRegionAttachment_computeWorldVertices(spRegionAttachment* self, const struct spBone* bone, float* worldVertices,
                                             int offset, int stride);

struct spMeshAttachment : spVertexAttachment {
    std::string path;
    spColor color;
    void* rendererObject = nullptr;
    int regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    int regionOriginalWidth = 0, regionOriginalHeight = 0;
    float regionU = 0, regionV = 0, regionU2 = 0, regionV2 = 0;
    bool regionRotate = false;
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    std::vector<uint16_t> edges;
    float width = 0, height = 0;
    spMeshAttachment* parentMesh = nullptr;  // linked meshes share the parent's vertices
    bool inheritDeform = false;
};
void spMeshAttachment_updateUVs(spMeshAttachment* self);

struct spBoundingBoxAttachment : spVertexAttachment {};
struct spPathAttachment : spVertexAttachment {
    std::vector<float> lengths;
    bool closed = false;
    bool constantSpeed = true;
};
struct spPointAttachment : spAttachment {
    float x = 0, y = 0, rotation = 0;
};
struct spClippingAttachment : spVertexAttachment {
    spSlotData* endSlot = nullptr;
};

// Writes count / stride world positions of the attachment's vertices, the
// first at worldVertices[offset], each `stride` floats after the previous;
// start counts local floats (two per vertex) to skip.
void spVertexAttachment_computeWorldVertices(spVertexAttachment* self, spSlot* slot, int start, int count,
                                             float* worldVertices, int offset, int stride);

// The loader builds attachments as the reader meets them. `configure` runs
// once the attachment's own values are read; `disposeAttachment` before it
// is freed.
struct spAttachmentLoader {
    std::string error1, error2;
    struct Vtable {
        void (*dispose)(spAttachmentLoader* self);
        spAttachment* (*createAttachment)(spAttachmentLoader* self, const std::string& skin, spAttachmentType type,
                                          const std::string& name, const std::string& path);
        void (*configureAttachment)(spAttachmentLoader* self, spAttachment* attachment);
        void (*disposeAttachment)(spAttachmentLoader* self, spAttachment* attachment);
    };
    const Vtable* vtable = nullptr;
};
void spAttachmentLoader_dispose(spAttachmentLoader* self);
void spAttachmentLoader_configureAttachment(spAttachmentLoader* self, spAttachment* attachment);
void spAttachmentLoader_disposeAttachment(spAttachmentLoader* self, spAttachment* attachment);
// Frees an attachment through the loader that made it.
void spAttachment_dispose(spAttachment* self);

// Finds regions in an atlas; a region or mesh whose region is missing fails
// the read.
struct spAtlasAttachmentLoader : spAttachmentLoader {
    spAtlas* atlas = nullptr;
};
spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas);

struct spSkin {
    std::string name;
    // slot index and name to attachment, in reading order
    struct Entry {
        int slotIndex;
        std::string name;
        spAttachment* attachment;
    };
    std::vector<Entry> entries;
};
spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const std::string& name);

struct spEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;  // empty: no sound
    float volume = 1, balance = 0;
};

struct spEvent {
    spEventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

// Constraints share one `order` numbering across the three kinds.
struct spIkConstraintData {
    std::string name;
    int order = 0;
    std::vector<spBoneData*> bones;  // one, or parent and child
    spBoneData* target = nullptr;
    int bendDirection = 1;
    bool compress = false, stretch = false, uniform = false;
    float mix = 1;
};

struct spTransformConstraintData {
    std::string name;
    int order = 0;
    std::vector<spBoneData*> bones;
    spBoneData* target = nullptr;
    bool local = false, relative = false;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
};

enum spPositionMode { SP_POSITION_MODE_FIXED, SP_POSITION_MODE_PERCENT };
enum spSpacingMode { SP_SPACING_MODE_LENGTH, SP_SPACING_MODE_FIXED, SP_SPACING_MODE_PERCENT };
enum spRotateMode { SP_ROTATE_MODE_TANGENT, SP_ROTATE_MODE_CHAIN, SP_ROTATE_MODE_CHAIN_SCALE };

struct spPathConstraintData {
    std::string name;
    int order = 0;
    std::vector<spBoneData*> bones;
    spSlotData* target = nullptr;  // its attachment is the path
    spPositionMode positionMode = SP_POSITION_MODE_PERCENT;
    spSpacingMode spacingMode = SP_SPACING_MODE_LENGTH;
    spRotateMode rotateMode = SP_ROTATE_MODE_TANGENT;
    float offsetRotation = 0, position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
};

struct spSkeleton;
struct spTimeline;

struct spAnimation {
    std::string name;
    float duration = 0;
    std::vector<spTimeline*> timelines;
};
void spAnimation_dispose(spAnimation* self);
// Poses the skeleton at `time` with weight alpha (1 replaces the pose);
// events keyed in (lastTime, time] are appended to events when it is not
// null. Looping wraps both times by the duration.
void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<spEvent*>* events, float alpha);
void spAnimation_applyBlend(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                            std::vector<spEvent*>* events, float alpha, int blend, int direction);

struct spSkeletonData {
    std::string version, hash;
    float width = 0, height = 0;
    std::vector<spBoneData*> bones;
    std::vector<spSlotData*> slots;
    std::vector<spSkin*> skins;
    spSkin* defaultSkin = nullptr;
    std::vector<spEventData*> events;
    std::vector<spAnimation*> animations;
    std::vector<spIkConstraintData*> ikConstraints;
    std::vector<spTransformConstraintData*> transformConstraints;
    std::vector<spPathConstraintData*> pathConstraints;
};
void spSkeletonData_dispose(spSkeletonData* self);
spBoneData* spSkeletonData_findBone(const spSkeletonData* self, const char* name);
spSlotData* spSkeletonData_findSlot(const spSkeletonData* self, const char* name);
spSkin* spSkeletonData_findSkin(const spSkeletonData* self, const char* name);
spEventData* spSkeletonData_findEvent(const spSkeletonData* self, const char* name);
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* self, const char* name);
spIkConstraintData* spSkeletonData_findIkConstraint(const spSkeletonData* self, const char* name);
spTransformConstraintData* spSkeletonData_findTransformConstraint(const spSkeletonData* self, const char* name);
spPathConstraintData* spSkeletonData_findPathConstraint(const spSkeletonData* self, const char* name);

struct spSkeletonJson {
    float scale = 1;
    spAttachmentLoader* attachmentLoader = nullptr;
    std::string error;
};
spSkeletonJson* spSkeletonJson_create(spAttachmentLoader* loader);
void spSkeletonJson_dispose(spSkeletonJson* self);
// The editor's 3.7 JSON export. Null on failure with `error` set ("section:
// name: what") and a log line; a feature the reader does not know (an
// unknown mode, kind, timeline or name) fails the whole read. Arrays and
// objects nested past the engine's JSON limit (base/JsonParse.h) are
// refused with their own log line.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* self, const char* json, int length);
spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* self, const char* path);

// The editor's binary export (`.skel`, format 3.7): read strictly in order,
// with no magic number, into the same model as its JSON. A file that ends
// early or has bytes after its last animation, a count larger than the
// bytes left could hold, an index past what it declares, a number that is
// not finite, or an enumeration value the format lacks fails the whole read.
struct spSkeletonBinary {
    float scale = 1;
    spAttachmentLoader* attachmentLoader = nullptr;
    std::string error;
};
spSkeletonBinary* spSkeletonBinary_create(spAttachmentLoader* loader);
void spSkeletonBinary_dispose(spSkeletonBinary* self);
// Null on failure with `error` set and a log line.
spSkeletonData* spSkeletonBinary_readSkeletonData(spSkeletonBinary* self, const unsigned char* binary, int length);
spSkeletonData* spSkeletonBinary_readSkeletonDataFile(spSkeletonBinary* self, const char* path);

// ---------------------------------------------------------------- skeleton

struct spBone {
    spBoneData* data = nullptr;
    spSkeleton* skeleton = nullptr;
    spBone* parent = nullptr;
    std::vector<spBone*> children;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // the local transform the world transform was last computed from
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    bool appliedValid = false;
    bool sorted = false;  // while the update order is built
    // world matrix: [a b worldX; c d worldY]
    float a = 1, b = 0, worldX = 0, c = 0, d = 1, worldY = 0;
};
void spBone_setToSetupPose(spBone* self);
// From the pose values, which become the applied values.
void spBone_updateWorldTransform(spBone* self);
void spBone_updateWorldTransformWith(spBone* self, float x, float y, float rotation, float scaleX, float scaleY,
                                     float shearX, float shearY);
// Recomputes the applied values from the world transform a constraint left.
void spBone_updateAppliedTransform(spBone* self);

struct spIkConstraint {
    spIkConstraintData* data = nullptr;
    std::vector<spBone*> bones;
    spBone* target = nullptr;
    int bendDirection = 1;
    bool compress = false, stretch = false;
    float mix = 1;
};

struct spTransformConstraint {
    spTransformConstraintData* data = nullptr;
    std::vector<spBone*> bones;
    spBone* target = nullptr;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
};

struct spPathConstraint {
    spPathConstraintData* data = nullptr;
    std::vector<spBone*> bones;
    spSlot* target = nullptr;
    float position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
    std::vector<float> spaces, positions, world, curves, lengths, segments;
};

struct spSlot {
    spSlotData* data = nullptr;
    spBone* bone = nullptr;
    spColor color;
    spColor* darkColor = nullptr;  // null unless the slot data has one
    spAttachment* attachment = nullptr;
    std::vector<float> attachmentVertices;  // deform keys' vertices; empty: the setup shape
};
void spSlot_setToSetupPose(spSlot* self);
void spSlot_setAttachment(spSlot* self, spAttachment* attachment);

struct spSkeleton {
    spSkeletonData* data = nullptr;
    std::vector<spBone*> bones;
    std::vector<spSlot*> slots;
    std::vector<spSlot*> drawOrder;
    spSkin* skin = nullptr;
    spColor color;
    float time = 0;
    bool flipX = false, flipY = false;  // negate scaleX, scaleY
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    spBone* root = nullptr;
    std::vector<spIkConstraint*> ikConstraints;
    std::vector<spTransformConstraint*> transformConstraints;
    std::vector<spPathConstraint*> pathConstraints;
    // What the world pass runs, in order: bones and constraints
    struct Update {
        int kind;  // 0 bone, 1 IK, 2 transform, 3 path
        void* item;
    };
    std::vector<Update> updateCache;
    std::vector<spBone*> updateCacheReset;
};
spSkeleton* spSkeleton_create(spSkeletonData* data);
void spSkeleton_dispose(spSkeleton* self);
// Rebuilds the order bones and constraints are updated in; setSkin calls it.
void spSkeleton_updateCache(spSkeleton* self);
void spSkeleton_updateWorldTransform(spSkeleton* self);
void spSkeleton_setToSetupPose(spSkeleton* self);
void spSkeleton_setBonesToSetupPose(spSkeleton* self);
void spSkeleton_setSlotsToSetupPose(spSkeleton* self);
spBone* spSkeleton_findBone(const spSkeleton* self, const char* name);
spSlot* spSkeleton_findSlot(const spSkeleton* self, const char* name);
spIkConstraint* spSkeleton_findIkConstraint(const spSkeleton* self, const char* name);
spTransformConstraint* spSkeleton_findTransformConstraint(const spSkeleton* self, const char* name);
spPathConstraint* spSkeleton_findPathConstraint(const spSkeleton* self, const char* name);
// Null removes the skin; slots without an attachment take the new skin's.
// False when the data has no skin of that name.
bool spSkeleton_setSkinByName(spSkeleton* self, const char* skinName);
void spSkeleton_setSkin(spSkeleton* self, spSkin* skin);
// The skin's attachment, then the default skin's; null when neither has it.
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int slotIndex, const char* name);
void spSkeleton_update(spSkeleton* self, float delta);

// ---------------------------------------------------------------- clipping

struct spSkeletonClipping {
    spClippingAttachment* clipAttachment = nullptr;
    std::vector<float> clippingPolygon;  // world positions of the clip
    std::vector<float> clippedVertices;  // x, y pairs
    std::vector<float> clippedUVs;
    std::vector<uint16_t> clippedTriangles;
};
spSkeletonClipping* spSkeletonClipping_create();
void spSkeletonClipping_dispose(spSkeletonClipping* self);
int spSkeletonClipping_clipStart(spSkeletonClipping* self, spSlot* slot, spClippingAttachment* clip);
// Ends the running clip when slot is its end slot.
void spSkeletonClipping_clipEnd(spSkeletonClipping* self, spSlot* slot);
void spSkeletonClipping_clipEnd2(spSkeletonClipping* self);
bool spSkeletonClipping_isClipping(const spSkeletonClipping* self);
// Clips triangles (indices into `vertices`, x, y at the start of every
// stride) against the clip polygon; the results land in clippedVertices,
// clippedUVs and clippedTriangles. uvs point at the first vertex's u.
void spSkeletonClipping_clipTriangles(spSkeletonClipping* self, const float* vertices, int verticesLength,
                                      const uint16_t* triangles, int trianglesLength, const float* uvs, int stride);

// ---------------------------------------------------------------- animation state

enum spEventType {
    SP_ANIMATION_START,
    SP_ANIMATION_INTERRUPT,
    SP_ANIMATION_END,
    SP_ANIMATION_COMPLETE,
    SP_ANIMATION_DISPOSE,
    SP_ANIMATION_EVENT
};

struct spAnimationStateData {
    spSkeletonData* skeletonData = nullptr;
    float defaultMix = 0;
    std::vector<std::pair<std::pair<const spAnimation*, const spAnimation*>, float>> mixes;
};
spAnimationStateData* spAnimationStateData_create(spSkeletonData* skeletonData);
void spAnimationStateData_dispose(spAnimationStateData* self);
// False when either name is missing.
bool spAnimationStateData_setMixByName(spAnimationStateData* self, const char* fromName, const char* toName,
                                       float duration);
void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to,
                                 float duration);
float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from, const spAnimation* to);

enum spMixBlend { SP_MIX_BLEND_SETUP, SP_MIX_BLEND_FIRST, SP_MIX_BLEND_REPLACE, SP_MIX_BLEND_ADD };
enum spMixDirection { SP_MIX_DIRECTION_IN, SP_MIX_DIRECTION_OUT };

struct spTrackEntry {
    spAnimation* animation = nullptr;
    spTrackEntry* next = nullptr;
    spTrackEntry* mixingFrom = nullptr;
    spTrackEntry* mixingTo = nullptr;
    int trackIndex = 0;
    bool loop = false;
    bool holdPrevious = false;
    float delay = 0;
    float trackTime = 0;   // seconds played, before looping
    float trackLast = -1;  // trackTime of the previous apply
    float nextTrackLast = -1;
    float trackEnd = 3.4e38f;
    float timeScale = 1;
    float alpha = 1;
    float mixTime = 0, mixDuration = 0, interruptAlpha = 1, totalAlpha = 0;
    float animationStart = 0;
    float animationEnd = 0;  // the animation's duration
    float animationLast = -1, nextAnimationLast = -1;
    float eventThreshold = 0, attachmentThreshold = 0, drawOrderThreshold = 0;
    spMixBlend mixBlend = SP_MIX_BLEND_REPLACE;
    // per timeline: how it mixes, the entry a held one fades with, and the
    // rotation mixer's memory (two per timeline)
    std::vector<int> timelineMode;
    std::vector<spTrackEntry*> timelineHoldMix;
    std::vector<float> timelinesRotation;
    void* rendererObject = nullptr;
};

struct spAnimationState;
using spAnimationStateListener = void (*)(spAnimationState* state, spEventType type, spTrackEntry* entry,
                                          spEvent* event);

struct spAnimationState {
    spAnimationStateData* data = nullptr;
    std::vector<spTrackEntry*> tracks;
    float timeScale = 1;
    spAnimationStateListener listener = nullptr;
    void* rendererObject = nullptr;
    // events waiting for dispatch, and entries to free after it
    struct Queued {
        spEventType type;
        spTrackEntry* entry;
        spEvent* event;
    };
    std::vector<Queued> queue;
    std::vector<spEvent*> firedEvents;
    bool draining = false;
    bool animationsChanged = false;
};
spAnimationState* spAnimationState_create(spAnimationStateData* data);
void spAnimationState_dispose(spAnimationState* self);
void spAnimationState_update(spAnimationState* self, float delta);
void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton);
void spAnimationState_clearTracks(spAnimationState* self);
void spAnimationState_clearTrack(spAnimationState* self, int trackIndex);
// Replaces what plays on the track, mixing from it when the data asks;
// queued entries are dropped.
spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, spAnimation* animation, bool loop);
spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* self, int trackIndex, const char* name, bool loop);
// Queues after the track's last entry. delay counts from that entry's start;
// zero or less is added to its duration less the mix into the new one.
spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, spAnimation* animation, bool loop,
                                            float delay);
spTrackEntry* spAnimationState_addAnimationByName(spAnimationState* self, int trackIndex, const char* name, bool loop,
                                                  float delay);
// The empty animation fades a track back to the setup pose over mixDuration.
spTrackEntry* spAnimationState_setEmptyAnimation(spAnimationState* self, int trackIndex, float mixDuration);
spTrackEntry* spAnimationState_addEmptyAnimation(spAnimationState* self, int trackIndex, float mixDuration,
                                                 float delay);
void spAnimationState_setEmptyAnimations(spAnimationState* self, float mixDuration);
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex);
// Seconds into the animation, after looping.
float spTrackEntry_getAnimationTime(const spTrackEntry* self);

// ---------------------------------------------------------------- host hooks

// Supplied by the engine: a page's texture (rendererObject, width, height),
// its release, and file reading (a malloc'd buffer the runtime frees; null
// for a missing or empty file, length untouched then).
void _spAtlasPage_createTexture(spAtlasPage* self, const char* path);
void _spAtlasPage_disposeTexture(spAtlasPage* self);
char* _spUtil_readFile(const char* path, int* length);
