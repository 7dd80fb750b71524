/*
 * Loads builder documents by name or from raw bytes, using a loader library that is built anew for
 * each test. The fixture adds its search path and library on top of the running scene of its base,
 * and TearDown undoes them before the base cleans up. Both ways of loading leave the reader in a
 * member, so a test can ask it about the load afterwards. The node and owner classes keep what the
 * reader offers them as plain pointers, which are good only while the loaded tree is alive.
 */
#pragma once
// Shared pieces of the document tests: the fixture documents on the search
// path, a reader over the default loaders plus a node class that takes
// outlets and custom properties, and an owner that records what it is given.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BuilderTestSupport.h"
#include "TestSupport.h"
#include "base/Data.h"
#include "editor-support/scenebuilder/CCBAnimationManager.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/NodeLoaderListener.h"
#include "editor-support/scenebuilder/NodeLoaders.h"
#include "files/FileUtils.h"

namespace cairn {
namespace buildertest {

using scenebuilder::CCBReader;
using scenebuilder::NodeLoader;
using scenebuilder::NodeLoaderLibrary;

// Takes every outlet and custom property offered, in order.
class AssignerNode : public Node, public scenebuilder::CCBMemberVariableAssigner {
public:
    static AssignerNode* create() {
        auto* node = new AssignerNode();
        node->init();
        node->autorelease();
        return node;
    }
    bool onAssignMemberVariable(Ref*, const char* name, Node* node) override {
        outlets.emplace_back(name, node);
        return true;
    }
    bool onAssignCustomProperty(Ref*, const char* name, const Value& value) override {
        // Stored by name, so a second value for the same name replaces the first, while the outlet
        // list keeps repeats.
        custom[name] = value;
        return true;
    }
    std::vector<std::pair<std::string, Node*>> outlets;
    std::map<std::string, Value> custom;
};

// Replaces only the creation of the node; reading its properties is left to the base loader.
class AssignerNodeLoader : public NodeLoader {
protected:
    Node* createNode(Node*, CCBReader*) override { return AssignerNode::create(); }
};

// An owner that takes outlets and resolves "onTap" and "onPress".
class RecordingOwner : public Ref,
                       public scenebuilder::CCBMemberVariableAssigner,
                       public scenebuilder::CCBSelectorResolver {
public:
    bool onAssignMemberVariable(Ref*, const char* name, Node* node) override {
        outlets.emplace_back(name, node);
        return true;
    }
    scenebuilder::SEL_MenuHandler onResolveMenuItemSelector(Ref*, const char* name) override {
        // The cast turns a member of this class into a handler typed on Ref, so the result may be
        // called only on a RecordingOwner.
        if (std::string(name) == "onTap") return static_cast<scenebuilder::SEL_MenuHandler>(&RecordingOwner::onTap);
        // Any other name gets a null handler, which lets a test cover a selector that the owner
        // does not know.
        return nullptr;
    }
    extension::Handler onResolveControlSelector(Ref*, const char* name) override {
        if (std::string(name) == "onPress") return static_cast<extension::Handler>(&RecordingOwner::onPress);
        return nullptr;
    }
    void onTap(Ref* sender) { taps.push_back(sender); }
    void onPress(Ref* sender, int event) { presses.emplace_back(sender, event); }

    std::vector<std::pair<std::string, Node*>> outlets;
    std::vector<Ref*> taps;
    std::vector<std::pair<Ref*, int>> presses;
};

class DocumentTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        FileUtils* files = FileUtils::getInstance();
        // Saved before the fixture path is added, so TearDown restores exactly the list that was
        // there.
        savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(test::fixturePath("builder") + "/", true);
        library = new NodeLoaderLibrary();
        library->registerDefaultNodeLoaders();
        library->registerNodeLoader("TestAssigner", new AssignerNodeLoader());
        // The loader was made with new and still carries that first reference. Giving it up after
        // registration leaves the library as the owner; doing so earlier would destroy the loader
        // before it was registered.
        library->getNodeLoader("TestAssigner")->release();
    }
    void TearDown() override {
        // The library was made with new and not autoreleased, so the fixture has to give up its
        // reference here.
        library->release();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        BuilderTest::TearDown();
    }
    // A reader over the test library, autoreleased like the scripts' one.
    CCBReader* reader() {
        auto* r = new CCBReader(library);
        r->autorelease();
        return r;
    }
    Node* load(const char* name, Ref* owner = nullptr, const char* rootPath = "") {
        CCBReader* r = reader();
        // Set before loading so that it is in place while the document is read.
        r->setCCBRootPath(rootPath);
        // A plain pointer to an autoreleased reader, so read from it soon after the load and do
        // not keep it.
        last = r;
        return r->load(name, owner, Size(480, 320));
    }
    Node* loadBytes(const std::string& bytes) {
        auto data = std::make_shared<Data>();
        // The length comes from size(), so the bytes may contain zeros, and the copy means the
        // string need not outlive the call.
        data->copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        last = reader();
        return last->loadFromData(data, nullptr, Size(480, 320));
    }
    static Node* child(Node* node, int index) { return node->getChildren().at(index); }

    NodeLoaderLibrary* library = nullptr;
    CCBReader* last = nullptr;
    std::vector<std::string> savedSearchPaths;
};

}  // namespace buildertest
}  // namespace cairn
