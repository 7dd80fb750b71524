/*
 * Recycles render queue IDs, so that a command takes one when built and its destructor hands it
 * back for the next.
 */
#include "renderer/GroupCommand.h"

#include "core/Director.h"
#include "renderer/Renderer.h"

namespace cairn {

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID() {
    // Freed IDs are reused last in, first out; a new queue is created just when none is free.
    if (!_groupMapping.empty()) {
        const int groupID = _groupMapping.back();
        _groupMapping.pop_back();
        return groupID;
    }
    return _renderer->createRenderQueue();
}

void GroupCommandManager::releaseGroupID(int groupID) { _groupMapping.push_back(groupID); }

GroupCommand::GroupCommand() : GroupCommand(Director::getInstance()->getRenderer()) {}

GroupCommand::GroupCommand(Renderer* renderer) : _renderer(renderer) {
    _type = RenderCommand::Type::GROUP;
    _renderQueueID = _renderer->getGroupCommandManager()->getGroupID();
}

GroupCommand::~GroupCommand() { _renderer->getGroupCommandManager()->releaseGroupID(_renderQueueID); }

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    GroupCommandManager* manager = _renderer->getGroupCommandManager();
    // Released before asking again, so the same ID is popped straight back: 5 stays 5.
    manager->releaseGroupID(_renderQueueID);
    _renderQueueID = manager->getGroupID();
}

}  // namespace cairn
