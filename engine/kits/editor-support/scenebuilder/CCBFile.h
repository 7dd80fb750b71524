#pragma once
// The placeholder node of a sub-document record: it holds the embedded
// document's root until the reader puts that root in its place.

#include "scene2d/Node.h"

namespace scenebuilder {

class CCBFile : public cairn::Node {
public:
    CCBFile() { declareDrawnRect<CCBFile>(DrawnRect::NOTHING); }
    static CCBFile* create();
    ~CCBFile() override;

    cairn::Node* getCCBFileNode() const { return _ccbFileNode; }
    void setCCBFileNode(cairn::Node* node);

private:
    cairn::Node* _ccbFileNode = nullptr;
};

}  // namespace scenebuilder
