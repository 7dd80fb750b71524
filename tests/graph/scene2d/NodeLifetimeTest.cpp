#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "SceneGraphTestSupport.h"
#include "base/RefPtr.h"
#include "base/WeakPtr.h"
#include "director/Director.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Primitive.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"
#include "scene2d/Node.h"
#include "scene2d/ProtectedNode.h"

using namespace cairn;
using namespace cairn::sgtest;

namespace {

using NodeLifetimeTest = SceneGraphTest;

// Draws by a command of its own that reads the node when the renderer runs
// it, as every drawing kind does.
class CommandNode : public Node {
public:
    static CommandNode* create(int* drawn) {
        auto* node = new CommandNode();
        node->init();
        node->_drawn = drawn;
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        _command.init(_globalZOrder);
        _command.func = [this] { *_drawn += getTag() == 7 ? 1 : 100; };
        renderer->addCommand(&_command);
    }

private:
    CustomCommand _command;
    int* _drawn = nullptr;
};

// Every way a parent lets go of a child, between frames and after the child
// queued its command: between frames it dies at once; otherwise it lives
// until the renderer has run the command, and dies then.
TEST_F(NodeLifetimeTest, AChildLetGoOfLivesUntilTheCommandsItQueuedAreDrawn) {
    useView(64, 64);
    const struct Removal {
        const char* name;
        bool protectedChild;
        std::function<void(ProtectedNode* parent, Node* child)> remove;
    } removals[] = {
        {"removeChild", false, [](ProtectedNode* parent, Node* child) { parent->removeChild(child, true); }},
        {"removeFromParent", false, [](ProtectedNode*, Node* child) { child->removeFromParent(); }},
        {"removeAllChildren", false, [](ProtectedNode* parent, Node*) { parent->removeAllChildren(); }},
        {"removeProtectedChild", true,
         [](ProtectedNode* parent, Node* child) { parent->removeProtectedChild(child, true); }},
        {"removeAllProtectedChildren", true,
         [](ProtectedNode* parent, Node*) { parent->removeAllProtectedChildren(); }},
    };
    Renderer* renderer = director->getRenderer();
    for (const Removal& removal : removals)
        for (bool queued : {false, true}) {
            SCOPED_TRACE(std::string(removal.name) + (queued ? " after its visit" : " between frames"));
            RefPtr<ProtectedNode> parent(ProtectedNode::create());
            int drawn = 0;
            CommandNode* child = CommandNode::create(&drawn);
            child->setTag(7);
            if (removal.protectedChild)
                parent->addProtectedChild(child);
            else
                parent->addChild(child);
            // Only the parent holds it now.
            PoolManager::getInstance()->getCurrentPool()->clear();
            const WeakPtr<Node> watched(child);

            if (queued) parent->visit(renderer, Mat4::IDENTITY, 0);
            removal.remove(parent.get(), child);
            EXPECT_EQ(watched.get() != nullptr, queued);
            renderer->render();
            EXPECT_EQ(drawn, queued ? 1 : 0);
            EXPECT_EQ(watched.get(), nullptr);
        }
}

// A node whose last holder is not a parent lets go of it after it queued
// its command: it lives until the command has run. One let go of by
// another thread (a loader's) goes at once: only the thread that queued
// defers.
TEST_F(NodeLifetimeTest, ANodesLastReleaseWaitsForTheCommandsItQueued) {
    useView(64, 64);
    Renderer* renderer = director->getRenderer();
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "after its visit" : "between frames");
        int drawn = 0;
        RefPtr<CommandNode> node(CommandNode::create(&drawn));
        node->setTag(7);
        PoolManager::getInstance()->getCurrentPool()->clear();
        const WeakPtr<Node> watched(node.get());
        if (queued) node->visit(renderer, Mat4::IDENTITY, 0);
        node = nullptr;
        EXPECT_EQ(watched.get() != nullptr, queued);
        renderer->render();
        EXPECT_EQ(drawn, queued ? 1 : 0);
        EXPECT_EQ(watched.get(), nullptr);
    }

    int drawn = 0;
    CommandNode* queuedNode = CommandNode::create(&drawn);
    queuedNode->setTag(7);
    queuedNode->retain();
    Node* elsewhere = Node::create();
    elsewhere->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    queuedNode->visit(renderer, Mat4::IDENTITY, 0);
    const WeakPtr<Node> gone(elsewhere);
    std::thread([elsewhere] { elsewhere->release(); }).join();
    EXPECT_EQ(gone.get(), nullptr);
    queuedNode->release();
    renderer->render();
    EXPECT_EQ(drawn, 1);
}

// Every kind of object a queued command reads or owns, whose last
// reference goes after a node queued its command: it lives until the
// render, and goes at once between frames. An object of a kind no command
// reads goes at once either way.
TEST_F(NodeLifetimeTest, WhatCommandsReadLivesUntilTheRenderAfterItsLastRelease) {
    useView(64, 64);
    struct Plain : Ref {};
    // Each made with one reference, the caller's.
    const auto kept = [](Ref* object) {
        object->retain();
        return object;
    };
    const struct Kind {
        const char* name;
        bool held;
        std::function<Ref*()> make;
    } kinds[] = {
        {"a node", true, [&] { return kept(Node::create()); }},
        {"a program", true, [] { return new GLProgram(); }},
        {"a program state", true, [] { return new GLProgramState(); }},
        {"a texture", true, [] { return new Texture2D(); }},
        {"an atlas", true,
         [&] {
             auto* texture = new Texture2D();
             texture->autorelease();
             return kept(TextureAtlas::createWithTexture(texture, 1));
         }},
        {"a material", true,
         [&] {
             auto* state = new GLProgramState();
             state->autorelease();
             return kept(Material::createWithGLStateProgram(state));
         }},
        {"a technique", true, [&] { return kept(Technique::create(nullptr)); }},
        {"a pass", true, [&] { return kept(Pass::create(nullptr)); }},
        {"a state block", true, [&] { return kept(RenderState::StateBlock::create()); }},
        {"a vertex buffer", true, [&] { return kept(VertexBuffer::create(4, 4)); }},
        {"an index buffer", true,
         [&] { return kept(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6)); }},
        {"vertex data", true, [&] { return kept(VertexData::create()); }},
        {"a primitive", true, [&] { return kept(Primitive::create(VertexData::create(), nullptr, GL_TRIANGLES)); }},
        {"an object no command reads", false, [] { return new Plain(); }},
    };
    Renderer* renderer = director->getRenderer();
    for (const Kind& kind : kinds)
        for (bool queued : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (queued ? " after a visit" : " between frames"));
            int drawn = 0;
            RefPtr<CommandNode> node(CommandNode::create(&drawn));
            node->setTag(7);
            Ref* object = kind.make();
            ASSERT_NE(object, nullptr);
            PoolManager::getInstance()->getCurrentPool()->clear();
            ASSERT_EQ(object->getReferenceCount(), 1u);
            const WeakPtr<Ref> watched(object);
            if (queued) node->visit(renderer, Mat4::IDENTITY, 0);
            object->release();
            EXPECT_EQ(watched.get() != nullptr, queued && kind.held);
            renderer->render();
            EXPECT_EQ(drawn, queued ? 1 : 0);
            EXPECT_EQ(watched.get(), nullptr);
        }
}

}  // namespace
