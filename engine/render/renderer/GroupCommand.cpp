/*
 * Lends render queue ids to group commands from a last-in, first-out pool, and asks the Renderer
 * for a new queue when the pool is empty.
 */
#include "renderer/GroupCommand.h"

#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"

namespace cairn {

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID() {
    if (!_groupMapping.empty()) {
        const int groupID = _groupMapping.back();
        _groupMapping.pop_back();
        return groupID;
    }
    return _renderer ? _renderer->createRenderQueue() : 0;
}

void GroupCommandManager::releaseGroupID(int groupID) {
    // Id 0 stays out of the pool, since a later group would otherwise be given the main queue.
    if (_renderer && groupID != 0) _groupMapping.push_back(groupID);
}

GroupCommand::GroupCommand() : GroupCommand(RenderHost::get() ? RenderHost::get()->getRenderer() : nullptr) {}

GroupCommand::GroupCommand(Renderer* renderer) : _manager(renderer->getGroupCommandManager()) {
    _type = RenderCommand::Type::GROUP;
    _manager->retain();
    _renderQueueID = _manager->getGroupID();
}

GroupCommand::~GroupCommand() {
    // The id goes back first, because the release after it may destroy the manager.
    _manager->releaseGroupID(_renderQueueID);
    _manager->release();
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    // While the Renderer lives, an id 7 pushed here is popped again by the next line.
    _manager->releaseGroupID(_renderQueueID);
    _renderQueueID = _manager->getGroupID();
}

}  // namespace cairn
