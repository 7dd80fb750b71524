#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SceneGraphTestSupport.h"
#include "base/RefPtr.h"
#include "base/WeakPtr.h"
#include "director/Director.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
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

}  // namespace
