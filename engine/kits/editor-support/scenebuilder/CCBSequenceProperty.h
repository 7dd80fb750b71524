#pragma once
// The keyframes of one property of one node in one sequence, or of a
// sequence's callback or sound channel.

#include <string>

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/scenebuilder/CCBKeyframe.h"

namespace scenebuilder {

class CCBSequenceProperty : public cairn::Ref {
public:
    CCBSequenceProperty() { init(); }
    bool init() { return true; }

    const char* getName() const { return _name.c_str(); }
    void setName(const char* name) { _name = name ? name : ""; }
    int getType() const { return _type; }
    void setType(int type) { _type = type; }
    // The list itself, in time order: the reader appends to it.
    cairn::Vector<CCBKeyframe*>& getKeyframes() { return _keyframes; }

private:
    std::string _name;
    int _type = 0;
    cairn::Vector<CCBKeyframe*> _keyframes;
};

}  // namespace scenebuilder
