#include "actions/ActionManager.h"

namespace cairn {

// Steps every running action of every target; with no actions yet there is
// nothing to step.
void ActionManager::update(float) {}

}  // namespace cairn
