// Layers: input switches and their listeners, script forwarding, colour and
// gradient corners, the pixels of colour, gradient and radial layers, and the
// multiplex's slots.
#include <gtest/gtest.h>

#include <cmath>

#include "LayerTestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "core/Touch.h"
#include "scene2d/Layer.h"

using namespace cairn;
using namespace cairn::layertest;

namespace {

// ---- listeners and script forwarding (no GL needed)

class LayerInputTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        sgtest::SceneGraphTest::SetUp();
        // The 960 by 640 view is what the tests below expect as the size of a layer created
        // without one.
        useView(960, 640);
    }
};

TEST_F(LayerInputTest, TouchSwitchKeepsOneListenerAndRebuildsOnModeChange) {
    Layer* layer = Layer::create();
    EXPECT_TRUE(layer->getContentSize().equals(Size(960, 640)));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = -1>");

    layer->setTouchEnabled(true);
    EventListener* first = layer->getTouchListener();
    ASSERT_NE(first, nullptr);
    // The cast succeeds only for the all-at-once kind, so this pins the touch mode a new layer
    // starts in.
    EXPECT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(first), nullptr);
    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->getTouchListener(), first) << "enabling twice keeps the listener";

    // The layer is still enabled here, so the mode change alone must swap the listener for one of
    // the other kind. From this point the test no longer uses first.
    layer->setTouchMode(1);
    auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    layer->setSwallowsTouches(false);
    // The listener is fetched again instead of reusing the old pointer, since changing a setting
    // may replace the object. A null listener and one of the wrong kind both give null from the
    // cast, and the assertion below stops the test before it is dereferenced.
    oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_FALSE(oneByOne->isSwallowTouches());

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    layer->setKeyboardEnabled(true);
    EXPECT_NE(layer->getKeyboardListener(), nullptr);
    // Keyboard and keypad are one switch: turned on under the first name it reads as on under the
    // second, and turning it off there drops the keyboard listener.
    EXPECT_TRUE(layer->isKeypadEnabled());
    layer->setKeypadEnabled(false);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);
}

// Records the touch events that reach the script engine.
class TouchRecordingEngine : public sgtest::RecordingScriptEngine {
public:
    int sendEvent(ScriptEvent* event) override {
        if (event->type == kTouchEvent) {
            // The data pointer is untyped, so this cast holds only after the type check above.
            auto* data = static_cast<TouchScriptData*>(event->data);
            sgtest::note("touch " + std::to_string(data->actionType));
            return answer;
        }
        if (event->type == kKeypadEvent) {
            sgtest::note("key");
            return 1;
        }
        return sgtest::RecordingScriptEngine::sendEvent(event);
    }
    // Returned for touch events only; key events get 1 whatever it holds.
    int answer = 0;
};

TEST_F(LayerInputTest, TouchesGoToTheScriptOnlyForLuaLayers) {
    Layer* plain = Layer::create();
    Touch touch;
    EXPECT_TRUE(plain->onTouchBegan(&touch, nullptr)) << "a layer without a Lua script claims the touch";

    auto* engine = new TouchRecordingEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // Created once the engine is installed, while the plain layer above came before it.
    Layer* scripted = Layer::create();
    EXPECT_FALSE(scripted->onTouchBegan(&touch, nullptr)) << "the script's 0 declines the touch";
    engine->answer = 1;
    EXPECT_TRUE(scripted->onTouchBegan(&touch, nullptr));
    scripted->onTouchEnded(&touch, nullptr);
    scripted->onKeyPressed(EventKeyboard::KeyCode::KEY_BACK, nullptr);
    scripted->onKeyReleased(EventKeyboard::KeyCode::KEY_BACK, nullptr);
    // Both begin calls are logged, whether declined or claimed, and the end call is the 2. Press
    // and release together leave a single key entry, so just one of them reaches the engine.
    EXPECT_EQ(sgtest::eventLog(), (std::vector<std::string>{"touch 0", "touch 0", "touch 2", "key"}));
}

TEST_F(LayerInputTest, ColourAndGradientCorners) {
    LayerColor* clear = LayerColor::create();
    EXPECT_TRUE(clear->getContentSize().equals(Size(960, 640)));
    EXPECT_EQ(clear->getCornerColors()[3], Color4F(0, 0, 0, 0));
    EXPECT_EQ(clear->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    LayerColor* sized = LayerColor::create(Color4B(255, 0, 0, 51), 10, 20);
    EXPECT_TRUE(sized->getContentSize().equals(Size(10, 20)));
    // Corner colours are floats from 0 to 1: alpha 51 becomes 51 / 255 = 0.2.
    EXPECT_NEAR(sized->getCornerColors()[0].a, 0.2f, 1e-6f);
    sized->changeWidth(30);
    EXPECT_TRUE(sized->getContentSize().equals(Size(30, 20)));

    LayerGradient* dark = LayerGradient::create();
    // Without colours a gradient is opaque black, unlike the plain colour layer above, whose
    // default alpha is 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dark->getCornerColors()[i], Color4F(0, 0, 0, 1)) << i;

    // Default vector (0, -1): the top edge (corners 2, 3) has the start colour.
    LayerGradient* g = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    EXPECT_NEAR(g->getCornerColors()[2].r, 1.0f, 1e-5f);
    EXPECT_NEAR(g->getCornerColors()[3].r, 1.0f, 1e-5f);
    EXPECT_NEAR(g->getCornerColors()[0].b, 1.0f, 1e-5f);
    EXPECT_NEAR(g->getCornerColors()[0].r, 0.0f, 1e-5f);

    // A zero vector shows the plain start colour with the node's opacity.
    g->setOpacity(128);
    g->setVector(Vec2::ZERO);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g->getCornerColors()[i].r, 1.0f, 1e-6f);
        // Opacity goes into alpha alone, 128 / 255 or about 0.502, while red stays at 1.
        EXPECT_NEAR(g->getCornerColors()[i].a, 128 / 255.0f, 1e-6f);
    }

    LayerRadialGradient* radial =
        LayerRadialGradient::create(Color4B(1, 2, 3, 4), Color4B(5, 6, 7, 8), 10, Vec2(1, 1), 0.5f);
    radial->setStartColor(Color3B(9, 9, 9));
    // Setting the start colour from three components makes it opaque, replacing the alpha of 4
    // given at creation. The end opacity below changes alpha and keeps 5, 6, 7.
    EXPECT_EQ(radial->getStartOpacity(), 255);
    radial->setEndOpacity(0);
    EXPECT_EQ(radial->getEndColor(), Color4B(5, 6, 7, 0));
}

TEST_F(LayerInputTest, MultiplexShowsOneLayerAndReleasesOnRequest) {
    Layer* a = Layer::create();
    Layer* b = Layer::create();
    a->setName("a");
    b->setName("b");
    LayerMultiplex* multiplex = LayerMultiplex::createWithArray(Vector<Layer*>{a, b});
    EXPECT_EQ(sgtest::childNames(multiplex), (std::vector<std::string>{"a"}));
    EXPECT_EQ(multiplex->getDescription(), "<LayerMultiplex | Tag = -1, Layers = 2");
    // This extra reference keeps the layer alive after the multiplex lets go, so its count can
    // still be read. It is taken before the count is noted and given back at the end.
    a->retain();
    const unsigned before = a->getReferenceCount();
    multiplex->switchToAndReleaseMe(1);
    EXPECT_EQ(sgtest::childNames(multiplex), (std::vector<std::string>{"b"}));
    // The slot is emptied, not erased, so the second layer keeps index 1.
    EXPECT_EQ(multiplex->getLayers()[0], nullptr);
    EXPECT_LT(a->getReferenceCount(), before);
    a->release();

    // Switching to the emptied slot or past the end keeps what is shown.
    test::LogCapture logs;
    multiplex->switchTo(0);
    multiplex->switchTo(7);
    EXPECT_EQ(sgtest::childNames(multiplex), (std::vector<std::string>{"b"}));
    EXPECT_EQ(multiplex->getEnabledLayer(), 1);
}

// ---- pixels

using LayerPixelTest = PixelSceneTest;

TEST_F(LayerPixelTest, ColourAndGradientLayersFillTheirRectangle) {
    Node* root = Node::create();
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 32, 64);
    root->addChild(red);
    // Blue at the top edge, green at the bottom, blended half over black.
    LayerGradient* gradient = LayerGradient::create(Color4B(0, 0, 255, 255), Color4B(0, 255, 0, 255));
    // Created without a size, the gradient is cut to the right half of the 64 by 64 window, beside
    // the red layer.
    gradient->changeWidthAndHeight(32, 64);
    gradient->setPosition(32, 0);
    root->addChild(gradient);
    test::Pixels p = render(root);
    EXPECT_TRUE(near(p, 5, 5, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 31, 63, Color4B(255, 0, 0, 255)));
    // Row 63 of 64 gives 255 * 63 / 64 = 251 blue and 255 / 64 = 4 green. The tolerance of 6
    // covers sampling at pixel centres, half a row higher.
    EXPECT_TRUE(near(p, 48, 63, Color4B(0, 4, 251, 255), 6));
    EXPECT_TRUE(near(p, 48, 0, Color4B(0, 251, 4, 255), 6));
    EXPECT_TRUE(near(p, 48, 32, Color4B(0, 128, 128, 255), 6));
}

TEST_F(LayerPixelTest, RadialGradientRunsFromCentreToRadius) {
    // The program fades from the start colour at the centre to the end colour
    // at the radius and beyond.
    LayerRadialGradient* radial =
        LayerRadialGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 0), 32, Vec2(32, 32), 0);
    test::Pixels p = render(radial);
    const Color4B centre = at(p, 32, 32);
    // Not a full 255, because the pixel's own centre lies half a pixel off the gradient's in both
    // directions.
    EXPECT_GT(centre.r, 240);
    // Half way: colour and alpha both at one half, blended over black.
    const Color4B half = at(p, 48, 32);
    // One half times one half of 255 is about 64.
    EXPECT_NEAR(half.r, 64, 10);
    // This corner lies about 43 from the centre, beyond the radius of 32, so the transparent end
    // colour leaves the black background. The comparison covers red, green and blue but not alpha.
    EXPECT_TRUE(near(p, 1, 1, Color4B(0, 0, 0, 255)));
    // Symmetric about the centre.
    EXPECT_NEAR(at(p, 16, 32).r, half.r, 8);
    EXPECT_NEAR(at(p, 32, 48).r, half.r, 8);
}

}  // namespace
