#pragma once
// One alternative way of drawing a material: its passes in order.

#include <string>

#include "base/Vector.h"
#include "renderer/Pass.h"
#include "renderer/RenderState.h"

namespace cairn {

class GLProgramState;
class Material;

class Technique : public RenderState {
public:
    static Technique* create(Material* parent);
    static Technique* createWithGLProgramState(Material* parent, GLProgramState* state);

    void addPass(Pass* pass);
    // Null beyond the last pass.
    Pass* getPassByIndex(ssize_t index) const;
    ssize_t getPassCount() const { return _passes.size(); }
    const Vector<Pass*>& getPasses() const { return _passes; }

    std::string getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    Technique* clone() const;

protected:
    friend class Material;
    Technique() = default;
    ~Technique() override;
    bool init(Material* parent);

    Vector<Pass*> _passes;
};

}  // namespace cairn
