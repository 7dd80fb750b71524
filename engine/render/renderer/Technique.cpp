/*
 * Builds and copies an ordered list of passes under one material. The factories hand out
 * autoreleased objects, so a caller that wants to keep one must retain it, and a clone gets its
 * own copies of the passes.
 */
#include "renderer/Technique.h"

#include <new>

#include "renderer/Material.h"
#include "renderer/Pass.h"

namespace cairn {

Technique* Technique::create(Material* parent) {
    auto* technique = new (std::nothrow) Technique();
    if (technique && technique->init(parent)) {
        technique->autorelease();
        return technique;
    }
    delete technique;
    return nullptr;
}

Technique* Technique::createWithGLProgramState(Material* parent, GLProgramState* state) {
    Technique* technique = create(parent);
    if (!technique) return nullptr;
    Pass* pass = Pass::createWithGLProgramState(technique, state);
    // The technique is already autoreleased here, so returning null without deleting it does not
    // leak it.
    if (!pass) return nullptr;
    technique->addPass(pass);
    return technique;
}

bool Technique::init(Material* parent) {
    setParent(parent);
    return true;
}

Technique::~Technique() { _passes.clear(); }

void Technique::addPass(Pass* pass) { _passes.pushBack(pass); }

Pass* Technique::getPassByIndex(ssize_t index) const {
    if (index < 0 || index >= _passes.size()) return nullptr;
    return _passes.at(index);
}

Technique* Technique::clone() const {
    auto* technique = new (std::nothrow) Technique();
    if (!technique) return nullptr;
    technique->_name = _name;
    RenderState::cloneInto(technique);
    for (Pass* pass : _passes) {
        Pass* copy = pass->clone();
        if (!copy) continue;
        // The copy must point at the clone, not at the technique it was copied from. A pass that
        // fails to clone is skipped, so the clone can hold fewer passes.
        copy->setParent(technique);
        technique->_passes.pushBack(copy);
    }
    technique->autorelease();
    return technique;
}

}  // namespace cairn
