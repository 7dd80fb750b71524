// The document reader: primitives, header and names, documents read to
// exact trees, sub-documents and the managers, damaged documents.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DocumentTestSupport.h"
#include "editor-support/scenebuilder/CCBFile.h"
#include "extension/controls/ControlButton.h"
#include "menus/MenuItem.h"

namespace cairn {
namespace buildertest {
namespace readertest_cpp {

// Reads primitives straight from bytes.
class PrimitiveReader : public CCBReader {
public:
    // The bytes are copied and attached with no owner, so reads start at byte 0 with no document
    // header in the way, and the string passed in may be a temporary.
    explicit PrimitiveReader(const std::string& bytes) {
        auto data = std::make_shared<Data>();
        data->copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        attach(data, nullptr);
    }
    using CCBReader::currentByte;
};

// Turns pairs of hex digits into raw bytes and skips spaces, so "01 06 0006" gives the four bytes
// 01 06 00 06. Digits must come in pairs, because each step takes two characters. Zero bytes are
// kept, since the result is a std::string with its own length.
std::string hex(const char* text) {
    std::string out;
    for (const char* c = text; *c;) {
        if (*c == ' ') {
            ++c;
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(std::string(c, 2), nullptr, 16)));
        c += 2;
    }
    return out;
}

// "ibcc", version 5, the flag, the table ["CCNode"], no sequences, no
// auto-play, then one CCNode record (a controller "" when script-controlled)
// with `children` plain children.
std::string minimalDocument(bool js, int children = 0) {
    // The version and the counts use the integer codes of the primitive tests: 0C reads as 5, 02
    // as 1 and 06 as 2. The script form has two table strings, "CCNode" and an empty one, because
    // its records also name a controller by index. String lengths are plain two-byte numbers, high
    // byte first, hence 0006 before the six letters.
    std::string doc =
        hex("69626363 0C") + (js ? hex("01 06 0006") + "CCNode" + hex("0000") : hex("00 02 0006") + "CCNode");
    // 01 is the unsigned 0 for the number of sequences, 02 the signed -1 that stands for no
    // auto-play.
    doc += hex("01 02");
    // A record opens with the table index of its class, 01 for index 0. Under script control the
    // controller's index follows, 02 for index 1. Four more zeros come next, and the child count
    // ends the record.
    std::string record = hex("01") + (js ? hex("02") : "") + hex("01 01 01 01");
    // The codes for 0, 1 and 2, indexed by `children`, which therefore has to stay between 0 and
    // 2.
    const char* counts[] = {"01", "02", "06"};
    doc += record + hex(counts[children]);
    for (int i = 0; i < children; ++i) doc += record + hex("01");
    return doc;
}

}  // namespace readertest_cpp

using readertest_cpp::hex;
using readertest_cpp::PrimitiveReader;

// An integer is a run of n zero bits, a 1, then n more bits, taken from the low end of each byte;
// the last n + 1 bits form a code of at least 1. Unsigned values are the code minus 1: 14 is the
// bits 0 0 1 0 1, code 5, value 4. Signed values halve the code, and an even code is negative: 80
// 49 has seven zeros and code 201, giving 100, while 04 has code 4, giving -2.
TEST(BuilderPrimitives, DecodeTheStoredFormsAndConsumeTheirBytes) {
    struct Case {
        const char* bytes;
        char kind;  // u unsigned, s signed, f float, t text, b bool
        double number;
        const char* text;
        int consumed;
    };
    // The first byte of a float tells its form: 00 to 03 are the constants 0, 1, -1 and 0.5, 04 is
    // followed by a signed integer code, and 05 and 09 by four raw bytes, low byte first, so 00 00
    // 80 3F is 0x3F800000, or 1. Text has a two-byte length, high byte first. In 00 03 61 00 62
    // the string stops at the inner zero, yet all three bytes are consumed, or the next read would
    // start inside the text.
    const Case cases[] = {
        {"01", 'u', 0, "", 1},
        {"02", 'u', 1, "", 1},
        {"06", 'u', 2, "", 1},
        {"14", 'u', 4, "", 1},
        {"0C", 'u', 5, "", 1},
        {"80 00", 'u', 127, "", 2},
        {"00 01 00", 'u', 255, "", 3},
        {"01", 's', 0, "", 1},
        {"02", 's', -1, "", 1},
        {"06", 's', 1, "", 1},
        {"04", 's', -2, "", 1},
        {"14", 's', 2, "", 1},
        {"80 49", 's', 100, "", 2},
        {"00", 'f', 0, "", 1},
        {"01", 'f', 1, "", 1},
        {"02", 'f', -1, "", 1},
        {"03", 'f', 0.5, "", 1},
        {"04 02", 'f', -1, "", 2},
        {"04 80 49", 'f', 100, "", 3},
        {"05 00 00 80 3F", 'f', 1, "", 5},
        {"09 00 00 20 C1", 'f', -10, "", 5},
        {"00 03 61 62 63", 't', 0, "abc", 5},
        {"00 00", 't', 0, "", 2},
        {"00 03 61 00 62", 't', 0, "a", 5},
        {"07", 'b', 1, "", 1},
        {"00", 'b', 0, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + " as " + c.kind);
        // The extra 03 is the short form of the float 0.5. It reads back correctly only when the
        // primitive before it left the reader at the start of a byte, exactly after its own data.
        PrimitiveReader r(hex(c.bytes) + hex("03"));
        switch (c.kind) {
            case 'u':
                EXPECT_EQ(r.readInt(false), static_cast<int>(c.number));
                break;
            case 's':
                EXPECT_EQ(r.readInt(true), static_cast<int>(c.number));
                break;
            case 'f':
                EXPECT_FLOAT_EQ(r.readFloat(), static_cast<float>(c.number));
                break;
            case 't':
                EXPECT_EQ(r.readUTF8(), c.text);
                break;
            case 'b':
                EXPECT_EQ(r.readBool(), c.number != 0);
                break;
        }
        EXPECT_EQ(r.currentByte(), c.consumed);
        // The next primitive starts on the byte after.
        EXPECT_FLOAT_EQ(r.readFloat(), 0.5f);
        EXPECT_FALSE(r.hasFailed());
    }
}

// A failed read returns the zero value of its type, sets hasFailed() and logs where the data ran
// out. 05 00 00 announces a four-byte float with two bytes present, so it ends at byte 3; 00 05 61
// 62 promises five letters and ends at byte 4.
TEST(BuilderPrimitives, ReadsPastTheDataFailWithALogLine) {
    struct Case {
        const char* bytes;
        char kind;
        const char* line;
    };
    // The two long integer rows have 40 and 32 zero bits before their first 1. A 1 does follow,
    // but 32 zeros would already call for a 33-bit code, so the run itself is refused.
    const Case cases[] = {
        {"", 'u', "ends at byte 0"},
        {"00", 'u', "ends at byte 1"},
        {"00 00 00 00 00 01", 'u', "more than 31 leading zero bits"},
        {"00 00 00 00 01 00 00 00", 'u', "more than 31 leading zero bits"},
        {"05 00 00", 'f', "ends at byte 3"},
        {"04", 'f', "ends at byte 1"},
        {"00 05 61 62", 't', "ends at byte 4"},
        {"00", 't', "ends at byte 1"},
        {"", 'b', "ends at byte 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + " as " + c.kind);
        test::LogCapture log;
        PrimitiveReader r(hex(c.bytes));
        switch (c.kind) {
            case 'u':
                EXPECT_EQ(r.readInt(false), 0);
                break;
            case 'f':
                EXPECT_EQ(r.readFloat(), 0.0f);
                break;
            case 't':
                EXPECT_EQ(r.readUTF8(), "");
                break;
            case 'b':
                EXPECT_FALSE(r.readBool());
                break;
        }
        EXPECT_TRUE(r.hasFailed());
        EXPECT_TRUE(log.contains(c.line)) << log.lines().size();
        // Later reads give nothing and log nothing more.
        EXPECT_EQ(r.readInt(true), 0);
        // The failure sticks and only its first cause is logged, so code that reads several fields
        // can look at hasFailed() once, after the last of them.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// The bytes hold 31 zero bits (three zero bytes and the low seven bits of 80), a 1, then 31 ones,
// so the code is 0xFFFFFFFF and the value one less. That takes 63 bits, hence 8 bytes. One more
// zero would be refused.
TEST(BuilderPrimitives, ThirtyOneZerosStillDecode) {
    // 2^31 - 1 + 2^31 = the largest code held: unsigned 0xFFFFFFFE.
    PrimitiveReader r(hex("00 00 00 80 FF FF FF 7F"));
    EXPECT_EQ(static_cast<unsigned>(r.readInt(false)), 0xFFFFFFFEu);
    EXPECT_FALSE(r.hasFailed());
    EXPECT_EQ(r.currentByte(), 8);
}

// Plain string operations: no file has to exist. The suffix comparison heeds case, and a text
// shorter than the suffix, such as "ccbi" against ".ccbi", is simply no match.
TEST(BuilderPrimitives, PathHelpers) {
    EXPECT_EQ(CCBReader::lastPathComponent("ccb/anims/walk.plist"), "walk.plist");
    EXPECT_EQ(CCBReader::lastPathComponent("walk.plist"), "walk.plist");
    EXPECT_EQ(CCBReader::deletePathExtension("menus/shop.ccb"), "menus/shop");
    EXPECT_EQ(CCBReader::deletePathExtension("shop"), "shop");
    EXPECT_TRUE(CCBReader::endsWith("a.ccbi", ".ccbi"));
    EXPECT_FALSE(CCBReader::endsWith("a.CCBI", ".ccbi"));
    EXPECT_FALSE(CCBReader::endsWith("ccbi", ".ccbi"));
}

// The fixture's load() and loadBytes() leave the reader of the latest load in `last`, so what a
// test wants to know of that reader has to be asked before the next load.
class BuilderReader : public DocumentTest {};

// A wrong magic, or no data to hold one, gives null without a log line. A right magic with a
// version other than 5 gives null and a warning that names both numbers.
TEST_F(BuilderReader, HeaderFlagVersionAndMagic) {
    Node* plain = loadBytes(readertest_cpp::minimalDocument(false));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(last->isJSControlled());
    Node* js = loadBytes(readertest_cpp::minimalDocument(true));
    ASSERT_NE(js, nullptr);
    EXPECT_TRUE(last->isJSControlled());
    {
        test::LogCapture log;
        std::string v4 = readertest_cpp::minimalDocument(false);
        // Byte 4 is the first after the magic and holds the version code; hex 14 reads as 4.
        v4[4] = 0x14;
        EXPECT_EQ(loadBytes(v4), nullptr);
        EXPECT_TRUE(log.contains("WARNING! Incompatible ccbi file version (file: 4 reader: 5)"));
    }
    {
        test::LogCapture log;
        std::string reversed = readertest_cpp::minimalDocument(false);
        reversed.replace(0, 4, "ccbi");
        EXPECT_EQ(loadBytes(reversed), nullptr);
        EXPECT_EQ(loadBytes(""), nullptr);
        EXPECT_TRUE(log.lines().empty());
    }
}

// The extension is matched with its case: "main" and "main.ccbi" open the same file, but
// "main.CCBI" counts as a name without extension and becomes "main.CCBI.ccbi". The files have 1
// and 2 children, so the child count tells which one was opened.
TEST_F(BuilderReader, NamesGainTheExtensionUnlessTheyEndWithIt) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("main.ccbi", readertest_cpp::minimalDocument(false, 1)));
    ASSERT_TRUE(dir.write("main.CCBI.ccbi", readertest_cpp::minimalDocument(false, 2)));
    struct Case {
        const char* name;
        ssize_t children;
    };
    for (const Case& c : {Case{"main", 1}, Case{"main.ccbi", 1}, Case{"main.CCBI", 2}}) {
        SCOPED_TRACE(c.name);
        Node* root = load(dir.file(c.name).c_str());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getChildrenCount(), c.children);
    }
    EXPECT_EQ(load(""), nullptr);
    EXPECT_EQ(reader()->load(nullptr), nullptr);
}

TEST_F(BuilderReader, BaseLoaderConvertsPositionsSizesAndScales) {
    // The scale is static, not a setting of one reader, and takes effect while a document is read,
    // so it has to be set before load().
    CCBReader::setResolutionScale(2);
    test::LogCapture log;
    Node* root = load("nodes");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 11);
    EXPECT_EQ(child(root, 0)->getPosition(), Vec2(10, 30));
    EXPECT_EQ(child(root, 1)->getPosition(), Vec2(50, 25));
    EXPECT_EQ(child(root, 2)->getPosition(), Vec2(33, 5));
    EXPECT_EQ(child(root, 3)->getPosition(), Vec2(14, 18));
    EXPECT_EQ(child(root, 4)->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(child(root, 5)->getContentSize().equals(Size(90, 30)));
    EXPECT_TRUE(child(root, 6)->getContentSize().equals(Size(25, 20)));
    EXPECT_TRUE(child(root, 7)->getContentSize().equals(Size(10, 20)));
    EXPECT_TRUE(log.contains("Unknown CCB type."));
    EXPECT_FLOAT_EQ(child(root, 8)->getScaleX(), 3);
    EXPECT_FLOAT_EQ(child(root, 8)->getScaleY(), 4);
    // The animation manager keeps the scale as the document stores it, 1.5 and 2, while the node
    // got it multiplied by the resolution scale of 2, thus 3 and 4.
    const Value& base = last->getAnimationManager()->baseValueFor(child(root, 8), "scale");
    ASSERT_EQ(base.getType(), Value::Type::VECTOR);
    EXPECT_FLOAT_EQ(base.asValueVector()[0].asFloat(), 1.5f);
    EXPECT_FLOAT_EQ(base.asValueVector()[1].asFloat(), 2);
    EXPECT_EQ(base.asValueVector()[2].asInt(), 1);
    // Another platform: the position reader still moves the node, the tag
    // is read and dropped.
    EXPECT_EQ(child(root, 9)->getPosition(), Vec2(5, 6));
    EXPECT_EQ(child(root, 9)->getTag(), -1);
    Node* n = child(root, 10);
    EXPECT_EQ(n->getTag(), 42);
    EXPECT_FLOAT_EQ(n->getRotationSkewX(), 10);
    EXPECT_FLOAT_EQ(n->getRotationSkewY(), 20);
    EXPECT_FLOAT_EQ(n->getSkewX(), 3);
    EXPECT_FLOAT_EQ(n->getSkewY(), 4);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_FALSE(n->isVisible());
    EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
    // An unexpected property name costs a log line and the load goes on; an unexpected property
    // type fails the whole load, as HostileDocumentsFailWithALogLine shows.
    EXPECT_TRUE(log.contains("Unexpected property: 'where'!"));
    // Only the animated node went to the manager; no user objects remain
    // but the root's manager.
    EXPECT_EQ(root->getUserObject(), last->getAnimationManager());
    for (Node* c : root->getChildren()) EXPECT_EQ(c->getUserObject(), nullptr);
}

// Keyframe forms differ in size, so reading one wrongly would shift whatever follows it in the
// file. The base value, with an x of 7, is kept apart from the keyframes, which move the node to
// (5, 6).
TEST_F(BuilderReader, KeyframesOfEveryFormReadInStepAndPlay) {
    Node* root = load("keyframes");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), 5);
    auto* manager = last->getAnimationManager();
    const Value& base = manager->baseValueFor(root, "position");
    ASSERT_EQ(base.getType(), Value::Type::VECTOR);
    EXPECT_FLOAT_EQ(base.asValueVector()[0].asFloat(), 7);
    // A callback channel, but the list for scripts stays empty in a
    // document that is not script-controlled.
    CCBSequence* seq = manager->getSequences().at(0);
    ASSERT_NE(seq->getCallbackChannel(), nullptr);
    EXPECT_EQ(seq->getCallbackChannel()->getKeyframes().at(0)->getValue().asValueVector()[0].asString(), "onTap");
    EXPECT_TRUE(manager->getKeyframeCallbacks().empty());

    scene->addChild(root);
    manager->runAnimationsForSequenceNamed("move");
    frames(6);
    EXPECT_EQ(root->getPosition(), Vec2(5, 6));
    EXPECT_FLOAT_EQ(root->getRotation(), 20);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(root->getOpacity(), 200);
    EXPECT_EQ(root->getColor(), Color3B(4, 5, 6));
}

TEST_F(BuilderReader, CustomPropertiesAreOfferedToTheNode) {
    Node* root = load("custom");
    auto* node = dynamic_cast<AssignerNode*>(root);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->custom["level"].asInt(), 7);
    EXPECT_FLOAT_EQ(node->custom["speed"].asFloat(), 1.5f);
    EXPECT_TRUE(node->custom["boss"].asBool());
    EXPECT_EQ(node->custom["kind"].asString(), "orc");
    EXPECT_EQ(node->custom.size(), 4u);
}

// Names are resolved during the load against the target they give, the document root or the owner.
// An item whose name was resolved calls the owner when activated later and passes itself as the
// sender.
TEST_F(BuilderReader, OutletsAndCallbacksReachTheirTargets) {
    auto* owner = new RecordingOwner();
    owner->autorelease();
    Node* root = load("outlets", owner);
    auto* doc = dynamic_cast<AssignerNode*>(root);
    ASSERT_NE(doc, nullptr);
    // Document-root outlets go to the root, owner outlets to the owner,
    // depth first.
    ASSERT_EQ(doc->outlets.size(), 2u);
    EXPECT_EQ(doc->outlets[0].first, "self");
    EXPECT_EQ(doc->outlets[0].second, root);
    EXPECT_EQ(doc->outlets[1].first, "rootside");
    std::vector<std::string> names;
    for (auto& o : owner->outlets) names.push_back(o.first);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "inner", "item", "orphan", "button"}));

    auto* item = dynamic_cast<MenuItem*>(child(child(root, 2), 0));
    ASSERT_NE(item, nullptr);
    item->activate();
    ASSERT_EQ(owner->taps.size(), 1u);
    EXPECT_EQ(owner->taps[0], item);
    // An unresolved name leaves the item without a callback.
    dynamic_cast<MenuItem*>(child(child(root, 2), 1))->activate();
    EXPECT_EQ(owner->taps.size(), 1u);
    // The control block targets the document root, which resolves nothing.
    auto* button = dynamic_cast<extension::ControlButton*>(child(root, 3));
    ASSERT_NE(button, nullptr);
    button->sendActionsForControlEvents(extension::Control::EventType::TOUCH_UP_INSIDE);
    EXPECT_TRUE(owner->presses.empty());
    // No owner: target type 2 resolves nothing and nothing fails.
    EXPECT_NE(load("outlets"), nullptr);
}

TEST_F(BuilderReader, ScriptControlledDocumentKeepsItsListsForTheScripts) {
    Node* root = load("script");
    ASSERT_NE(root, nullptr);
    CCBReader* r = last;
    auto* manager = r->getAnimationManager();
    EXPECT_EQ(manager->getDocumentControllerName(), "MainCtl");
    ASSERT_EQ(manager->getKeyframeCallbacks().size(), 2u);
    // Target type and name joined by a colon. Type 2 is the owner, so "2:onEnd" is meant for the
    // owner.
    EXPECT_EQ(manager->getKeyframeCallbacks()[0].asString(), "1:onTap");
    EXPECT_EQ(manager->getKeyframeCallbacks()[1].asString(), "2:onEnd");
    CCBSequence* seq = manager->getSequences().at(0);
    ASSERT_NE(seq->getSoundChannel(), nullptr);
    const ValueVector& sound = seq->getSoundChannel()->getKeyframes().at(0)->getValue().asValueVector();
    EXPECT_EQ(sound[0].asString(), "ding.wav");
    EXPECT_FLOAT_EQ(sound[3].asFloat(), 0.5f);

    // Owner outlets depth first, then the embedded document's.
    std::vector<std::string> outlets;
    for (const Value& v : r->getOwnerOutletNames()) outlets.push_back(v.asString());
    EXPECT_EQ(outlets, (std::vector<std::string>{"a", "b", "c", "shopRoot", "shopItem"}));
    EXPECT_EQ(r->getOwnerOutletNodes().size(), 5);
    EXPECT_EQ(r->getOwnerOutletNodes().at(0), child(root, 0));
    ASSERT_EQ(manager->getDocumentOutletNames().size(), 1u);
    EXPECT_EQ(manager->getDocumentOutletNames()[0].asString(), "docOutlet");
    // A block of the document root with its stand-in event; a control
    // block of the owner with its events.
    ASSERT_EQ(manager->getDocumentCallbackNames().size(), 1u);
    EXPECT_EQ(manager->getDocumentCallbackNames()[0].asString(), "onPlay");
    EXPECT_EQ(manager->getDocumentCallbackNodes().at(0), child(root, 3));
    EXPECT_EQ(manager->getDocumentCallbackControlEvents()[0].asInt(), 1);
    std::vector<std::string> callbacks;
    for (const Value& v : r->getOwnerCallbackNames()) callbacks.push_back(v.asString());
    EXPECT_EQ(callbacks, (std::vector<std::string>{"onBuy"}));
    ASSERT_EQ(r->getOwnerCallbackControlEvents().size(), 1u);
    EXPECT_EQ(r->getOwnerCallbackControlEvents()[0].asInt(), 64);

    // Both document roots carry their managers, listed at the same index.
    Node* embedded = child(root, 5);
    ASSERT_EQ(r->getNodesWithAnimationManagers().size(), 2);
    // The order of the two entries is left open; what has to hold is that a node and its manager
    // stand at the same index.
    for (ssize_t i = 0; i < 2; ++i) {
        Node* n = r->getNodesWithAnimationManagers().at(i);
        EXPECT_TRUE(n == root || n == embedded);
        EXPECT_EQ(n->getUserObject(), r->getAnimationManagersForNodes().at(i));
    }
    EXPECT_NE(embedded->getUserObject(), root->getUserObject());
    EXPECT_EQ(r->getAnimationManagers()->size(), 2);
}

// The placeholder is a CCBFile node. When its sub-document loads, that document's root takes its
// place among the children and receives its placement and children. When the sub-document gives no
// node, the placeholder stays and the rest of the tree still loads.
TEST_F(BuilderReader, SubDocumentTakesThePlaceholdersPlace) {
    test::LogCapture log;
    Node* root = load("embed", nullptr, "ccb/");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 2);
    Node* embedded = child(root, 0);
    EXPECT_EQ(dynamic_cast<scenebuilder::CCBFile*>(embedded), nullptr);
    // The placeholder's placement, then only the extra property the
    // sub-document lists ("position"), not "scale".
    EXPECT_EQ(embedded->getPosition(), Vec2(30, 40));
    EXPECT_FLOAT_EQ(embedded->getRotation(), 15);
    EXPECT_FLOAT_EQ(embedded->getScaleX(), 2);
    EXPECT_FLOAT_EQ(embedded->getScaleY(), 2);
    EXPECT_EQ(embedded->getTag(), 9);
    EXPECT_TRUE(embedded->isVisible());
    EXPECT_TRUE(embedded->getContentSize().equals(Size(20, 10)));
    // Its own child, then the placeholder's.
    ASSERT_EQ(embedded->getChildrenCount(), 2);
    EXPECT_EQ(child(embedded, 1)->getTag(), 77);
    // Its manager is its user object and plays the auto-play sequence.
    auto* manager = dynamic_cast<scenebuilder::CCBAnimationManager*>(embedded->getUserObject());
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager, last->getAnimationManager());
    EXPECT_STREQ(manager->getRunningSequenceName(), "spin");
    EXPECT_TRUE(manager->getContainerSize(nullptr).equals(Size(200, 100)));
    EXPECT_EQ(root->getUserObject(), last->getAnimationManager());

    // A sub-document that gives no node: the placeholder stays, empty.
    Node* missing = child(root, 1);
    EXPECT_NE(dynamic_cast<scenebuilder::CCBFile*>(missing), nullptr);
    EXPECT_EQ(missing->getPosition(), Vec2(5, 5));
    EXPECT_EQ(missing->getChildrenCount(), 0);
    EXPECT_TRUE(log.contains("gave no node"));
}

// The sequence is running as soon as load() returns, but the child moves only with frames, once
// the tree is in the scene. Comparing with 0 keeps the test free of the exact frame step.
TEST_F(BuilderReader, AutoPlayRunsAfterTheLoad) {
    Node* root = load("ccb/menus/shop");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(last->getAnimationManager()->getRunningSequenceName(), "spin");
    scene->addChild(root);
    frames(3);
    EXPECT_GT(child(root, 0)->getPosition().x, 0);
}

// Nodes name their classes by index into a string table, so looking up the second document's
// indices in the first one's table would give wrong classes; the LayerColor shows that the table
// was replaced. The first root keeps its own manager as user object after the reader has moved on.
TEST_F(BuilderReader, EachDocumentHasItsOwnTableAndManager) {
    CCBReader* r = reader();
    Node* first = r->load("nodes");
    ASSERT_NE(first, nullptr);
    auto* firstManager = r->getAnimationManager();
    Node* second = r->load("layer_color");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(dynamic_cast<LayerColor*>(second), nullptr);
    EXPECT_TRUE(second->getContentSize().equals(Size(64, 32)));
    EXPECT_NE(r->getAnimationManager(), firstManager);
    EXPECT_EQ(r->getAnimationManager()->getRootNode(), second);
    EXPECT_EQ(first->getUserObject(), firstManager);
}

TEST_F(BuilderReader, AReaderMayOutliveTheTreesItRead) {
    for (const char* name : {"embed", "hostile/unknown_child"}) {
        SCOPED_TRACE(name);
        // Created with new and not autoreleased: draining the pool frees the tree, while the
        // reader, held by this one reference, stays until release().
        auto* r = new CCBReader(library);
        r->setCCBRootPath("ccb/");
        r->load(name);
        // The tree (or what a failed load made of it) goes first; the
        // managers must not touch it as they go after.
        drainPool();
        r->release();
    }
    // Read again after the first tree went.
    auto* r = new CCBReader(library);
    r->setCCBRootPath("ccb/");
    r->load("embed");
    drainPool();
    EXPECT_NE(r->load("embed"), nullptr);
    drainPool();
    r->release();
}

// The logged line has to name the cause. A table of 1 string has index 0 only, so index 5 is
// refused; nesting is cut off beyond 128.
TEST_F(BuilderReader, HostileDocumentsFailWithALogLine) {
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"hostile/self", "embeds itself"},
        {"hostile/ping", "embeds itself"},
        {"hostile/deep", "nest deeper than 128"},
        {"hostile/index", "string index 5 is past the table of 1 strings"},
        {"hostile/zeros", "more than 31 leading zero bits"},
        {"hostile/unknown_child", "no corresponding node loader for NoSuchClass"},
        {"hostile/unknown_type", "Unexpected property type: '40'!"},
        {"hostile/version4", "Incompatible ccbi file version (file: 4 reader: 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        EXPECT_EQ(load(c.name), nullptr);
        EXPECT_TRUE(log.contains(c.line));
        // Frees what the failed load left behind before the next document is read.
        drainPool();
    }
}

// Loads every strict prefix of a valid file, from 0 bytes to one less than the whole. Below 4
// bytes the magic is incomplete and the load stops silently, as for a wrong magic; from 4 on the
// magic is good, so the missing rest has to be logged.
TEST_F(BuilderReader, EveryCutOfADocumentFails) {
    const std::string whole = test::readFile(test::fixturePath("builder/outlets.ccbi"));
    ASSERT_GT(whole.size(), 40u);
    // Held across the pool drains of the loop.
    auto* owner = new RecordingOwner();
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        test::LogCapture log;
        auto data = std::make_shared<Data>();
        data->copy(reinterpret_cast<const unsigned char*>(whole.data()), static_cast<int64_t>(n));
        CCBReader* r = reader();
        EXPECT_EQ(r->loadFromData(data, owner, Size(480, 320)), nullptr);
        if (n >= 4) {
            EXPECT_FALSE(log.lines().empty());
        }
        drainPool();
    }
    // The uncut bytes do load, so the failures above come from the cuts.
    EXPECT_NE(loadBytes(whole), nullptr);
    owner->release();
}

// The root of an embedded document is seen by two readers, its own and the outer one, yet is to be
// reported once. The outer root comes last, after its subtree.
TEST_F(BuilderReader, ListenerHearsEveryNodeButEmbeddedRootsOnce) {
    struct Listener : scenebuilder::NodeLoaderListener {
        void onNodeLoaded(Node* node, NodeLoader*) override { nodes.push_back(node); }
        std::vector<Node*> nodes;
    } listener;
    auto* r = new CCBReader(library, nullptr, nullptr, &listener);
    r->autorelease();
    r->setCCBRootPath("ccb/");
    Node* root = r->load("embed");
    ASSERT_NE(root, nullptr);
    // Embedded root and its child (by the child reader), the placeholder's
    // child, the empty placeholder's none, the root.
    EXPECT_EQ(listener.nodes.back(), root);
    EXPECT_EQ(std::count(listener.nodes.begin(), listener.nodes.end(), child(root, 0)), 1);
    EXPECT_EQ(listener.nodes.size(), 4u);
}

}  // namespace buildertest
}  // namespace cairn
