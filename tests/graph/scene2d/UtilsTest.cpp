/*
 * Exercises the scene-graph helpers against real nodes, files and rendered frames: name searches,
 * MD5 digests, screen capture and sprites made from base64 text. The capture tests share a fixture
 * that opens a 64 by 64 view, shows a scene whose two halves differ in colour and points the
 * writable path at a temporary folder. A capture request merely starts the work, so each of these
 * tests then runs frames until its callback sets a flag, and afterwards checks the reported path
 * and result. The base64 tests reuse that fixture because they need its texture cache and writable
 * folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "TestSupport.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneUtils.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using namespace cairn::sgtest;

namespace {

using UtilsTest = SceneGraphTest;

TEST_F(UtilsTest, FindChildPrefersDirectChildrenOverDeeperOnes) {
    Node* root = namedNode("root");
    Node* a = namedNode("a");
    Node* b = namedNode("b");
    Node* deepX = namedNode("x");
    Node* deeperX = namedNode("x");
    // The x under a lies three levels below root and the one under b two, so the first search
    // below shows that the order of the children decides between subtrees, not depth.
    root->addChild(a);
    root->addChild(b);
    a->addChild(namedNode("y"));
    a->getChildByName("y")->addChild(deeperX);
    b->addChild(deepX);
    // Level by level below each child: a's subtree is searched before b's.
    EXPECT_EQ(utils::findChild(root, "x"), deeperX);
    EXPECT_EQ(utils::findChild(b, "x"), deepX);
    // Added last, behind a and b, and still found first: the direct children are all compared
    // before any subtree is entered.
    Node* directX = namedNode("x");
    root->addChild(directX);
    EXPECT_EQ(utils::findChild(root, "x"), directX);
    EXPECT_EQ(utils::findChild(root, "missing"), nullptr);
    EXPECT_EQ(utils::findChild(root, ""), nullptr);
    EXPECT_EQ(utils::findChild(nullptr, "x"), nullptr);

    // findChildren collects every match of the pattern without stopping.
    const std::vector<Node*> all = utils::findChildren(*root, "//x");
    // The comparison is on the exact sequence, so order counts too: root's own child first, then
    // the match under a, then the one under b.
    EXPECT_EQ(all, (std::vector<Node*>{directX, deeperX, deepX}));
    EXPECT_TRUE(utils::findChildren(*root, "nothing").empty());
}

TEST_F(UtilsTest, FileDigests) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("abc.txt", "abc"));
    ASSERT_TRUE(dir.write("empty.txt", ""));
    EXPECT_EQ(utils::getFileMD5Hash(dir.file("abc.txt")), "900150983cd24fb0d6963f7d28e17f72");
    // An empty file gives an empty string, not the MD5 of zero bytes, so the result does not tell
    // it from a missing file.
    EXPECT_EQ(utils::getFileMD5Hash(dir.file("empty.txt")), "");
    EXPECT_EQ(utils::getFileMD5Hash(dir.file("missing.txt")), "");
}

// Fills the lower half of the frame red and the upper half blue.
class HalvesNode : public Node {
public:
    static HalvesNode* create() {
        auto* node = new HalvesNode();
        node->init();
        // The creation reference goes to the autorelease pool; a caller that wants to keep the
        // node has to hold it, as SetUp does by adding it to the scene.
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _command.init(_globalZOrder, transform, flags);
        // The function is stored here and its GL calls run when the renderer reaches the command,
        // not during draw.
        _command.func = [] {
            glEnable(GL_SCISSOR_TEST);
            // glClear obeys the scissor box, and GL counts rows from the bottom, so rows 0 to 31
            // are the lower half. The numbers are tied to the 64 by 64 view that SetUp installs.
            glScissor(0, 0, 64, 32);
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glScissor(0, 32, 64, 32);
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // Scissoring left on would clip whatever is drawn after this command.
            glDisable(GL_SCISSOR_TEST);
        };
        renderer->addCommand(&_command);
    }

private:
    // A member and not a local of draw, because the renderer is given its address and uses it
    // after draw has returned.
    CustomCommand _command;
};

class CaptureTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        director = Director::getInstance();
        installView(director, 64, 64);
        _oldWritable = FileUtils::getInstance()->getWritablePath();
        // Captures with a bare file name land in this temporary folder.
        FileUtils::getInstance()->setWritablePath(writable.path());
        Scene* scene = Scene::create();
        scene->addChild(HalvesNode::create());
        director->runWithScene(scene);
    }
    void TearDown() override {
        FileUtils::getInstance()->setWritablePath("");
        // The reverse of SetUp: the director ends before the GL fixture beneath it is torn down.
        endDirector(director);
        test::GLTest::TearDown();
    }
    // Runs frames until `done` or ten seconds have passed: the file is
    // written on the task pool's worker.
    void runUntil(const bool& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < end) {
            director->mainLoop(0.016f);
            // The pause gives the worker time to write; it is skipped once the callback has come,
            // so a finished capture returns without delay.
            if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    Director* director = nullptr;
    test::TempDir writable;

private:
    std::string _oldWritable;
};

TEST_F(CaptureTest, CapturedFrameDecodesToTheDrawnColours) {
    bool done = false;
    bool ok = false;
    std::string path;
    int secondCalls = 0;
    utils::captureScreen(
        [&](bool success, const std::string& file) {
            done = true;
            ok = success;
            path = file;
        },
        "frame.png");
    // A second request while the first is pending is dropped unanswered.
    utils::captureScreen([&](bool, const std::string&) { ++secondCalls; }, "other.png");
    runUntil(done);
    ASSERT_TRUE(done);
    EXPECT_TRUE(ok);
    // A bare name goes under the writable path.
    EXPECT_EQ(path, writable.file("frame.png"));

    test::Pixels pixels;
    ASSERT_TRUE(test::readPng(path, pixels));
    ASSERT_EQ(pixels.width, 64);
    ASSERT_EQ(pixels.height, 64);
    // Top row first in the file: the upper half is blue.
    EXPECT_EQ(pixels.hex(10, 5), "0,0,255,255");
    // Row 60 from the top is GL row 3, inside the red lower half; row 5 is GL row 58, inside the
    // blue one. An image saved without flipping its rows would swap the two colours.
    EXPECT_EQ(pixels.hex(50, 60), "255,0,0,255");
    EXPECT_EQ(secondCalls, 0);

    // An absolute name is used as it stands; later requests work again.
    done = false;
    test::TempDir elsewhere;
    utils::captureScreen(
        [&](bool success, const std::string& file) {
            done = true;
            ok = success;
            path = file;
        },
        elsewhere.file("shot.jpg"));
    runUntil(done);
    ASSERT_TRUE(done);
    EXPECT_TRUE(ok);
    EXPECT_EQ(path, elsewhere.file("shot.jpg"));
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(path));
}

TEST_F(CaptureTest, CaptureWhileOneIsSavingReportsFailureAtOnce) {
    bool firstDone = false;
    std::vector<std::string> second;
    utils::onCaptureScreen([&](bool, const std::string&) { firstDone = true; }, "first.png");
    utils::onCaptureScreen(
        [&](bool success, const std::string& file) { second.push_back(file + (success ? " ok" : " failed")); },
        "second.png");
    // Checked before any frame runs, so the refusal must come from within the call itself. The
    // name is reported as it was passed, without the writable path in front.
    EXPECT_EQ(second, (std::vector<std::string>{"second.png failed"}));
    // The first callback writes to a local of this test, so frames run until it has been called.
    runUntil(firstDone);
    EXPECT_TRUE(firstDone);
}

TEST_F(CaptureTest, UnwritablePathReportsFailure) {
    bool done = false;
    // Starts as true so that the check below passes only if the callback really reported failure.
    bool ok = true;
    std::string path;
    utils::captureScreen(
        [&](bool success, const std::string& file) {
            done = true;
            ok = success;
            path = file;
        },
        "/nonexistent-dir/for-sure/frame.png");
    runUntil(done);
    ASSERT_TRUE(done);
    EXPECT_FALSE(ok);
    EXPECT_EQ(path, "/nonexistent-dir/for-sure/frame.png");
}

std::string utilsTestBase64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    // Three bytes become four characters: "Man" is 0x4D616E, which splits into 19, 22, 5 and 46,
    // giving "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter for bytes of 0x80 and above: where char is signed they would extend
        // into the upper bits and spoil the other groups.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += alphabet[(v >> k) & 63];
    }
    // One or two bytes are left over, and padding brings the group to four characters: "M" gives
    // "TQ==" and "Ma" gives "TWE=". Empty input skips both parts and gives an empty string.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

using Base64SpriteTest = CaptureTest;

TEST_F(Base64SpriteTest, SpritesFromEncodedImages) {
    test::Pixels image;
    image.width = 4;
    image.height = 2;
    image.rgba.assign(4 * 2 * 4, 200);
    // Written to disk and read back to obtain the bytes of a real PNG file for encoding.
    ASSERT_TRUE(test::writePng(writable.file("small.png"), image));
    const std::string png = test::readFile(writable.file("small.png"));
    const std::string text = utilsTestBase64(png);

    Sprite* sprite = utils::createSpriteFromBase64(text.c_str());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 4);
    EXPECT_FLOAT_EQ(sprite->getContentSize().height, 2);

    // The cached form decodes once per key.
    Sprite* first = utils::createSpriteFromBase64Cached(text.c_str(), "small-key");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("small-key"), first->getTexture());
    // This text could not be decoded to an image, so getting the first sprite's texture shows that
    // the key is looked up before the text is touched.
    Sprite* second = utils::createSpriteFromBase64Cached("not used: the key is cached", "small-key");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTexture(), first->getTexture());

    // Text that is no image gives null, with a log line.
    test::LogCapture logs;
    // Two ways to fail: this is valid base64 whose bytes are no image, while the next text uses
    // characters outside the alphabet. The failed key must stay free in the cache.
    EXPECT_EQ(utils::createSpriteFromBase64(utilsTestBase64("plain words").c_str()), nullptr);
    EXPECT_EQ(utils::createSpriteFromBase64Cached("@@@@", "other-key"), nullptr);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("other-key"), nullptr);
    EXPECT_TRUE(logs.contains("not an encoded image"));
    director->getTextureCache()->removeAllTextures();
}

}  // namespace
