#pragma once
// The unit of drawing work a node hands to the Renderer during a visit. Nodes
// own their commands (usually as members) and initialise them again every
// frame; the Renderer keeps plain pointers to them only until the end of the
// render that follows. Commands are not reference counted.

#include <cstdint>

#include "base/Mat4.h"

namespace cairn {

class RenderCommand {
public:
    enum class Type {
        UNKNOWN = 0,
        CUSTOM = 2,
        BATCH = 3,
        GROUP = 4,
        MESH = 5,
        PRIMITIVE = 6,
        TRIANGLES = 7,
    };

    // Visit flag that marks a 3D draw.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = (1 << 3);

    RenderCommand() = default;
    virtual ~RenderCommand();

    // Stores the global order; with the render-as-3D flag also marks the
    // command 3D and takes its depth from the visiting camera.
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);

    float getGlobalOrder() const { return _globalOrder; }
    Type getType() const { return _type; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    Type _type = Type::UNKNOWN;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

}  // namespace cairn
