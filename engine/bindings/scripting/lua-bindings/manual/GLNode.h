#pragma once
// A node whose drawing is a Lua function: at the node's place in the render
// order it calls the draw handler the script registered for it (handler kind
// GL_NODE_DRAW) with the node's transform as 16 numbers and the draw flags.
// The handler draws with the "gl" table and cc.DrawPrimitives.
#include <cstdint>

#include "base/Mat4.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class GLNode : public Node {
public:
    // Null when out of memory. Node's init is not run: there is nothing in it
    // a GL node needs.
    static GLNode* create();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Runs the draw handler, if any. Afterwards the GL state records forget
    // what they hold: the handler's GL calls went around them, and the next
    // command must bind its program, textures, blending and attributes anew.
    void onDraw(const Mat4& transform, uint32_t flags);

protected:
    GLNode() = default;
    ~GLNode() override = default;

private:
    CustomCommand _customCommand;
};

}  // namespace cairn
