#pragma once
// A command that runs a function when the Renderer reaches it: the way nodes
// that issue their own GL calls take part in the ordered drawing.

#include <functional>

#include "renderer/RenderCommand.h"

namespace cairn {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    using RenderCommand::init;
    // Stores the global order only; the 3D flag and depth stay as they were.
    void init(float globalZOrder);

    // Calls func; an empty func does nothing.
    void execute();

    std::function<void()> func;
};

}  // namespace cairn
