#pragma once
// Clips its children by the shape another node (the stencil) draws into the
// stencil buffer, or, inverted, by what it leaves out. Below an alpha
// threshold of 1 the stencil's transparent pixels do not count.

#include "base/RefPtr.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class GLProgram;
class StencilStateManager;

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    bool init() override;
    virtual bool init(Node* stencil);

    // Without a stencil the children draw unclipped.
    Node* getStencil() const { return _stencil; }
    // This node itself, one of its ancestors, a node that holds it or one
    // past the depth limit is refused (a log line, the stencil unchanged;
    // init answers false).
    void setStencil(Node* stencil);
    Node* linkedNode() const override { return _stencil; }
    virtual bool hasContent() const { return !_children.empty(); }

    GLfloat getAlphaThreshold() const;
    void setAlphaThreshold(GLfloat alphaThreshold);
    bool isInverted() const;
    void setInverted(bool inverted);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    // A visit reached from inside this node's own visit with a stencil (a
    // script run by a node the visit adds, or an event it dispatches) is
    // refused with a log line and draws nothing: the clip's one group and
    // stencil steps are in use by the visit under way, which still draws
    // the whole clip once. Without a stencil it is a plain node's visit,
    // drawn again.
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    ClippingNode();
    ~ClippingNode() override;

    static void setProgramOnTree(Node* node, GLProgram* program);
    bool refusesStencil(const Node* stencil) const;

    Node* _stencil = nullptr;
    // Inside this node's own walk of its stencil: a stencil that holds this
    // node (directly, or through another clipping node's stencil) reaches
    // it again, and that walk stops there instead of recursing for ever.
    bool _walkingStencil = false;
    // Inside the stencil visit: its group command is on the renderer's
    // stack, and queuing it again there would queue it into itself.
    bool _visiting = false;
    template <class Step>
    void walkStencil(Step step) {
        if (!_stencil || _walkingStencil) return;
        _walkingStencil = true;
        step(_stencil);
        _walkingStencil = false;
    }
    // The stencil's enter and exit events: one level of the walk that
    // sends them, as a child list is.
    template <class Step>
    void sendToStencil(Step step) {
        const WalkLevel level(Walk::RUNNING);
        if (level) walkStencil(step);
    }
    // Retained: once the alpha test replaces it, the stencil's own program
    // may have no other holder, and it is put back from here.
    RefPtr<GLProgram> _originStencilProgram;
    StencilStateManager* _stencilStateManager = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

}  // namespace cairn
