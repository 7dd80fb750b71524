// Sprites: quad geometry, texture coordinates, trimming, stretching, the
// nine-slice mesh, colour, and frames from the sheet drawn on real GL.
#include <functional>

#include "SpriteTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/TextureCache.h"
#include "renderer/ccShaders.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace {

using SpriteTest = spritetest::SpriteGLTest;
using spritetest::pixelIs;

// A width x height texture of one colour (its content is irrelevant here).
Texture2D* plainTexture(int width, int height) {
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), Texture2D::PixelFormat::RGBA8888, width,
                          height, Size(static_cast<float>(width), static_cast<float>(height)));
    texture->autorelease();
    return texture;
}

void expectTex(const Tex2F& t, float u, float v) {
    EXPECT_FLOAT_EQ(t.u, u);
    EXPECT_FLOAT_EQ(t.v, v);
}

void expectSpan(const V3F_C4B_T2F_Quad& q, float x1, float y1, float x2, float y2) {
    EXPECT_EQ(q.bl.vertices, Vec3(x1, y1, 0));
    EXPECT_EQ(q.tr.vertices, Vec3(x2, y2, 0));
    EXPECT_EQ(q.br.vertices, Vec3(x2, y1, 0));
    EXPECT_EQ(q.tl.vertices, Vec3(x1, y2, 0));
}

TEST_F(SpriteTest, EmptySpriteDrawsTheSharedWhiteTexture) {
    Sprite* s = Sprite::create();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture(), director->getTextureCache()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY));
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 2);
    EXPECT_TRUE(s->getContentSize().equals(Size::ZERO));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(s->isOpacityModifyRGB());
    EXPECT_EQ(Sprite::create("no/such/file.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("unknown"), nullptr);
}

TEST_F(SpriteTest, TextureCoordinatesFollowRotationAndFlipping) {
    Texture2D* texture = plainTexture(256, 128);
    struct Case {
        bool rotated, flippedX;
        float bl[2], br[2], tl[2], tr[2];
    };
    const Case cases[] = {
        {false, false, {0, 0.25f}, {0.25f, 0.25f}, {0, 0}, {0.25f, 0}},
        {true, false, {0, 0}, {0, 0.5f}, {0.125f, 0}, {0.125f, 0.5f}},
        {false, true, {0.25f, 0.25f}, {0, 0.25f}, {0.25f, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotated " << c.rotated << " flippedX " << c.flippedX);
        Sprite* s = Sprite::createWithTexture(texture, Rect(0, 0, 64, 32), c.rotated);
        s->setFlippedX(c.flippedX);
        const V3F_C4B_T2F_Quad q = s->getQuad();
        expectTex(q.bl.texCoords, c.bl[0], c.bl[1]);
        expectTex(q.br.texCoords, c.br[0], c.br[1]);
        expectTex(q.tl.texCoords, c.tl[0], c.tl[1]);
        expectTex(q.tr.texCoords, c.tr[0], c.tr[1]);
        expectSpan(q, 0, 0, 64, 32);
    }
}

TEST_F(SpriteTest, TrimOffsetsAndStretchingPlaceTheQuad) {
    Texture2D* texture = plainTexture(256, 256);
    SpriteFrame* trimmed =
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 60, 40), false, Vec2(10, -5), Size(100, 100));
    Sprite* s = Sprite::createWithSpriteFrame(trimmed);
    EXPECT_EQ(s->getOffsetPosition(), Vec2(30, 25));
    expectSpan(s->getQuad(), 30, 25, 90, 65);
    EXPECT_TRUE(s->getContentSize().equals(Size(100, 100)));
    s->setFlippedX(true);  // the trim offset's x is mirrored
    expectSpan(s->getQuad(), 10, 25, 70, 65);

    Sprite* whole = Sprite::createWithTexture(texture, Rect(0, 0, 100, 100));
    whole->setContentSize(Size(200, 200));
    EXPECT_EQ(whole->getStretchFactor(), Vec2(2, 2));
    expectSpan(whole->getQuad(), 0, 0, 200, 200);
    whole->setStretchEnabled(false);
    expectSpan(whole->getQuad(), 50, 50, 150, 150);
}

TEST_F(SpriteTest, ColourIsPremultipliedOnlyWithOpacityModifyRGB) {
    Sprite* s = Sprite::createWithTexture(plainTexture(4, 4));
    s->setOpacityModifyRGB(true);
    s->setColor(Color3B(200, 100, 50));
    s->setOpacity(128);
    EXPECT_EQ(s->getQuad().tl.colors, Color4B(100, 50, 25, 128));
    s->setOpacityModifyRGB(false);
    EXPECT_EQ(s->getQuad().br.colors, Color4B(200, 100, 50, 128));
}

TEST_F(SpriteTest, NineSliceMeshKeepsBordersAndStretchesTheCentre) {
    Sprite* s = Sprite::createWithTexture(plainTexture(64, 64), Rect(0, 0, 30, 30));
    s->setCenterRect(Rect(10, 10, 10, 10));
    ASSERT_EQ(s->getRenderMode(), Sprite::RenderMode::SLICE9);
    s->setContentSize(Size(60, 60));
    EXPECT_EQ(s->getStretchFactor(), Vec2(4, 4));
    const PolygonInfo& mesh = s->getPolygonInfo();
    ASSERT_EQ(mesh.triangles.vertCount, 16);
    ASSERT_EQ(mesh.triangles.indexCount, 54);
    const unsigned short* idx = mesh.triangles.indices;
    EXPECT_EQ(std::vector<unsigned short>(idx, idx + 6), (std::vector<unsigned short>{4, 0, 5, 1, 5, 0}));
    EXPECT_EQ(std::vector<unsigned short>(idx + 48, idx + 54), (std::vector<unsigned short>{14, 10, 15, 11, 15, 10}));
    // Bottom row of the 4 x 4 grid: columns at 0, 10, 50 and 60.
    const float xs[4] = {0, 10, 50, 60};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(mesh.triangles.verts[c].vertices.x, xs[c]) << c;
        EXPECT_FLOAT_EQ(mesh.triangles.verts[4 * c].vertices.y, xs[c]) << c;
    }
    // Texture coordinates of the grid lines: 0, 10, 20, 30 of 64 pixels.
    EXPECT_FLOAT_EQ(mesh.triangles.verts[1].texCoords.u, 10.0f / 64);
    EXPECT_FLOAT_EQ(mesh.triangles.verts[2].texCoords.u, 20.0f / 64);
    EXPECT_FLOAT_EQ(mesh.triangles.verts[15].texCoords.v, 0.0f);
    EXPECT_FLOAT_EQ(mesh.triangles.verts[0].texCoords.v, 30.0f / 64);

    s->setContentSize(Size(15, 15));
    EXPECT_EQ(s->getStretchFactor(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(mesh.triangles.verts[1].vertices.x, 7.5f);
    EXPECT_FLOAT_EQ(mesh.triangles.verts[2].vertices.x, 7.5f);
    EXPECT_FLOAT_EQ(mesh.triangles.verts[3].vertices.x, 15.0f);

    s->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(s->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(s->getPolygonInfo().triangles.vertCount, 4);

    Sprite* top = Sprite::createWithTexture(plainTexture(64, 64), Rect(0, 0, 30, 30));
    top->setCenterRectNormalized(Rect(0.25f, 0.1f, 0.5f, 0.3f));
    const Rect back = top->getCenterRectNormalized();
    EXPECT_FLOAT_EQ(back.origin.y, 0.1f);
    EXPECT_FLOAT_EQ(back.size.height, 0.3f);
    Sprite* empty = Sprite::create();
    empty->setCenterRect(Rect(1, 1, 1, 1));
    EXPECT_EQ(empty->getRenderMode(), Sprite::RenderMode::QUAD);
}

// The resource a sprite names is the file or frame name it was made from,
// of type 0 or 1; a sprite made from a texture names none.
TEST_F(SpriteTest, SpritesNameTheResourceTheyWereMadeFrom) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_v2.plist");
    struct Case {
        const char* what;
        std::function<Sprite*()> make;
        std::string name;
        int type;
    };
    const std::vector<Case> cases = {
        {"texture", [] { return Sprite::createWithTexture(plainTexture(8, 8)); }, "", 0},
        {"file", [] { return Sprite::create("sheet.png"); }, "sheet.png", 0},
        {"file and rect", [] { return Sprite::create("sheet.png", Rect(0, 0, 4, 4)); }, "sheet.png", 0},
        {"frame name",
         [] {
             auto* sprite = new Sprite();
             sprite->autorelease();
             return sprite->initWithSpriteFrameName("whole.png") ? sprite : nullptr;
         },
         "whole.png", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* s = c.make();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getResourceName(), c.name);
        EXPECT_EQ(s->getResourceType(), c.type);
        const Rect centre = s->getCenterRectNormalized();
        EXPECT_EQ(centre.origin, Vec2::ZERO);
        EXPECT_TRUE(centre.size.equals(Size(1, 1)));
    }
}

// The mesh a sprite hands out is what it draws: a view of its quad, then of
// its nine-slice mesh, then of the quad again; a mesh given to it is its own
// copy, rect and file name included, and is what lands on the pixels.
TEST_F(SpriteTest, TheMeshFollowsWhatTheSpriteDraws) {
    Sprite* s = Sprite::createWithTexture(plainTexture(64, 64), Rect(0, 0, 30, 30));
    const PolygonInfo& mesh = s->getPolygonInfo();
    ASSERT_EQ(mesh.triangles.vertCount, 4);
    ASSERT_EQ(mesh.triangles.indexCount, 6);
    EXPECT_FALSE(mesh.isVertsOwner());
    EXPECT_EQ(std::vector<unsigned short>(mesh.triangles.indices, mesh.triangles.indices + 6),
              (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(mesh.triangles.verts[3].vertices, s->getQuad().br.vertices);
    s->setCenterRect(Rect(10, 10, 10, 10));
    EXPECT_EQ(mesh.triangles.vertCount, 16);
    s->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(mesh.triangles.vertCount, 4);
    EXPECT_EQ(mesh.triangles.verts[3].vertices, s->getQuad().br.vertices);

    V3F_C4B_T2F corners[3] = {};
    const Vec3 at[3] = {Vec3(0, 0, 0), Vec3(32, 0, 0), Vec3(0, 32, 0)};
    for (int i = 0; i < 3; ++i) {
        corners[i].vertices = at[i];
        corners[i].colors = Color4B(255, 255, 255, 255);
    }
    unsigned short order[3] = {0, 1, 2};
    PolygonInfo given;
    TrianglesCommand::Triangles triangle;
    triangle.verts = corners;
    triangle.indices = order;
    triangle.vertCount = 3;
    triangle.indexCount = 3;
    given.setTriangles(triangle);
    given.setRect(Rect(1, 2, 3, 4));
    given.setFilename("mesh.png");
    Sprite* polygon = Sprite::createWithTexture(plainTexture(64, 64));
    polygon->setPolygonInfo(given);
    corners[1].vertices = Vec3(64, 0, 0);  // the sprite keeps its own copy
    const PolygonInfo& own = polygon->getPolygonInfo();
    EXPECT_EQ(polygon->getRenderMode(), Sprite::RenderMode::POLYGON);
    EXPECT_TRUE(own.isVertsOwner());
    EXPECT_EQ(own.triangles.vertCount, 3);
    EXPECT_EQ(own.triangles.verts[1].vertices, Vec3(32, 0, 0));
    EXPECT_EQ(own.getFilename(), "mesh.png");
    EXPECT_EQ(own.getRect().size.height, 4);
    polygon->setAnchorPoint(Vec2::ZERO);
    const test::Pixels p = render(polygon);
    EXPECT_TRUE(pixelIs(p, 4, 60, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(pixelIs(p, 40, 60, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(pixelIs(p, 4, 20, Color4B(0, 0, 0, 255)));
}

TEST_F(SpriteTest, SheetFramesLandOnTheirPixels) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_v2.plist");
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255),
        black(0, 0, 0, 255);

    Sprite* whole = Sprite::createWithSpriteFrameName("whole.png");
    ASSERT_NE(whole, nullptr);
    whole->setPosition(32, 32);
    test::Pixels p = render(whole);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    EXPECT_TRUE(pixelIs(p, 10, 10, red));
    EXPECT_TRUE(pixelIs(p, 54, 10, green));
    EXPECT_TRUE(pixelIs(p, 10, 54, blue));
    EXPECT_TRUE(pixelIs(p, 54, 54, yellow));

    whole->setFlippedX(true);
    whole->setFlippedY(true);
    p = render(whole);
    EXPECT_TRUE(pixelIs(p, 10, 10, yellow));
    EXPECT_TRUE(pixelIs(p, 54, 54, red));

    // Stored turned in the sheet's left column: red then blue from the left.
    Sprite* rotated = Sprite::createWithSpriteFrameName("rotated.png");
    rotated->setPosition(32, 32);
    p = render(rotated);
    EXPECT_TRUE(pixelIs(p, 10, 32, red));
    EXPECT_TRUE(pixelIs(p, 54, 32, blue));
    EXPECT_TRUE(pixelIs(p, 32, 8, black));  // 64 x 32: rows above stay clear

    // Yellow trimmed into the bottom-right quarter of its 64 x 64 box.
    Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    trimmed->setPosition(32, 32);
    p = render(trimmed);
    EXPECT_TRUE(pixelIs(p, 48, 48, yellow));
    EXPECT_TRUE(pixelIs(p, 16, 48, black));
    EXPECT_TRUE(pixelIs(p, 48, 16, black));
}

TEST_F(SpriteTest, PolygonFramesDrawTheirMesh) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_v3.plist");
    Sprite* s = Sprite::createWithSpriteFrameName("poly.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getRenderMode(), Sprite::RenderMode::POLYGON);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.25f, 0.75f));
    s->setAnchorPoint(Vec2::ZERO);
    s->setScale(2);
    const test::Pixels p = render(s);
    // The triangle (0,64)-(64,64)-(64,0) in window space: its upper-right half.
    EXPECT_TRUE(pixelIs(p, 56, 8, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(pixelIs(p, 8, 56, Color4B(0, 0, 0, 255)));
}

// White sprites draw through a twin of the sprite program that leaves the
// colour out. It must give the very same bytes as the sprite program, and
// never stand in for a tinted vertex or for a program given other sources.
TEST_F(SpriteTest, WhiteSpritesDrawTheBytesOfTheSpriteProgram) {
    // Premultiplied texels of many colours and alphas, so that filtering
    // and blending see every kind of value.
    const int size = 16;
    std::vector<unsigned char> bytes(static_cast<size_t>(size) * size * 4);
    for (int i = 0; i < size * size; ++i) {
        const int a = (i * 37) % 256;
        bytes[i * 4 + 0] = static_cast<unsigned char>(a * ((i * 13) % 256) / 255);
        bytes[i * 4 + 1] = static_cast<unsigned char>(a * ((i * 71) % 256) / 255);
        bytes[i * 4 + 2] = static_cast<unsigned char>(a * ((i * 5) % 256) / 255);
        bytes[i * 4 + 3] = static_cast<unsigned char>(a);
    }
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), Texture2D::PixelFormat::RGBA8888, size,
                          size, Size(size, size));
    texture->autorelease();

    Node* root = Node::create();
    std::vector<Sprite*> sprites;
    const struct {
        float x, y, scale, rotation;
    } kPlaces[] = {{20.3f, 21.7f, 2.7f, 33.0f}, {44.5f, 40.25f, 1.6f, -71.0f}, {30.0f, 48.0f, 0.6f, 0.0f}};
    for (const auto& place : kPlaces) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(place.x, place.y);
        s->setScale(place.scale);
        s->setRotation(place.rotation);
        root->addChild(s);
        sprites.push_back(s);
    }
    sprites[1]->setFlippedX(true);

    const test::Pixels untinted = render(root);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);

    // The same sources in a program of the test's own, which the renderer
    // does not know as the sprite program: drawn with its colour.
    auto* own = new GLProgram();
    ASSERT_TRUE(own->initWithByteArrays(shaders::positionTextureColorNoMVPVert, shaders::textureColorFrag));
    ASSERT_TRUE(own->link());
    own->updateUniforms();
    own->autorelease();
    for (Sprite* s : sprites) s->setGLProgramState(GLProgramState::create(own));
    const test::Pixels tinted = render(root);
    EXPECT_TRUE(untinted.rgba == tinted.rgba);

    // One tinted vertex in the batch: the whole batch keeps its colour.
    for (Sprite* s : sprites)
        s->setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    Sprite* red = Sprite::createWithTexture(plainTexture(8, 8));
    red->setPosition(4, 60);  // the top-left 8 x 8 pixels, clear of the others
    red->setColor(Color3B(255, 0, 0));
    root->addChild(red);
    test::Pixels p = render(root);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2u);  // two textures
    EXPECT_TRUE(pixelIs(p, 4, 4, Color4B(255, 0, 0, 255)));
    // Sharing the white sprites' texture, it joins their batch.
    red->setTexture(texture);
    red->setTextureRect(Rect(0, 0, 8, 8));
    p = render(root);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    int lit = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(p.at(x, y)[1], 0) << x << ", " << y;
            EXPECT_EQ(p.at(x, y)[2], 0) << x << ", " << y;
            lit += p.at(x, y)[0] > 0;
        }
    EXPECT_GT(lit, 0);
    root->removeChild(red);
    EXPECT_TRUE(render(root).rgba == untinted.rgba);

    // The sprite program compiled again from other sources draws those.
    GLProgram* shared = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(shared, nullptr);
    shared->reset();
    ASSERT_TRUE(shared->initWithByteArrays(shaders::positionTextureColorNoMVPVert,
                                           "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }"));
    ASSERT_TRUE(shared->link());
    shared->updateUniforms();
    p = render(root);
    EXPECT_TRUE(pixelIs(p, 20, 42, Color4B(0, 255, 0, 255)));
}

TEST_F(SpriteTest, UnchangedSpritesFollowWhatMovesAboveThem) {
    // The children keep their own transforms from frame to frame; only the
    // parent moves, so their quads must still be placed anew.
    Node* root = Node::create();
    Node* parent = Node::create();
    root->addChild(parent);
    Texture2D* texture = plainTexture(8, 8);
    Sprite* white = Sprite::createWithTexture(texture);
    Sprite* red = Sprite::createWithTexture(texture);
    red->setColor(Color3B(255, 0, 0));
    white->setPosition(8, 8);
    red->setPosition(24, 8);
    parent->addChild(white);
    parent->addChild(red);
    test::Pixels p = render(root);
    EXPECT_TRUE(pixelIs(p, 8, 55, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(pixelIs(p, 24, 55, Color4B(255, 0, 0, 255)));
    parent->setPosition(32, 32);
    p = render(root);
    EXPECT_TRUE(pixelIs(p, 8, 55, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(pixelIs(p, 40, 23, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(pixelIs(p, 56, 23, Color4B(255, 0, 0, 255)));
    // Nothing moves: the same picture again.
    EXPECT_TRUE(render(root).rgba == p.rgba);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
}

TEST_F(SpriteTest, OffScreenSpritesAreNotQueuedUnderTheDefaultCamera) {
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithTexture(plainTexture(8, 8));
    scene->addChild(s);
    s->setPosition(500, 500);
    director->runWithScene(scene);
    // The culling test asks the running scene's default camera.
    auto frame = [&]() {
        director->mainLoop(1.0f / 60);
        return readAll();
    };
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0u);
    frame();  // nothing moved: still outside, without a second test
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0u);
    s->setPosition(32, 32);
    const test::Pixels p = frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    EXPECT_TRUE(pixelIs(p, 32, 32, Color4B(255, 255, 255, 255)));
}

}  // namespace
}  // namespace cairn
