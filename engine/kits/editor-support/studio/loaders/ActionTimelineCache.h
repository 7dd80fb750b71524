#pragma once
// Loads the animation part of studio files (.csb buffers, and the JSON form,
// which gives duration and speed only) and keeps one master action per file
// name; callers get clones, so each running copy has its own playback state
// while the file is read once. A buffer is verified whole, and the fields
// it must have are checked, before anything is read: a damaged file gives
// null and a log line, and nothing is cached for it. A JSON text that does
// not parse, or a JSON file that is missing, gives an empty action
// (duration 0, speed 1, no timelines), cached like any other, without a
// message. Main thread only.
#include <string>

#include "base/Data.h"
#include "base/Map.h"
#include "editor-support/studio/timeline/ActionTimeline.h"

namespace cairn {
struct CSBNodeActionTable;
struct CSBTimelineTable;
struct CSBRootTable;
}  // namespace cairn

namespace studio {
namespace timeline {

class ActionTimelineCache {
public:
    static ActionTimelineCache* getInstance();
    static void destroyInstance();

    void purge();
    void init() {}
    void removeAction(const std::string& fileName);

    // By suffix: "csb" the binary form, "json" or "ExportJson" the JSON form;
    // anything else null.
    ActionTimeline* createAction(const std::string& fileName);

    ActionTimeline* createActionWithFlatBuffersFile(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithFlatBuffersFile(const std::string& fileName);
    ActionTimeline* createActionFromBuffer(const cairn::Data& data, const std::string& fileName);
    ActionTimeline* loadActionFromBuffer(const cairn::Data& data, const std::string& fileName);
    // A new autoreleased action, outside the cache; null for a damaged buffer.
    ActionTimeline* buildActionFromBuffer(const cairn::Data& data);

    ActionTimeline* createActionFromJson(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
    ActionTimeline* createActionFromContent(const std::string& fileName, const std::string& content);
    ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);

    // Converts the editor's XML file and builds its action; nothing cached.
    ActionTimeline* createActionWithFlatBuffersForSimulator(const std::string& fileName);

protected:
    ActionTimelineCache() = default;
    ~ActionTimelineCache() = default;

    ActionTimeline* buildAction(const unsigned char* bytes, size_t size, const std::string& source);
    Timeline* loadTimelineFromBuffer(const cairn::CSBTimelineTable* table, std::string& why);

    cairn::Map<std::string, ActionTimeline*> _animationActions;
};

}  // namespace timeline
}  // namespace studio
