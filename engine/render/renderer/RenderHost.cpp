#include "renderer/RenderHost.h"

namespace cairn {

RenderHost* RenderHost::s_renderHost = nullptr;
std::atomic<MatrixStack*> RenderHost::s_modelViewStack{nullptr};

}  // namespace cairn
