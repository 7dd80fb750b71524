#include "scene2d/ClippingNode.h"

#include <new>

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(ClippingNode, "draws its stencil, a node in neither of its child lists, wherever that is");

ClippingNode::ClippingNode() : _stencilStateManager(new StencilStateManager()) {}

ClippingNode::~ClippingNode() {
    if (_stencil) {
        relink(_stencil, nullptr);
        _stencil->stopAllActions();
        _stencil->release();
    }
    delete _stencilStateManager;
}

ClippingNode* ClippingNode::create() {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init(stencil)) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (refusesStencil(stencil)) return false;
    setStencil(stencil);
    return true;
}

bool ClippingNode::refusesStencil(const Node* stencil) const {
    // The stencil is visited, entered and exited from inside this node: the
    // node itself, one of its ancestors or a node that holds it there would
    // recurse for ever, and a long chain of stencils would run the walks
    // out of stack.
    return !canLink(stencil, "ClippingNode::setStencil");
}

void ClippingNode::setStencil(Node* stencil) {
    if (_stencil == stencil || refusesStencil(stencil)) return;
    if (_stencil) {
        if (_stencil->isRunning()) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        relink(_stencil, nullptr);
        _stencil->release();
    }
    _stencil = stencil;
    relink(nullptr, _stencil);
    if (_stencil) {
        _stencil->retain();
        if (_running) {
            _stencil->onEnter();
            if (_isTransitionFinished) _stencil->onEnterTransitionDidFinish();
        }
        _originStencilProgram = _stencil->getGLProgram();
    }
}

GLfloat ClippingNode::getAlphaThreshold() const { return _stencilStateManager->getAlphaThreshold(); }

void ClippingNode::setProgramOnTree(Node* node, GLProgram* program) {
    node->setGLProgram(program);
    for (Node* child : node->getChildren()) setProgramOnTree(child, program);
}

void ClippingNode::setAlphaThreshold(GLfloat alphaThreshold) {
    if (alphaThreshold == 1.0f && _stencilStateManager->getAlphaThreshold() != 1.0f && _stencil) {
        setProgramOnTree(_stencil, _originStencilProgram);
    }
    _stencilStateManager->setAlphaThreshold(alphaThreshold);
}

bool ClippingNode::isInverted() const { return _stencilStateManager->isInverted(); }
void ClippingNode::setInverted(bool inverted) { _stencilStateManager->setInverted(inverted); }

void ClippingNode::onEnter() {
    // A stencil that became an ancestor after it was set (a script added
    // this node below it) would be walked from inside itself, and the two
    // would hold each other for ever: it is let go.
    if (_stencil && hasInAncestry(_stencil)) {
        log("ClippingNode: the stencil now holds this node; it is no longer the stencil");
        // Let go at the end of the frame: the walk this call is part of
        // may be inside the stencil.
        relink(_stencil, nullptr);
        _stencil->autorelease();
        _stencil = nullptr;
    }
    Node::onEnter();
    sendToStencil([](Node* stencil) { stencil->onEnter(); });
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    sendToStencil([](Node* stencil) { stencil->onEnterTransitionDidFinish(); });
}

void ClippingNode::onExitTransitionDidStart() {
    sendToStencil([](Node* stencil) { stencil->onExitTransitionDidStart(); });
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    sendToStencil([](Node* stencil) { stencil->onExit(); });
    Node::onExit();
}

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    walkStencil([&](Node* stencil) { stencil->setCameraMask(mask, applyChildren); });
}

void ClippingNode::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    // Reached again from inside its own stencil: drawn once, not for ever.
    if (!_visible || !hasContent() || _walkingStencil) return;
    // Without a stencil there is no shape to clip by: the children draw as
    // they would under a plain node.
    if (!_stencil) {
        Node::visitTree(renderer, parentTransform, parentFlags);
        return;
    }
    if (_visiting) {
        log("ClippingNode: visited again during its own visit; the nested visit draws nothing");
        return;
    }
    _visiting = true;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    SceneHost::modelViewStack().push(_modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    _beforeVisitCmd.func = [manager = _stencilStateManager]() { manager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmd);

    const GLfloat threshold = _stencilStateManager->getAlphaThreshold();
    if (threshold < 1.0f) {
        GLProgram* program =
            GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
        if (program) {
            const GLint location =
                glGetUniformLocation(program->getProgram(), GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
            program->use();
            program->setUniformLocationWith1f(location, threshold);
            setProgramOnTree(_stencil, program);
        }
    }
    walkStencil([&](Node* stencil) { stencil->visit(renderer, _modelViewTransform, flags); });

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [manager = _stencilStateManager]() { manager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    if (!_children.empty()) sortAllChildren();
    visitChildrenAroundSelf(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [manager = _stencilStateManager]() { manager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    SceneHost::modelViewStack().pop();
    _visiting = false;
}

}  // namespace cairn
