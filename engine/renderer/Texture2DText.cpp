// Textures rendered from text by the platform's system-font renderer.
#include "renderer/Texture2D.h"

namespace cairn {
}  // namespace cairn
