#include "renderer/RenderHost.h"

namespace cairn {

RenderHost* RenderHost::s_renderHost = nullptr;

}  // namespace cairn
