/*
 * Defines the installed host pointer, null until SceneHost::install() sets it.
 */
#include "scene2d/SceneHost.h"

namespace cairn {

SceneHost* SceneHost::s_sceneHost = nullptr;

}  // namespace cairn
