/*
 * Carries a callback as a render command: the constructor sets the type, init the order.
 */
#include "renderer/CustomCommand.h"

namespace cairn {

CustomCommand::CustomCommand() { _type = RenderCommand::Type::CUSTOM; }

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalZOrder) { _globalOrder = globalZOrder; }

void CustomCommand::execute() {
    if (func) func();
}

}  // namespace cairn
