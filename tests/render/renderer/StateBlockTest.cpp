// State blocks mark what differs from the defaults; the default block
// mirrors GL so that bind and restore make only the calls that change
// something.
#include <gtest/gtest.h>

#include "core/Configuration.h"
#include "platform/GL.h"
#include "platform/GLRecorder.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"

using namespace cairn;

namespace {

using StateBlock = RenderState::StateBlock;

// Starts each test from a new default block, an invalidated state cache and one block of its own,
// then records GL calls. RenderState and glstate are process-wide, so without this reset a test
// would see the states the previous one left and its exact call lists would no longer match.
class StateBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // finalize comes first so that initialize builds a new default block whatever an earlier
        // test left.
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        block = StateBlock::create();
        // Holds the fixture's own reference until the release in TearDown.
        block->retain();
        // Created last, so that calls() starts with what the test body causes and not with the
        // set-up above.
        rec = std::make_unique<gl::Recorder>();
    }
    void TearDown() override {
        rec.reset();
        block->release();
        RenderState::finalize();
    }
    StateBlock* defaults() const { return StateBlock::getDefaultState(); }
    std::vector<std::string> calls() const { return rec->allTexts(); }

    StateBlock* block = nullptr;
    std::unique_ptr<gl::Recorder> rec;
};

// The bits describe the difference from the defaults, not the history of setter calls. Each case
// begins on a new block with bits 0, and setting a value back to its default has to clear the bit
// again.
TEST_F(StateBlockTest, SettersMarkWhatDiffersFromTheDefaults) {
    struct Case {
        const char* what;
        void (*change)(StateBlock*);
        long bits;
    };
    const Case cases[] = {
        {"blend off", [](StateBlock* b) { b->setBlend(false); }, StateBlock::RS_BLEND},
        {"blend off then on",
         [](StateBlock* b) {
             b->setBlend(false);
             // Blending is on by default, so this call clears the RS_BLEND bit that the call
             // before it set.
             b->setBlend(true);
         },
         0},
        {"depth write on", [](StateBlock* b) { b->setDepthWrite(true); }, StateBlock::RS_DEPTH_WRITE},
        {"depth test off", [](StateBlock* b) { b->setDepthTest(false); }, StateBlock::RS_DEPTH_TEST},
        {"cull on", [](StateBlock* b) { b->setCullFace(true); }, StateBlock::RS_CULL_FACE},
        {"cull front", [](StateBlock* b) { b->setCullFaceSide(GL_FRONT); }, StateBlock::RS_CULL_FACE_SIDE},
        {"clockwise", [](StateBlock* b) { b->setFrontFace(GL_CW); }, StateBlock::RS_FRONT_FACE},
        {"depth func", [](StateBlock* b) { b->setDepthFunction(GL_LEQUAL); }, StateBlock::RS_DEPTH_FUNC},
        {"src alpha then one, dst zero",
         [](StateBlock* b) {
             b->setBlendSrc(GL_SRC_ALPHA);
             b->setBlendSrc(GL_ONE);
         },
         0},
        {"src alpha then one, dst one minus src alpha",
         [](StateBlock* b) {
             // Source and destination share one bit. With the source back at GL_ONE the pair is
             // (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), which still differs from the default (GL_ONE,
             // GL_ZERO), so RS_BLEND_FUNC stays set.
             b->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
             b->setBlendSrc(GL_SRC_ALPHA);
             b->setBlendSrc(GL_ONE);
         },
         StateBlock::RS_BLEND_FUNC},
        {"blend func disable", [](StateBlock* b) { b->setBlendFunc(BlendFunc::DISABLE); }, 0},
    };
    for (const Case& c : cases) {
        StateBlock* b = StateBlock::create();
        EXPECT_EQ(b->getBits(), 0) << c.what;
        c.change(b);
        EXPECT_EQ(b->getBits(), c.bits) << c.what;
    }
}

// Keys and boolean texts are case-sensitive. "depthfunc" matches no key and leaves GL_LESS in
// place, while "TRUE" is not "true" and so switches blending off, although its default is on.
// Unknown values of a known key fall back to a fixed choice: GL_BACK for the cull side, and GL_ONE
// for a blend factor even where the default is GL_ZERO.
TEST_F(StateBlockTest, SetStateReadsMaterialTexts) {
    struct Case {
        const char* key;
        const char* value;
        // Getter for the state the row's key names. The lambdas capture nothing, so they convert
        // to plain function pointers, and boolean states are cast to int to share one signature.
        int (*read)(const StateBlock*);
        int expected;
    };
    const Case cases[] = {
        {"cullFaceSide", "front_and_back", [](const StateBlock* b) { return b->getCullFaceSide(); }, 0x0408},
        {"cullFaceSide", "sideways", [](const StateBlock* b) { return b->getCullFaceSide(); }, GL_BACK},
        {"frontFace", "cw", [](const StateBlock* b) { return b->getFrontFace(); }, GL_CW},
        {"blend", "TRUE", [](const StateBlock* b) { return static_cast<int>(b->isBlend()); }, 0},
        {"blend", "true", [](const StateBlock* b) { return static_cast<int>(b->isBlend()); }, 1},
        {"depthfunc", "GREATER", [](const StateBlock* b) { return b->getDepthFunction(); }, GL_LESS},
        {"depthFunc", "greater", [](const StateBlock* b) { return b->getDepthFunction(); }, GL_GREATER},
        {"blendSrc", "one_minus_constant_alpha", [](const StateBlock* b) { return b->getBlendSrc(); }, 0x8004},
        {"blendDst", "nonsense", [](const StateBlock* b) { return b->getBlendDst(); }, GL_ONE},
        {"depthWrite", "true", [](const StateBlock* b) { return static_cast<int>(b->isDepthWrite()); }, 1},
    };
    for (const Case& c : cases) {
        StateBlock* b = StateBlock::create();
        b->setState(c.key, c.value);
        EXPECT_EQ(c.read(b), c.expected) << c.key << " = " << c.value;
    }
}

TEST_F(StateBlockTest, BindAppliesOnlyWhatDiffersAndRestoreUndoesIt) {
    block->setCullFace(true);
    block->bind();
    // The first bind brought the default block in line with GL, so this one finds no difference
    // and adds no call. 2884 is GL_CULL_FACE.
    block->bind();
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnable(2884)"}));
    EXPECT_TRUE(defaults()->getBits() & StateBlock::RS_CULL_FACE);

    rec->clear();
    // The argument is a mask of states to leave alone; 0 restores every state that is marked in
    // the default block. The second call finds no bits left and does nothing.
    StateBlock::restore(0);
    StateBlock::restore(0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glDisable(2884)"}));
    EXPECT_EQ(defaults()->getBits() & StateBlock::RS_CULL_FACE, 0);
    EXPECT_FALSE(defaults()->isCullFace());
}

TEST_F(StateBlockTest, BindAndRestoreOfSeveralStates) {
    block->setDepthTest(false);
    block->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    block->setDepthWrite(true);
    block->bind();
    // The calls come in the order in which bind walks the states, not in the order of the setters:
    // blending (3042) with its function (770, 771) precedes the depth test (2929), which was set
    // first. The texts are compared exactly, so a reordering inside bind fails here.
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnable(3042)", "glBlendFunc(770, 771)", "glDisable(2929)",
                                                 "glDepthMask(1)"}));

    // Overriding every marked state leaves GL alone.
    rec->clear();
    StateBlock::restore(StateBlock::RS_DEPTH_TEST | StateBlock::RS_BLEND_FUNC | StateBlock::RS_DEPTH_WRITE);
    EXPECT_TRUE(calls().empty());

    // Restoring the blend function goes through the state cache, which
    // switches blending off for (GL_ONE, GL_ZERO) and sets GL's function.
    StateBlock::restore(0);
    // The same walk in reverse effect: each state goes back to its default, and the getters below
    // confirm that the default block followed GL.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"glDisable(3042)", "glBlendFunc(1, 0)", "glEnable(2929)", "glDepthMask(0)"}));
    EXPECT_TRUE(defaults()->isDepthTest());
    EXPECT_FALSE(defaults()->isDepthWrite());
    EXPECT_EQ(defaults()->getBlendSrc(), GL_ONE);
    EXPECT_EQ(defaults()->getBlendDst(), GL_ZERO);
}

TEST_F(StateBlockTest, CloneCopiesValuesAndBits) {
    block->setCullFace(true);
    block->setDepthFunction(GL_ALWAYS);
    // Written straight to the field, so no setter runs to mark a bit for it. The clone still has
    // to carry the value, which shows that the copy does not depend on the bits.
    block->_stencilFunctionRef = 3;
    StateBlock* copy = StateBlock::create();
    block->cloneInto(copy);
    EXPECT_TRUE(copy->isCullFace());
    EXPECT_EQ(copy->getDepthFunction(), GL_ALWAYS);
    EXPECT_EQ(copy->_stencilFunctionRef, 3);
    EXPECT_EQ(copy->getBits(), block->getBits());
}

TEST_F(StateBlockTest, WithoutTheDefaultBlockNothingIsApplied) {
    // From here on there is no default block to compare with. Setters on other blocks must still
    // work, and bind and restore must return without a GL call. TearDown calls finalize once more,
    // so a repeated call has to be harmless.
    RenderState::finalize();
    block->setCullFace(true);
    block->bind();
    StateBlock::restore(0);
    EXPECT_TRUE(calls().empty());
}

// The default block keeps no copy: it reads the GL state record, and what
// it is told of a direct GL change is the record's, with no GL call.
TEST_F(StateBlockTest, TheDefaultBlockIsTheRecord) {
    // These go through glstate, not through the default block, yet the block's getters and bits
    // report them at once.
    glstate::setDepthTest(false);
    glstate::setCullFace(true);
    EXPECT_FALSE(defaults()->isDepthTest());
    EXPECT_TRUE(defaults()->isCullFace());
    EXPECT_EQ(defaults()->getBits(), StateBlock::RS_DEPTH_TEST | StateBlock::RS_CULL_FACE);

    rec->clear();
    // Tells the record that GL already has these values. That is why the matching glstate calls
    // below make no GL call either.
    defaults()->setDepthFunction(GL_GEQUAL);
    defaults()->setCullFace(false);
    EXPECT_TRUE(calls().empty());
    glstate::setDepthFunc(GL_GEQUAL);
    glstate::setCullFace(false);
    EXPECT_TRUE(calls().empty()) << "already GL's, as told";

    // A block marking the same depth function sets only what it does not
    // claim back to the default; restore then puts back the rest.
    block->setDepthFunction(GL_GEQUAL);
    // At this point the record differs from the defaults in the depth test (off) and the depth
    // function (GL_GEQUAL). The block claims just the function, which already matches, so bind's
    // single call turns the depth test back on.
    block->bind();
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnable(2929)"}));
    rec->clear();
    StateBlock::restore(0);
    // 513 is GL_LESS, the default depth function and the last difference left.
    EXPECT_EQ(calls(), (std::vector<std::string>{"glDepthFunc(513)"}));
    EXPECT_EQ(defaults()->getBits(), 0);
}

}  // namespace
