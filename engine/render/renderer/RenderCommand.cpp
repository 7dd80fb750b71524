#include "renderer/RenderCommand.h"

#include "renderer/RenderHost.h"

namespace cairn {

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        set3D(true);
        // The distance in front of the visiting camera of the transform's
        // translation; without a visiting camera the depth keeps its
        // previous value.
        RenderHost* host = RenderHost::get();
        Mat4 view;
        if (host && host->getVisitingCameraView(&view)) {
            const float* v = view.m;
            const float* t = modelViewTransform.m;
            _depth = -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
        }
    } else {
        set3D(false);
        _depth = 0.0f;
    }
}

}  // namespace cairn
