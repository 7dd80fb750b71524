// Quads, batches, property lists and presets on a real GL context (texture
// names must differ), the pictures of fixed-dt frames, and systems off
// screen that draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "ParticleTestSupport.h"
#include "base/AutoreleasePool.h"
#include "files/FileUtils.h"
#include "particles/ParticleBatchNode.h"
#include "particles/ParticleExamples.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"
#include "scene2d/SpriteFrame.h"

using namespace cairn;

namespace {

// Draws particle systems into a small view and reads the pixels back, next to checks made directly
// on quads, atlas ranges and loaded lists. The base fixture supplies the director, the scene and
// the frame helpers; this one adds the folder that holds the lists and images, and fixes the
// random seed. Picture tests emit by hand or step with a fixed dt, so a run depends only on the
// seed and the order of random draws.
class ParticleQuadsTest : public layertest::PixelSceneTest {
protected:
    // The base set-up runs first. The fixed seed makes each test's emission repeat, which the
    // golden pictures depend on: an extra rand() before an emission would change them.
    void SetUp() override {
        PixelSceneTest::SetUp();
        FileUtils::getInstance()->addSearchPath(test::fixturePath("particles"), true);
        std::srand(1);
    }
    // Undoes SetUp in reverse, with the base last. The cached lookups go too, so that a later test
    // cannot get a path resolved through this folder.
    void TearDown() override {
        FileUtils::getInstance()->purgeCachedEntries();
        std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
        // The folder is erased both with and without the trailing slash, so either stored spelling
        // is caught. `paths` is a local copy, and the change takes effect only through
        // setSearchPaths.
        paths.erase(std::remove(paths.begin(), paths.end(), test::fixturePath("particles") + "/"), paths.end());
        paths.erase(std::remove(paths.begin(), paths.end(), test::fixturePath("particles")), paths.end());
        FileUtils::getInstance()->setSearchPaths(paths);
        PixelSceneTest::TearDown();
    }
    TextureCache* cache() { return director->getTextureCache(); }
    // Counts pixels in the half-open box from (x0, y0) up to but not including (x1, y1). Alpha is
    // ignored and the channel sum must pass 30: (10, 10, 10) is dark, (31, 0, 0) is lit.
    // Near-black edge texels therefore do not count.
    static int litPixels(const test::Pixels& p, int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color4B c = at(p, x, y);
                if (c.r + c.g + c.b > 30) ++lit;
            }
        return lit;
    }
};

// Spin turns clockwise for positive degrees. With size 10 the corners lie 5 from the centre, and a
// turn of 90 takes (x, y) to (y, -x): bottom left (-5, -5) lands at (-5, 5), bottom right (5, -5)
// at (-5, -5).
TEST_F(ParticleQuadsTest, RotatedQuadCorners) {
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(1);
    // Grouped quads are written in the node's own space, so the corners come out around the
    // origin.
    s->setPositionType(ParticleSystem::PositionType::GROUPED);
    s->setLife(1);
    s->setStartSize(10);
    s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    s->setStartSpin(90);
    s->setEndSpin(90);
    s->setStartColor(Color4F(1, 0.5f, 0.25f, 0.5f));
    s->setEndColor(Color4F(1, 0.5f, 0.25f, 0.5f));
    // Emits by hand and writes the quads with no time step, so the checks see the particle exactly
    // as it was born.
    s->addParticles(1);
    s->updateParticleQuads();
    const V3F_C4B_T2F_Quad& q = s->getQuads()[0];
    EXPECT_NEAR(q.bl.vertices.x, -5, 1e-4f);
    EXPECT_NEAR(q.bl.vertices.y, 5, 1e-4f);
    EXPECT_NEAR(q.br.vertices.x, -5, 1e-4f);
    EXPECT_NEAR(q.br.vertices.y, -5, 1e-4f);
    EXPECT_NEAR(q.tr.vertices.x, 5, 1e-4f);
    EXPECT_NEAR(q.tr.vertices.y, -5, 1e-4f);
    EXPECT_NEAR(q.tl.vertices.x, 5, 1e-4f);
    EXPECT_NEAR(q.tl.vertices.y, 5, 1e-4f);
    EXPECT_EQ(q.tl.colors.r, 255);
    // Colour floats are cut to bytes, not rounded: 0.5 * 255 = 127.5 gives 127.
    EXPECT_EQ(q.tl.colors.g, 127);
    EXPECT_EQ(q.tl.colors.a, 127);
    // Colours are baked into the quads when they are written, so the flag shows only after another
    // updateParticleQuads. Green becomes 0.5 * 0.5 * 255 = 63.75, cut to 63.
    s->setOpacityModifyRGB(true);
    s->updateParticleQuads();
    EXPECT_EQ(s->getQuads()[0].br.colors.g, 63) << "premultiplied by alpha";
    EXPECT_EQ(s->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 1>");
}

TEST_F(ParticleQuadsTest, NullTexturesAndFramesAreRefused) {
    test::LogCapture logs;
    ParticleSystemQuad* s = ParticleSystemQuad::create();
    EXPECT_EQ(s->getTotalParticles(), 150);
    EXPECT_EQ(s->getTexture(), nullptr);
    // Each null call has to leave the system as it was and return, since the same object is used
    // again below with a real texture.
    s->setTexture(nullptr);
    s->setTextureWithRect(nullptr, Rect(0, 0, 4, 4));
    s->setDisplayFrame(nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_TRUE(logs.contains("no texture given"));

    Texture2D* spot = cache()->addImage("spot.png");
    ASSERT_NE(spot, nullptr);
    s->setDisplayFrame(SpriteFrame::createWithTexture(spot, Rect(0, 0, 4, 8)));
    EXPECT_EQ(s->getTexture(), spot);
    // The frame is 4 wide and 8 high on an 8 by 8 texture, so the right edge is at u = 4 / 8 and
    // the bottom at v = 8 / 8; v grows downwards. Quad 149 is the last of the 150, and no particle
    // is alive: texture coordinates go to the whole array, not just to quads in use.
    EXPECT_FLOAT_EQ(s->getQuads()[149].tr.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(s->getQuads()[149].bl.texCoords.v, 1.0f);
}

TEST_F(ParticleQuadsTest, GrowingTheTotalKeepsTheOldArraysUntilTheNewOnesExist) {
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(10);
    s->setLife(2);
    s->setTexture(cache()->addImage("spot.png"));
    s->addParticles(10);
    // Kept to compare addresses: a refused growth must not even swap the array for an equal one.
    const V3F_C4B_T2F_Quad* before = s->getQuads();
    s->setTotalParticles(ParticleData::kMaxParticles + 1);
    EXPECT_EQ(s->getTotalParticles(), 10) << "refused: the old system is intact";
    EXPECT_EQ(s->getQuads(), before);
    EXPECT_EQ(s->getParticleCount(), 10u);

    s->setTotalParticles(40);
    EXPECT_EQ(s->getTotalParticles(), 40);
    EXPECT_EQ(s->getAllocatedParticles(), 40);
    // The rate follows the new total over the life: 40 / 2 = 20. The last new quad, 39, must also
    // have its texture coordinates, because stepping a particle is not what sets them.
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 20.0f);
    EXPECT_FLOAT_EQ(s->getQuads()[39].tr.texCoords.u, 1.0f);
    // Shrinking lowers the total only; the arrays keep their 40 slots.
    s->setTotalParticles(5);
    EXPECT_EQ(s->getAllocatedParticles(), 40);
}

// A child's atlas index is the sum of the totals of the children before it in z order, and each
// range has room for the child's total, not just for its live particles. Every add, reorder and
// removal has to renumber the others and move their quads along.
TEST_F(ParticleQuadsTest, BatchRangesStayContiguousThroughAddReorderAndRemove) {
    Texture2D* spot = cache()->addImage("spot.png");
    // Room for 8 quads against the 35 added below, so the atlas has to grow while children already
    // hold ranges in it.
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(spot, 8);
    auto make = [&](int total, const char* name) {
        ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(total);
        s->setTexture(spot);
        s->setName(name);
        return s;
    };
    ParticleSystemQuad* a = make(10, "a");
    ParticleSystemQuad* b = make(20, "b");
    ParticleSystemQuad* c = make(5, "c");
    // Set before the add, as the batch takes its blend function from the first child added. That
    // is `a`, even though `b` sorts in front of it.
    a->setBlendFunc(BlendFunc::ADDITIVE);
    batch->addChild(a, 1, 0);
    batch->addChild(b, 0, 0);
    batch->addChild(c, 1, 0);
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::ADDITIVE) << "the first child's blend function";
    EXPECT_EQ(sgtest::childNames(batch), (std::vector<std::string>{"b", "a", "c"})) << "equal z keep their order";
    // b (z 0, 20 quads) takes 0 to 19, a takes 20 to 29, and c takes 30 to 34, which makes 35 in
    // total.
    EXPECT_EQ(b->getAtlasIndex(), 0);
    EXPECT_EQ(a->getAtlasIndex(), 20);
    EXPECT_EQ(c->getAtlasIndex(), 30);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 35);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 35);
    EXPECT_EQ(a->getQuads(), nullptr) << "batched quads live in the atlas";

    // c's quads move with it.
    c->setLife(5);
    c->setPositionType(ParticleSystem::PositionType::GROUPED);
    c->setStartSize(2);
    c->addParticles(1);
    c->updateParticleQuads();
    // Copied by value, because the reorder moves the atlas contents and a reference would then
    // show another system's quad. Index 30 is the first slot of c.
    const V3F_C4B_T2F_Quad marked = batch->getTextureAtlas()->getQuads()[30];
    // c moves to the front: its 5 quads take 0 to 4, b shifts to 5 and a to 5 + 20 = 25. The
    // marked quad must turn up at index 0 without another updateParticleQuads.
    batch->reorderChild(c, -1);
    EXPECT_EQ(sgtest::childNames(batch), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(c->getAtlasIndex(), 0);
    EXPECT_EQ(b->getAtlasIndex(), 5);
    EXPECT_EQ(a->getAtlasIndex(), 25);
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[0].tl.vertices.x, marked.tl.vertices.x);
    batch->reorderChild(c, -1);
    EXPECT_EQ(c->getAtlasIndex(), 0) << "its own z: nothing";

    // Holds b past its removal, so its own quads can be read afterwards; the release below pairs
    // with it.
    b->retain();
    batch->removeChild(b, true);
    // With b's 20 quads gone the gap closes: a follows c's 5 directly, and 35 - 20 = 15 remain.
    EXPECT_EQ(a->getAtlasIndex(), 5);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 15);
    ASSERT_NE(b->getQuads(), nullptr) << "a removed child has its own quads again";
    EXPECT_EQ(b->getTexture(), spot);
    EXPECT_FLOAT_EQ(b->getQuads()[19].tr.texCoords.u, 1.0f);
    b->release();

    // From here on the arguments are bad: an index past the children, a null child, a slot far
    // behind the end, a particle index beyond the 15 quads and a child that is no particle system.
    // The batch must still hold exactly c and a afterwards.
    test::LogCapture logs;
    batch->removeChildAtIndex(7, true);
    EXPECT_TRUE(logs.contains("removeChildAtIndex"));
    EXPECT_FALSE(batch->insertChild(nullptr, 0));
    EXPECT_FALSE(batch->insertChild(make(3, "d"), 99));
    batch->disableParticle(1 << 20);
    batch->addChild(Node::create(), 0, 0);
    EXPECT_EQ(batch->getChildrenCount(), 2);
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(ParticleQuadsTest, ABatchWhoseAtlasCannotGrowRefusesTheChild) {
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(cache()->addImage("spot.png"), 4);
    // The plain class is used because its setTotalParticles raises the number without allocating
    // arrays. A quad system would refuse such a total itself, and the batch would never be asked
    // for the room.
    ParticleSystem* huge = ParticleSystem::createWithTotalParticles(8);
    // The total says more than any atlas can hold.
    huge->setTotalParticles(std::numeric_limits<int>::max());
    test::LogCapture logs;
    batch->addChild(huge, 0, 0);
    // The refusal has to come before anything is linked: no child entry, no parent pointer and no
    // quads counted in the atlas.
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(huge->getParent(), nullptr);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(logs.contains("cannot grow"));
}

TEST_F(ParticleQuadsTest, PlistValuesModesAndFailures) {
    ParticleSystemQuad* g = ParticleSystemQuad::create("gravity.plist");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getTotalParticles(), 40);
    EXPECT_EQ(g->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(g->getPosition(), Vec2(32, 16)) << "source position moves the node";
    EXPECT_EQ(g->getPosVar(), Vec2(6, 3));
    EXPECT_EQ(g->getGravity(), Vec2(0, -40));
    EXPECT_FLOAT_EQ(g->getTangentialAccel(), 7);
    EXPECT_TRUE(g->getRotationIsDir());
    // The rate is not a value of its own but total over life, so 20 with 40 particles corresponds
    // to a life of 2 seconds.
    EXPECT_FLOAT_EQ(g->getEmissionRate(), 20);
    EXPECT_FLOAT_EQ(g->getStartColorVar().g, 0.125f);
    EXPECT_FLOAT_EQ(g->getEndColorVar().a, 0.25f);
    EXPECT_FLOAT_EQ(g->getEndSpinVar(), 15);
    EXPECT_EQ(g->getBlendFunc(), BlendFunc::ADDITIVE);
    ASSERT_NE(g->getTexture(), nullptr);
    EXPECT_EQ(g->getYCoordFlipped(), 1);
    EXPECT_EQ(g->getResourceFile(), FileUtils::getInstance()->fullPathForFilename("gravity.plist"));

    ParticleSystemQuad* r = ParticleSystemQuad::create();
    // A value set before the read, which the list does not mention. Reading must overwrite it with
    // the default instead of leaving it, otherwise a reused system would mix two lists.
    r->setEndRadiusVar(7);
    ASSERT_TRUE(r->initWithFile("radius.plist"));
    EXPECT_EQ(r->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(r->getStartRadius(), 30.5f);
    EXPECT_FLOAT_EQ(r->getEndRadius(), 2.5f);
    EXPECT_EQ(r->getEndRadiusVar(), 0.0f) << "no minRadiusVariance: 0, not the old value";
    EXPECT_EQ(r->getYCoordFlipped(), -1);

    // A list that carries a config name takes another reading path: its radius is cut to an
    // integer, so it gives 30 where the unnamed radius list above gives 30.5.
    ParticleSystemQuad* n = ParticleSystemQuad::create("named.plist");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getConfigName(), "named emitter");
    EXPECT_EQ(n->getBlendFunc().src, 1u);
    EXPECT_EQ(n->getStartRadius(), 30.0f) << "a named list reads the radius as an integer";
    EXPECT_EQ(n->getEndRadius(), 2.0f);
    EXPECT_EQ(n->getRotatePerSecond(), 45.0f);
    EXPECT_EQ(n->getTexture(), nullptr) << "no texture named, no image embedded";

    test::LogCapture logs;
    // An emitter type that is neither gravity nor radius makes the whole creation fail with null,
    // not fall back to one of the two modes.
    EXPECT_EQ(ParticleSystemQuad::create("type2.plist"), nullptr);
    EXPECT_TRUE(logs.contains("emitter type 2"));
    {
        // Corrupt embedded data fails the read, and says nothing.
        test::LogCapture corrupt;
        EXPECT_EQ(ParticleSystemQuad::create("corrupt.plist"), nullptr);
        EXPECT_TRUE(corrupt.lines().empty()) << corrupt.lines().size() << " lines";
    }
    ParticleSystemQuad* missing = ParticleSystemQuad::create("no_such.plist");
    ASSERT_NE(missing, nullptr) << "an unreadable file reads as an empty list";
    EXPECT_EQ(missing->getTotalParticles(), 0);
    // A total of 0 leaves no room, so even a full second of stepping must pass without emitting.
    missing->update(1);
    EXPECT_EQ(missing->getParticleCount(), 0u);
}

TEST_F(ParticleQuadsTest, EmbeddedImagesAndTextureNames) {
    ParticleSystemQuad* e1 = ParticleSystemQuad::create("embedded.plist");
    ASSERT_NE(e1, nullptr);
    ASSERT_NE(e1->getTexture(), nullptr);
    EXPECT_EQ(e1->getTexture()->getPixelsWide(), 16);
    // An embedded image is cached under the list's full path followed by the texture name. Two
    // lists that embed different images under one name therefore do not share a texture, while
    // reading the same list twice does.
    const std::string key = FileUtils::getInstance()->fullPathForFilename("embedded.plist") + "embedded_spot.png";
    EXPECT_EQ(cache()->getTextureForKey(key), e1->getTexture());
    ParticleSystemQuad* e2 = ParticleSystemQuad::create("embedded.plist");
    EXPECT_EQ(e2->getTexture(), e1->getTexture()) << "one texture per key";

    // A list's folder wins over the folder the texture names.
    struct Case {
        const char* name;
        const char* dir;
        bool found;
    } cases[] = {
        {"fire.png", "fx/", true}, {"other/fire.png", "fx/", true}, {"fx/fire.png", "fx/", true},
        {"fx/fire.png", "", true}, {"fire.png", "", false},         {"other/fire.png", "", false},
    };
    // With a folder given, the folder part of the texture name is replaced: "other/fire.png" with
    // "fx/" is looked up as "fx/fire.png". With no folder the name is used as it stands, so
    // "fx/fire.png" is found and a bare "fire.png" is not.
    for (const Case& c : cases) {
        ValueMap dict;
        dict["maxParticles"] = 4;
        dict["textureFileName"] = c.name;
        ParticleSystemQuad* s = ParticleSystemQuad::create();
        ASSERT_TRUE(s->initWithDictionary(dict, c.dir)) << c.name;
        EXPECT_EQ(s->getTexture() != nullptr, c.found) << c.name << " in " << c.dir;
    }
    ParticleSystemQuad* fromFolder = ParticleSystemQuad::create("fx/fire.plist");
    ASSERT_NE(fromFolder, nullptr);
    // Compares pointers: the list in the folder must reach the same cache entry as a direct load,
    // not a second copy.
    EXPECT_EQ(fromFolder->getTexture(), cache()->addImage("fx/fire.png"));

    // A system in a batch keeps its texture and flip when it reads a list.
    Texture2D* spot = cache()->addImage("spot.png");
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(spot, 100);
    ParticleSystemQuad* child = ParticleSystemQuad::createWithTotalParticles(40);
    child->setTexture(spot);
    batch->addChild(child, 0, 0);
    // Read alone, this list sets the flip to -1, as the test before shows; inside the batch it
    // stays 1. The batch draws all its children with one texture, so a child may not bring in
    // another.
    ASSERT_TRUE(child->initWithFile("radius.plist"));
    EXPECT_EQ(child->getTexture(), spot);
    EXPECT_EQ(child->getYCoordFlipped(), 1);
}

TEST_F(ParticleQuadsTest, PresetsShareTheSpotAndComputeTheirRates) {
    ParticleFire* fire = ParticleFire::create();
    ParticleSun* sun = ParticleSun::create();
    ASSERT_NE(fire->getTexture(), nullptr);
    // The presets share one cache entry under a fixed key, so any number of them costs one 32
    // pixel wide texture.
    EXPECT_EQ(fire->getTexture(), sun->getTexture());
    EXPECT_EQ(cache()->getTextureForKey("/__firePngData"), fire->getTexture());
    EXPECT_EQ(fire->getTexture()->getPixelsWide(), 32);

    // The expected rates are worked out by hand. Fire with 250 gives 250 / 3 and with 100 gives
    // 100 / 3, so a preset created with its own total gets a rate to match.
    struct Case {
        ParticleSystemQuad* system;
        int total;
        float rate;
        BlendFunc blend;
    } cases[] = {
        {fire, 250, 250 / 3.0f, BlendFunc::ADDITIVE},
        {ParticleFire::createWithTotalParticles(100), 100, 100 / 3.0f, BlendFunc::ADDITIVE},
        {ParticleFireworks::create(), 1500, 1500 / 3.5f, BlendFunc::ALPHA_PREMULTIPLIED},
        {sun, 350, 350, BlendFunc::ADDITIVE},
        {ParticleGalaxy::create(), 200, 50, BlendFunc::ADDITIVE},
        {ParticleFlower::create(), 250, 62.5f, BlendFunc::ADDITIVE},
        {ParticleMeteor::create(), 150, 75, BlendFunc::ADDITIVE},
        {ParticleSpiral::create(), 500, 500 / 12.0f, BlendFunc::ALPHA_PREMULTIPLIED},
        {ParticleExplosion::create(), 700, 7000, BlendFunc::ALPHA_PREMULTIPLIED},
        {ParticleSmoke::create(), 200, 50, BlendFunc::ALPHA_PREMULTIPLIED},
        {ParticleSnow::create(), 700, 10, BlendFunc::ALPHA_PREMULTIPLIED},
        {ParticleRain::createWithTotalParticles(10), 10, 20, BlendFunc::ALPHA_PREMULTIPLIED},
    };
    const bool premultiplied = fire->getTexture()->hasPremultipliedAlpha();
    for (const Case& c : cases) {
        const std::string what = c.system->getDescription();
        EXPECT_EQ(c.system->getTotalParticles(), c.total) << what;
        EXPECT_NEAR(c.system->getEmissionRate(), c.rate, 1e-3f) << what;
        BlendFunc want = c.blend;
        // The expected blend depends on how the image was loaded: presets that are not additive
        // use the premultiplied function only if the texture's colours are premultiplied already,
        // else the plain alpha one.
        if (want == BlendFunc::ALPHA_PREMULTIPLIED && !premultiplied) want = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        EXPECT_EQ(c.system->getBlendFunc(), want) << what;
        EXPECT_EQ(c.system->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE) << what;
        EXPECT_EQ(c.system->getEmitterMode(), ParticleSystem::Mode::GRAVITY) << what;
    }
    EXPECT_FALSE(sun->isOpacityModifyRGB()) << "additive before the texture";
    // Index 2 is the fireworks row, so this check depends on the order of the table.
    EXPECT_EQ(cases[2].system->getPosVar(), Vec2::ZERO) << "fireworks start at the node's origin";
    // The middle of the 64 wide view, and 10 above its top edge, so that flakes fall into view.
    EXPECT_EQ(ParticleSnow::create()->getPosition(), Vec2(32, 74));

    // The explosion's full count comes out in its first frames, then it
    // only fades.
    ParticleExplosion* boom = ParticleExplosion::create();
    // At 7000 per second the 700 particles need 0.1 s, which is 6 frames of 1/60; 8 frames pass
    // that point. The count is still full because none has died by then, and the emitter has
    // already stopped.
    for (int i = 0; i < 8; ++i) boom->update(1.0f / 60);
    EXPECT_EQ(boom->getParticleCount(), 700u);
    EXPECT_FALSE(boom->isActive());
}

// One still particle of size 8 at the node's origin, emitted where the
// node stands.
ParticleSystemQuad* stillParticle(Texture2D* texture, ParticleSystem::PositionType type) {
    // Size 8 puts the quad's edges 4 from the particle's centre. The tests below rely on it: at x
    // = -3 the quad spans -7 to 1 and reaches into view, at x = -20 it ends at -16.
    return particletest::stillParticle(texture, type, 8);
}

// The particle is emitted with the system at `emitAt` under its parent; then
// the case moves things and a frame steps and draws.
TEST_F(ParticleQuadsTest, WhatLiesOffScreenQueuesNoDraw) {
    using Type = ParticleSystem::PositionType;
    Texture2D* spot = cache()->addImage("spot.png");
    // `then` is null where nothing moves after the emission. What a move does depends on the type:
    // grouped particles go with the node, free ones stay in the world, and relative ones stay in
    // the parent's space, so they follow the parent but not the emitter. A system with a depth of
    // its own is not culled, even off screen.
    struct Case {
        const char* name;
        Type type;
        Vec2 emitAt;
        std::function<void(ParticleSystemQuad*, Node* parent)> then;
        size_t draws;
    } cases[] = {
        {"left", Type::GROUPED, Vec2(-20, 32), nullptr, 0},
        {"right", Type::GROUPED, Vec2(90, 32), nullptr, 0},
        {"below", Type::GROUPED, Vec2(32, -20), nullptr, 0},
        {"above", Type::GROUPED, Vec2(32, 90), nullptr, 0},
        {"reaching in from the left", Type::GROUPED, Vec2(-3, 32), nullptr, 1},
        {"grouped, moved off", Type::GROUPED, Vec2(32, 32), [](ParticleSystemQuad* s, Node*) { s->setPosition(-200, 32); }, 0},
        {"free, emitter moved off, the particle stays",
         Type::FREE, Vec2(32, 32), [](ParticleSystemQuad* s, Node*) { s->setPosition(-200, 32); }, 1},
        {"free, emitter moved in, the particle stays off",
         Type::FREE, Vec2(-100, 32), [](ParticleSystemQuad* s, Node*) { s->setPosition(32, 32); }, 0},
        {"relative, emitter moved off, the particle stays",
         Type::RELATIVE, Vec2(32, 32), [](ParticleSystemQuad* s, Node*) { s->setPosition(-200, 32); }, 1},
        {"relative, parent moved off, the particle follows",
         Type::RELATIVE, Vec2(32, 32), [](ParticleSystemQuad*, Node* parent) { parent->setPosition(-200, 0); }, 0},
        {"parent's scale brings it in",
         Type::GROUPED, Vec2(100, 100), [](ParticleSystemQuad*, Node* parent) { parent->setScale(0.25f); }, 1},
        {"parent's rotation takes it off",
         Type::GROUPED, Vec2(10, 40),
         [](ParticleSystemQuad*, Node* parent) {
             // A quarter turn about (32, 32) takes the particle at (10, 40) to (72, 22) or (-8,
             // 42), depending on the direction. Both lie more than 4 outside a 64 wide view.
             parent->setPosition(32, 32);
             parent->setRotation(90);
         },
         0},
        {"a depth of its own", Type::GROUPED, Vec2(-20, 32), [](ParticleSystemQuad* s, Node*) { s->setPositionZ(1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        ParticleSystemQuad* s = stillParticle(spot, c.type);
        s->setPosition(c.emitAt);
        parent->addChild(s);
        // The scene must be running before the emission, since a free particle records where the
        // node stands in the world at that moment. The steps use a dt of 0, so nothing ages or
        // drifts between emitting and drawing.
        render(parent);
        s->addParticles(1);
        frame(0);
        if (c.then) c.then(s, parent);
        frame(0);
        // Nothing else in the scene draws, so the renderer's batch count is this system's own and
        // must agree with its command count.
        EXPECT_EQ(director->getRenderer()->getDrawnBatches(), c.draws);
        EXPECT_EQ(static_cast<size_t>(s->getCommandCount()), c.draws);
    }

    // Batched, the batch draws the quads, off screen or not.
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(spot, 1);
    ParticleSystemQuad* batched = stillParticle(spot, Type::GROUPED);
    batched->setPosition(-20, 32);
    batch->addChild(batched);
    render(batch);
    batched->addParticles(1);
    frame(0);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u) << "batched";

    // Every camera judges by the same rule: one placed as the default
    // camera culls the same system, and one moved over it draws it.
    Scene* scene = Scene::create();
    Camera* other = Camera::create();
    // Flag and mask are both 2, so only this camera draws the system; the default camera does not
    // add to its command count.
    other->setCameraFlag(2);
    scene->addChild(other);
    ParticleSystemQuad* seen = stillParticle(spot, Type::GROUPED);
    seen->setPosition(-20, 32);
    seen->setCameraMask(2);
    scene->addChild(seen);
    director->replaceScene(scene);
    director->mainLoop(0);
    seen->addParticles(1);
    director->mainLoop(0);
    EXPECT_EQ(seen->getCommandCount(), 0) << "under another camera";
    // Moved 40 to the left the camera shows x from -40 to 24, which contains the quad from -24 to
    // -16.
    other->setPosition(other->getPosition() - Vec2(40, 0));
    director->mainLoop(0);
    EXPECT_EQ(seen->getCommandCount(), 1) << "under another camera moved over it";
}

TEST_F(ParticleQuadsTest, ASystemOffScreenComesBackAsItWas) {
    ParticleSystemQuad* s = stillParticle(cache()->addImage("spot.png"), ParticleSystem::PositionType::GROUPED);
    s->setTotalParticles(20);
    s->setPosVar(Vec2(20, 20));
    s->setPosition(32, 32);
    render(s);
    s->addParticles(20);
    const test::Pixels before = frame(0);
    // Guards the comparison below: two blank pictures would be equal too.
    ASSERT_GT(litPixels(before, 0, 0, 64, 64), 100);
    // The particles scatter at most 20 around the node, so at x = 300 the leftmost quad edge is at
    // 276, far outside the view.
    s->setPosition(300, 32);
    frame(0);
    EXPECT_EQ(s->getCommandCount(), 0);
    s->setPosition(32, 32);
    // Byte for byte the same picture: being culled for a frame must neither reset the system nor
    // use up random draws or time.
    EXPECT_EQ(frame(0).rgba, before.rgba);
}

// Of a system partly in view, the quads wholly outside what the camera
// shows are left out of its draw (each camera's draw by its own view), and
// the picture is the one of the quads that show, the edge's included. The
// quads themselves stay as the step wrote them.
TEST_F(ParticleQuadsTest, QuadsOutsideTheViewAreLeftOutOfTheDraw) {
    Texture2D* spot = cache()->addImage("spot.png");
    // With edges 4 from each centre, the one on the edge spans x from -3 to 5 and shows partly;
    // the other two end at x = -26 and begin at y = 86, wholly outside.
    const Vec2 inView(32, 32), onTheEdge(1, 20), offLeft(-30, 40), offTop(40, 90);
    // Places one particle at each point by moving the source before each single emission. The
    // total is set first to make room, and the rate is zeroed after it because changing the total
    // recomputes the rate.
    auto systemOf = [spot](std::initializer_list<Vec2> at) {
        ParticleSystemQuad* s = stillParticle(spot, ParticleSystem::PositionType::GROUPED);
        s->setTotalParticles(static_cast<int>(at.size()));
        s->setEmissionRate(0);
        for (const Vec2& p : at) {
            s->setSourcePosition(p);
            s->addParticles(1);
        }
        return s;
    };
    ParticleSystemQuad* shown = systemOf({inView, onTheEdge});
    render(shown);
    frame(0);
    const test::Pixels expected = frame(0);
    ASSERT_GT(litPixels(expected, 0, 16, 3, 24), 0) << "the edge's quad reaches in";

    // Hidden and visible particles alternate, so the draw cannot pass by taking just the front of
    // the quad array; it has to pick quads 1 and 3.
    ParticleSystemQuad* s = systemOf({offLeft, inView, offTop, onTheEdge});
    render(s);
    frame(0);
    const test::Pixels p = frame(0);
    // Two quads of two triangles each: 12 indices instead of the 24 that all four would need.
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 2u * 6);
    EXPECT_EQ(p.rgba, expected.rgba);
    EXPECT_FLOAT_EQ(s->getQuads()[0].bl.vertices.x, offLeft.x - 4) << "the quads the step wrote stay";

    // A camera over the left: its draw takes the quad off the left and the
    // edge's, and leaves the one the default camera saw.
    Scene* scene = Scene::create();
    Camera* other = Camera::create();
    other->setCameraFlag(2);
    other->setPosition(other->getPosition() - Vec2(40, 0));
    scene->addChild(other);
    ParticleSystemQuad* seen = systemOf({offLeft, inView, offTop, onTheEdge});
    seen->setCameraMask(2);
    scene->addChild(seen);
    director->replaceScene(scene);
    director->mainLoop(0);
    director->mainLoop(0);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 2u * 6) << "under a camera moved left";
    // The camera stands 40 to the left, so the particle at x = -30 appears around x = 10 on
    // screen, spanning 6 to 14 and 36 to 44 in height.
    EXPECT_GT(litPixels(readAll(), 8, 36, 13, 45), 0) << "the quad off the left, under that camera";
}

// A particle added while nothing steps draws the quad its slot kept from an
// earlier step: here on screen, though every quad the last step wrote is not.
TEST_F(ParticleQuadsTest, QuadsNoStepWroteStillDraw) {
    ParticleSystemQuad* s = stillParticle(cache()->addImage("spot.png"), ParticleSystem::PositionType::GROUPED);
    s->setTotalParticles(2);
    s->setPosition(32, 32);
    render(s);
    s->addParticles(2);
    frame(0);
    // The reset takes effect in the next step, so the frame after it is needed to bring the count
    // to 0. The quads at the centre remain in slots 0 and 1.
    s->resetSystem();
    frame(0);
    ASSERT_EQ(s->getParticleCount(), 0u);
    s->setSourcePosition(Vec2(-100, 0));
    // This particle takes slot 0, and the step writes its quad at 32 - 100 = -68, off screen. Slot
    // 1 still holds the centred quad from the first step.
    s->addParticles(1);
    EXPECT_EQ(litPixels(frame(0), 28, 28, 36, 36), 0);
    // While paused no step runs, so the second particle becomes live without its quad being
    // written. Culling that trusted only the bounds of the last step would skip the visible quad
    // in slot 1.
    director->pause();
    s->addParticles(1);
    const test::Pixels p = frame(0);
    // Resumed before the check, so the director does not stay paused whatever the outcome.
    director->resume();
    EXPECT_GT(litPixels(p, 28, 28, 36, 36), 20);
}

TEST_F(ParticleQuadsTest, FirePicture) {
    ParticleFire* fire = ParticleFire::createWithTotalParticles(80);
    fire->setPosition(32, 6);
    // Scales the preset down to the 64 pixel view. The 90 steps of 1/60 run it for 1.5 seconds,
    // and the golden picture holds for just this seed, these values and this step.
    fire->setStartSize(14);
    fire->setStartSizeVar(4);
    fire->setPosVar(Vec2(10, 4));
    fire->setSpeed(20);
    fire->setSpeedVar(6);
    render(fire);
    for (int i = 0; i < 90; ++i) frame(1.0f / 60);
    EXPECT_TRUE(test::matchesGolden("particles_fire", readAll()));
}

TEST_F(ParticleQuadsTest, BatchOfTwoPlistSystemsPicture) {
    Texture2D* spot = cache()->addImage("spot.png");
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(spot, 10);
    ParticleSystemQuad* left = ParticleSystemQuad::create("gravity.plist");
    ParticleSystemQuad* right = ParticleSystemQuad::create("radius.plist");
    ASSERT_TRUE(left && right);
    // Positions are set after loading, because a list moves its node to its own source position.
    left->setPosition(16, 48);
    right->setPosition(44, 28);
    batch->addChild(left, 0, 1);
    batch->addChild(right, 1, 2);
    // Both lists hold 40 particles, so the batch reserves 80 quads and its atlas grows from 10 on
    // the way.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 80);
    render(batch);
    for (int i = 0; i < 60; ++i) frame(1.0f / 60);
    EXPECT_TRUE(test::matchesGolden("particles_batch", readAll()));
}

TEST_F(ParticleQuadsTest, TwentyThousandParticlesAllDrawn) {
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(20000);
    s->setTexture(cache()->addImage("spot.png"));
    s->setPositionType(ParticleSystem::PositionType::GROUPED);
    s->setLife(100);
    s->setStartSize(1.5f);
    s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    s->setStartColor(Color4F(1, 1, 1, 1));
    s->setEndColor(Color4F(1, 1, 1, 1));
    s->setBlendFunc(BlendFunc::ADDITIVE);
    // The first 12000 on the left half, the rest on the right: past what
    // one command and 16-bit indices hold, every particle must be drawn.
    // (Not 16384 in one call: the generator's low bits repeat every 32768
    // draws, so x and y of such a batch fall on two lines.)
    s->setSourcePosition(Vec2(16, 32));
    // The spread reaches 16 to each side and 32 up and down, so the source at x = 16 fills columns
    // 0 to 32 over the full height, and the one at 48 fills the rest.
    s->setPosVar(Vec2(16, 32));
    s->addParticles(12000);
    s->setSourcePosition(Vec2(48, 32));
    s->addParticles(8000);
    ASSERT_EQ(s->getParticleCount(), 20000u);
    render(s);
    // The first frame switches to the scene; the second steps and draws.
    const test::Pixels p = frame(0);
    // 16-bit indices reach 65536 vertices, which is 16384 quads. 20000 particles therefore need a
    // second command, and the 3616 left over all belong to the right half.
    EXPECT_GE(s->getCommandCount(), 2);
    EXPECT_GT(litPixels(p, 0, 0, 32, 64), 32 * 64 * 9 / 10);
    // Starts at column 33, so that quads of the left half spilling over the middle do not count
    // for the right one.
    EXPECT_GT(litPixels(p, 33, 0, 64, 64), 31 * 64 * 9 / 10) << "the particles past the first command";
}

}  // namespace
