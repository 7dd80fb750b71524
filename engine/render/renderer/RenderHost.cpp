/*
 * Defines RenderHost's static pointers, both null until install and publishMatrixStacks set them.
 */
#include "renderer/RenderHost.h"

namespace cairn {

RenderHost* RenderHost::s_renderHost = nullptr;
std::atomic<MatrixStacks*> RenderHost::s_matrixStacks{nullptr};

}  // namespace cairn
