#pragma once
// The skeleton node that scripts get from sp.SkeletonAnimation's factories,
// the skeleton-data cache those factories share, and the way animation
// events reach Lua handlers.
#include <map>
#include <memory>
#include <string>

#include "editor-support/spine/SkeletonAnimation.h"

struct lua_State;

namespace cairn {

// Skeleton data read once and shared by every node made from its file. The
// record frees atlas, data and loader when the cache and every node over it
// have let go.
struct SkeletonDataCacheEntry {
    spAtlas* atlas = nullptr;
    spSkeletonData* skeletonData = nullptr;
    spAttachmentLoader* attachmentLoader = nullptr;
    SkeletonDataCacheEntry() = default;
    SkeletonDataCacheEntry(const SkeletonDataCacheEntry&) = delete;
    SkeletonDataCacheEntry& operator=(const SkeletonDataCacheEntry&) = delete;
    ~SkeletonDataCacheEntry();
};

class LuaSkeletonAnimation : public spine::SkeletonAnimation {
public:
    // The skeleton file read as JSON at `scale`; nothing is cached.
    static LuaSkeletonAnimation* createWithFile(const char* skeletonDataFile, const char* atlasFile, float scale);
    // Over the cached binary skeleton data of that path; null when the atlas
    // or the skeleton cannot be read.
    static LuaSkeletonAnimation* createWithData(const char* skeletonDataFile, const char* atlasFile);
    // The cache entry of the path as passed (the atlas path is no part of the
    // key), read on the first call at scale 1; null, and nothing cached, when
    // a file fails (reported through the assertion hook).
    static std::shared_ptr<SkeletonDataCacheEntry> loadSkeletonData(const char* skeletonDataFile,
                                                                    const char* atlasFile);
    static std::shared_ptr<SkeletonDataCacheEntry> findSkeletonData(const char* skeletonDataFile);
    // Forgets every entry; nodes made from one keep their data.
    static void removeAllCache();

    ~LuaSkeletonAnimation() override;

private:
    using Cache = std::map<std::string, std::shared_ptr<SkeletonDataCacheEntry>>;
    static Cache& cache();
};

// Calls the Lua handler with the event's table; the handler's result, 0
// when nothing was called.
int dispatchSpineEvent(spine::SkeletonAnimation* node, int handler, int eventType, spTrackEntry* entry, spEvent* event);

}  // namespace cairn

int extendSkeletonAnimation(lua_State* L);
