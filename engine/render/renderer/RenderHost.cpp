#include "renderer/RenderHost.h"

namespace cairn {

RenderHost* RenderHost::s_renderHost = nullptr;
MatrixStack* RenderHost::s_modelViewStack = nullptr;

}  // namespace cairn
