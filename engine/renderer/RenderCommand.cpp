#include "renderer/RenderCommand.h"

namespace cairn {

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        // Without a visiting camera the depth keeps its previous value.
        (void)modelViewTransform;
        set3D(true);
    } else {
        set3D(false);
        _depth = 0.0f;
    }
}

}  // namespace cairn
