// Render textures: drawing into the texture between begin and end, the
// capture read back by newImage and by saved PNG and JPEG files, several
// saves in one frame, refused names and failed writes; progress timers'
// fans and bars and the pixels of a radial timer at 25 %.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "files/FileUtils.h"
#include "image/Image.h"
#include "renderer/Texture2D.h"
#include "scene2d/Layer.h"
#include "scene2d/ProgressTimer.h"
#include "scene2d/RenderTexture.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using namespace cairn::layertest;

namespace {

// Draws its children into the render texture on every visit, with a clear.
class CaptureNode : public Node {
public:
    static CaptureNode* create(RenderTexture* target) {
        auto* node = new CaptureNode();
        node->init();
        node->_target = target;
        target->retain();
        node->autorelease();
        return node;
    }
    ~CaptureNode() override { _target->release(); }
    void visitTree(Renderer*, const Mat4&, uint32_t) override {
        _target->beginWithClear(0, 0, 0, 1);
        for (Node* child : _children) child->visit();
        _target->end();
    }

private:
    RenderTexture* _target = nullptr;
};

class RenderTextureTest : public PixelSceneTest {
protected:
    void SetUp() override {
        PixelSceneTest::SetUp();
        _oldWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(_dir.path());
    }
    void TearDown() override {
        FileUtils::getInstance()->setWritablePath(_oldWritable);
        PixelSceneTest::TearDown();
    }

    // A 32x16 render texture holding red on its left half and blue on its
    // top-right quarter, drawn by one frame.
    RenderTexture* paintedTexture(Node* root) {
        RenderTexture* rt = RenderTexture::create(32, 16);
        EXPECT_NE(rt, nullptr);
        CaptureNode* capture = CaptureNode::create(rt);
        capture->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 16, 16));
        LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 16, 8);
        blue->setPosition(16, 8);
        capture->addChild(blue);
        root->addChild(capture);
        return rt;
    }

    static Color4B imageAt(Image* image, int x, int yFromTop) {
        const unsigned char* d = image->getData() + (static_cast<size_t>(yFromTop) * image->getWidth() + x) * 4;
        return Color4B(d[0], d[1], d[2], d[3]);
    }
    static bool close(Color4B a, Color4B b, int tolerance = 3) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }

    test::TempDir _dir;
    std::string _oldWritable;
};

TEST_F(RenderTextureTest, CaptureEqualsNewImageAndTheSavedFiles) {
    Node* root = Node::create();
    RenderTexture* rt = paintedTexture(root);
    ASSERT_NE(rt, nullptr);
    rt->retain();
    std::vector<std::string> saved;
    render(root);
    EXPECT_TRUE(rt->saveToFile("shot.PNG", true, [&](RenderTexture*, const std::string& p) { saved.push_back(p); }));
    EXPECT_TRUE(
        rt->saveToFile("sub/../shot.jpg", true, [&](RenderTexture*, const std::string& p) { saved.push_back(p); }));
    frame();
    // Both saves of the frame wrote their own file.
    EXPECT_EQ(saved, (std::vector<std::string>{_dir.file("shot.PNG"), _dir.file("shot.jpg")}));

    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), 32);
    ASSERT_EQ(image->getHeight(), 16);
    // Rows from the top: blue top-right, red left, black bottom-right.
    EXPECT_TRUE(close(imageAt(image, 4, 4), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(close(imageAt(image, 24, 2), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(close(imageAt(image, 24, 12), Color4B(0, 0, 0, 255)));

    Image png;
    ASSERT_TRUE(png.initWithImageFile(_dir.file("shot.PNG")));
    ASSERT_EQ(png.getWidth(), 32);
    ASSERT_EQ(png.getHeight(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_TRUE(close(imageAt(&png, x, y), imageAt(image, x, y))) << x << "," << y;
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile(_dir.file("shot.jpg")));
    EXPECT_EQ(jpg.getWidth(), 32);
    // JPEG is lossy; away from the edges the colours hold.
    const unsigned char* j = jpg.getData();
    const int bpp = jpg.hasAlpha() ? 4 : 3;
    const unsigned char* red = j + (4 * 32 + 4) * bpp;
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 60);
    image->release();
    rt->release();
}

TEST_F(RenderTextureTest, NamesThatLeaveTheWritablePathAreRefused) {
    EXPECT_EQ(RenderTexture::savePathFor("a/./b/../c.png"), _dir.file("a/c.png"));
    for (const char* bad : {"", "../escape.png", "a/../../escape.png", "/etc/passwd.png", "..", "./"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RenderTexture::savePathFor(bad), "");
    }
    Node* root = Node::create();
    RenderTexture* rt = paintedTexture(root);
    render(root);
    test::LogCapture logs;
    EXPECT_FALSE(rt->saveToFile("../escape.png"));

    // A write that fails (the folder does not exist) is logged and does not
    // call back as if it had worked.
    bool called = false;
    EXPECT_TRUE(
        rt->saveToFile("missing/dir/shot.png", true, [&](RenderTexture*, const std::string&) { called = true; }));
    frame();
    EXPECT_FALSE(called);
    struct stat st;
    EXPECT_NE(stat(_dir.file("missing/dir/shot.png").c_str(), &st), 0);
}

TEST_F(RenderTextureTest, SpriteShowsTheTextureUpright) {
    Node* root = Node::create();
    RenderTexture* rt = paintedTexture(root);
    rt->setPosition(32, 32);  // the sprite is centred on the node
    root->addChild(rt);
    test::Pixels p = render(root);
    // The sprite spans (16, 24) to (48, 40): red on x 16..32, blue on the
    // top-right quarter (32..48, 32..40).
    EXPECT_TRUE(near(p, 20, 30, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 44, 37, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 44, 44, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 44, 28, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 8, 8, Color4B(0, 0, 0, 255)));
}

TEST_F(RenderTextureTest, TextureSizeFollowsTheContentScale) {
    director->setContentScaleFactor(2);
    RenderTexture* rt = RenderTexture::create(16, 8);
    ASSERT_NE(rt, nullptr);
    Texture2D* texture = rt->getSprite()->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 32);
    EXPECT_EQ(texture->getPixelsHigh(), 16);
    EXPECT_EQ(rt->getSprite()->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(rt->getSprite()->isFlippedY());
    Image* image = rt->newImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 32);
    EXPECT_EQ(image->getHeight(), 16);
    image->release();
    director->setContentScaleFactor(1);
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
}

// ---- progress timers

Sprite* whiteSprite(int w, int h) {
    std::vector<unsigned char> white(static_cast<size_t>(w) * h * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(white.data(), static_cast<ssize_t>(white.size()), Texture2D::PixelFormat::RGBA8888, w, h,
                          Size(static_cast<float>(w), static_cast<float>(h)));
    Sprite* sprite = Sprite::createWithTexture(texture);
    texture->release();
    return sprite;
}

using ProgressTimerTest = RenderTextureTest;

TEST_F(ProgressTimerTest, RadialFansAndBars) {
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    ProgressTimer* timer = ProgressTimer::create(whiteSprite(64, 64));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getVertexDataCount(), 0);
    timer->setPercentage(100);
    ASSERT_EQ(timer->getVertexDataCount(), 7);
    timer->setPercentage(25);
    ASSERT_EQ(timer->getVertexDataCount(), 4);
    const V2F_C4B_T2F* v = timer->getVertexData();
    EXPECT_EQ(v[0].vertices, Vec2(32, 32));
    EXPECT_EQ(v[1].vertices, Vec2(32, 64));
    EXPECT_EQ(v[2].vertices, Vec2(64, 64));
    EXPECT_NEAR(v[3].vertices.x, 64, 1e-3f);
    EXPECT_NEAR(v[3].vertices.y, 32, 1e-3f);
    timer->setPercentage(0);
    EXPECT_EQ(timer->getVertexDataCount(), 3);

    // Type changes drop the geometry until the percentage changes.
    timer->setType(ProgressTimer::Type::BAR);
    EXPECT_EQ(timer->getVertexDataCount(), 0);
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setPercentage(30);
    ASSERT_EQ(timer->getVertexDataCount(), 4);
    EXPECT_NEAR(timer->getVertexData()[2].vertices.x, 0.3f * 64, 1e-3f);
    EXPECT_EQ(timer->getVertexData()[0].vertices, Vec2(0, 64));
    timer->setMidpoint(Vec2(3, 0.5f));  // clamped to 1: fills from the right
    timer->setPercentage(40);
    EXPECT_NEAR(timer->getVertexData()[0].vertices.x, 0.6f * 64, 1e-3f);
    EXPECT_EQ(timer->getVertexData()[3].vertices, Vec2(64, 0));
    timer->setPercentage(250);
    EXPECT_EQ(timer->getPercentage(), 100);
}

TEST_F(ProgressTimerTest, RadialAtAQuarterCoversTheTopRightQuarter) {
    ProgressTimer* timer = ProgressTimer::create(whiteSprite(64, 64));
    timer->setPosition(32, 32);
    timer->setPercentage(25);
    test::Pixels p = render(timer);
    EXPECT_TRUE(near(p, 48, 48, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(p, 60, 34, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(p, 34, 60, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(p, 16, 48, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 48, 16, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 16, 16, Color4B(0, 0, 0, 255)));

    // In reverse the slice sweeps the other way: the top-left quarter.
    timer->setReverseDirection(true);
    timer->setPercentage(26);
    timer->setPercentage(25);
    p = frame();
    EXPECT_TRUE(near(p, 16, 48, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(p, 48, 48, Color4B(0, 0, 0, 255)));
}

}  // namespace
