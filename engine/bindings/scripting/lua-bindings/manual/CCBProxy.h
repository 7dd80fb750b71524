#pragma once
// The object through which scripts read builder documents: it makes readers
// on the shared loader library, owns the outlets and callbacks of documents
// read with it, names the Lua type of a loaded node and wires Lua handlers to
// menu items and controls.
#include "scene2d/Layer.h"

namespace scenebuilder {
class CCBReader;
}

namespace cairn {

class CCBProxy : public Layer {
public:
    CCBProxy() { declareDrawnRect<CCBProxy>(DrawnRect::NOTHING); }
    static CCBProxy* create();
    ~CCBProxy() override = default;

    // A new autoreleased reader with no assigner, resolver or listener.
    scenebuilder::CCBReader* createCCBReader();
    // The root node of the document, owned by this proxy when `setOwner`;
    // null for a missing or empty name or a missing reader.
    Node* readCCBFromFile(const char* fileName, scenebuilder::CCBReader* reader, bool setOwner = false);
    // The Lua type of the most specific class of `node` a script can reach;
    // null for no node, "No Support" for a class outside that list.
    const char* getNodeTypeName(Node* node);
    // A menu item gets `handler` for its taps, a control gets it once for
    // every event bit (0 to 8) of `controlEvents`; other nodes are left alone.
    void setCallback(Node* node, int handler, int controlEvents = 1);
};

}  // namespace cairn
