// The skeleton runtime over the fixture atlas and skeleton (written by
// tests/fixtures/spine/make_fixtures.py): exact parsed values, world
// transforms, clipping, the animation state's event order, and bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "TestSupport.h"
#include "renderer/Texture2D.h"
#include "spine-runtime/Spine.h"
#include "spine-runtime/Timelines.h"

namespace cairn {
namespace spineruntimetest {

// Multiplying degrees by this gives the radians that std::cos and std::sin take; 30 * kDeg is
// about 0.5236.
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

// Gives each test its own atlas, loader, JSON reader, model and posed skeleton. The later objects
// lean on the earlier ones: the loader is made from the atlas, attachments in the model point at
// atlas regions, and the skeleton is made from the model.
class SpineRuntimeTest : public layertest::PixelSceneTest {
protected:
    // The ASSERTs return early. gtest then skips the test body but still runs TearDown, so the
    // members not yet reached keep their nullptr initial values.
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        atlas = spAtlas_createFromFile(test::fixturePath("spine/hero.atlas").c_str(), nullptr);
        ASSERT_NE(atlas, nullptr);
        loader = spAtlasAttachmentLoader_create(atlas);
        json = spSkeletonJson_create(loader);
        data = spSkeletonJson_readSkeletonDataFile(json, test::fixturePath("spine/hero.json").c_str());
        ASSERT_NE(data, nullptr) << json->error;
        skeleton = spSkeleton_create(data);
    }
    // Disposal runs in the reverse order of creation, since each object may still point into the
    // one made before it. The base class is torn down last because its SetUp ran first.
    void TearDown() override {
        spSkeleton_dispose(skeleton);
        spSkeletonData_dispose(data);
        spSkeletonJson_dispose(json);
        spAttachmentLoader_dispose(loader);
        spAtlas_dispose(atlas);
        layertest::PixelSceneTest::TearDown();
    }
    // Reads through the shared reader, so json->scale applies to the result and json->error holds
    // the reason after a null return. A model returned here belongs to the caller, which disposes
    // it separately from `data`.
    spSkeletonData* readJson(const std::string& text) {
        return spSkeletonJson_readSkeletonData(json, text.data(), static_cast<int>(text.size()));
    }

    spAtlas* atlas = nullptr;
    spAtlasAttachmentLoader* loader = nullptr;
    spSkeletonJson* json = nullptr;
    spSkeletonData* data = nullptr;
    spSkeleton* skeleton = nullptr;
};

TEST_F(SpineRuntimeTest, AtlasPagesAndRegionsParseToExactValues) {
    // ASSERT rather than EXPECT, because pages[0] is indexed straight after and would be out of
    // bounds in an empty list.
    ASSERT_EQ(atlas->pages.size(), 1u);
    const spAtlasPage* page = atlas->pages[0];
    EXPECT_EQ(page->name, "hero.png");
    EXPECT_EQ(page->format, SP_ATLAS_RGBA8888);
    EXPECT_EQ(page->minFilter, SP_ATLAS_LINEAR);
    EXPECT_EQ(page->magFilter, SP_ATLAS_MIPMAP_LINEAR_NEAREST);
    EXPECT_EQ(page->uWrap, SP_ATLAS_REPEAT);
    EXPECT_EQ(page->vWrap, SP_ATLAS_CLAMPTOEDGE);
    ASSERT_NE(page->rendererObject, nullptr);
    EXPECT_EQ(page->width, 64);
    EXPECT_EQ(page->height, 64);
    // The hook sets the page's filters on its texture.
    auto* texture = static_cast<Texture2D*>(page->rendererObject);
    EXPECT_EQ(texture->getPixelsWide(), 64);

    ASSERT_EQ(atlas->regions.size(), 3u);
    // The expected uvs are the pixel rectangle divided by the 64 px page: arm starts at x = 32, so
    // u = 32 / 64 = 0.5 and u2 = (32 + 32) / 64 = 1. Arm is the one region with a stripped border,
    // so its original size (40x36) and offset (2, 3) differ from the packed 32x32 at offset zero.
    struct Want {
        const char* name;
        int x, y, w, h, ow, oh, ox, oy, index;
        bool rotate;
        float u, v, u2, v2;
    } want[] = {
        {"body", 0, 0, 32, 32, 32, 32, 0, 0, -1, false, 0, 0, 0.5f, 0.5f},
        {"arm", 32, 0, 32, 32, 40, 36, 2, 3, 4, false, 0.5f, 0, 1, 0.5f},
        {"fx", 0, 32, 32, 32, 32, 32, 0, 0, -1, true, 0, 0.5f, 0.5f, 1},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.name);
        const spAtlasRegion* r = spAtlas_findRegion(atlas, w.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->page, page);
        // Comparing whole vectors prints every field when one is wrong. Exact equality also works
        // for the float uvs below, as halves are represented exactly in binary.
        EXPECT_EQ(std::vector<int>({r->x, r->y, r->width, r->height, r->originalWidth, r->originalHeight, r->offsetX,
                                    r->offsetY, r->index}),
                  std::vector<int>({w.x, w.y, w.w, w.h, w.ow, w.oh, w.ox, w.oy, w.index}));
        EXPECT_EQ(r->rotate, w.rotate);
        EXPECT_EQ(std::vector<float>({r->u, r->v, r->u2, r->v2}), std::vector<float>({w.u, w.v, w.u2, w.v2}));
    }
    EXPECT_EQ(spAtlas_findRegion(atlas, "nothing"), nullptr);
}

TEST_F(SpineRuntimeTest, SkeletonDataParsesToExactValues) {
    ASSERT_EQ(data->bones.size(), 3u);
    const spBoneData* b2 = spSkeletonData_findBone(data, "b2");
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->parent, spSkeletonData_findBone(data, "b1"));
    // These are setup values local to the parent b1: 20 along it and turned 45 degrees from it.
    // The world transform test builds its expected numbers on them.
    EXPECT_EQ(std::vector<float>({b2->x, b2->y, b2->rotation, b2->scaleX, b2->scaleY, b2->length}),
              std::vector<float>({20, 0, 45, 2, 1, 10}));

    ASSERT_EQ(data->slots.size(), 4u);
    const spSlotData* arm = data->slots[1];
    EXPECT_EQ(arm->name, "arm");
    // Colour channels are bytes scaled to 0..1, so 128 becomes 128 / 255, about 0.502, and not
    // 0.5.
    EXPECT_FLOAT_EQ(arm->color.a, 128 / 255.0f);
    const spSlotData* fx = data->slots[2];
    EXPECT_EQ(fx->blendMode, SP_BLEND_MODE_ADDITIVE);
    EXPECT_TRUE(fx->hasDarkColor);
    EXPECT_EQ(std::vector<float>({fx->darkColor.r, fx->darkColor.g, fx->darkColor.b}), std::vector<float>({1, 0, 0}));
    // Slots without a dark colour must say so through the flag, since a stored darkColor value
    // alone cannot tell "none" from black.
    EXPECT_FALSE(arm->hasDarkColor);
    EXPECT_EQ(data->slots[3]->blendMode, SP_BLEND_MODE_SCREEN);

    ASSERT_NE(data->defaultSkin, nullptr);
    // A skin is keyed by slot index and name together, so the 0 here is the body slot's position
    // in data->slots.
    auto* body = static_cast<spRegionAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "body"));
    ASSERT_NE(body, nullptr);
    // static_cast checks nothing at run time, so the type is asserted before the fields that exist
    // only on a region are relied on.
    ASSERT_EQ(body->type, SP_ATTACHMENT_REGION);
    EXPECT_EQ(body->rendererObject, spAtlas_findRegion(atlas, "body"));
    // 32x16 rotated a quarter turn about (4, 2): bottom-left lands at (12, -14).
    EXPECT_NEAR(body->offset[0], 12, 1e-4);
    // Worked out: the unrotated corner is (-16, -8), a quarter turn makes it (8, -16), and adding
    // (4, 2) gives (12, -14).
    EXPECT_NEAR(body->offset[1], -14, 1e-4);
    // The corners run bottom-left, top-left, top-right, bottom-right, the same order as `offset`.
    // v grows downwards on the page, so the bottom corners carry the larger v of 0.5.
    EXPECT_EQ(std::vector<float>(body->uvs, body->uvs + 8), std::vector<float>({0, 0.5f, 0, 0, 0.5f, 0, 0.5f, 0.5f}));
    auto* fxa = static_cast<spRegionAttachment*>(spSkin_getAttachment(data->defaultSkin, 2, "fx"));
    EXPECT_EQ(std::vector<float>({fxa->color.r, fxa->color.g, fxa->color.b}), std::vector<float>({1, 128 / 255.0f, 0}));

    auto* mesh = static_cast<spMeshAttachment*>(spSkin_getAttachment(data->defaultSkin, 1, "arm"));
    ASSERT_EQ(mesh->type, SP_ATTACHMENT_MESH);
    // Lengths here count floats, not vertices: four vertices of x and y make 8. The same holds for
    // hullLength, so all four vertices lie on the hull.
    EXPECT_EQ(mesh->worldVerticesLength, 8);
    EXPECT_EQ(mesh->triangles, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(mesh->hullLength, 8);
    // The uvs span the original 40x36 image, of which the page holds the
    // 32x32 stripped part 2 px from the left and 3 px from the bottom.
    const std::vector<float> armUVs{0.46875f, 0.546875f,  0.46875f, -0.015625f,
                                    1.09375f, -0.015625f, 1.09375f, 0.546875f};
    ASSERT_EQ(mesh->uvs.size(), armUVs.size());
    // Horizontally the image starts at 0.5 - 2/64 = 0.46875 and ends 40/64 later at 1.09375.
    // Vertically the bottom is 0.5 + 3/64 = 0.546875 and the top is 36/64 above it, at -0.015625.
    // Values outside arm's own rectangle, and even outside 0..1, are therefore expected: they
    // belong to the stripped border.
    for (size_t i = 0; i < armUVs.size(); ++i) EXPECT_NEAR(mesh->uvs[i], armUVs[i], 1e-6) << i;

    spSkin* alt = spSkeletonData_findSkin(data, "alt");
    ASSERT_NE(alt, nullptr);
    auto* linked = static_cast<spMeshAttachment*>(spSkin_getAttachment(alt, 1, "arm"));
    ASSERT_EQ(linked->type, SP_ATTACHMENT_LINKED_MESH);
    // The link must resolve to the very mesh object of the default skin, not to an equal copy,
    // while the triangle list is compared by content.
    EXPECT_EQ(linked->parentMesh, mesh);
    EXPECT_EQ(linked->triangles, mesh->triangles);
    // The linked mesh maps the parent's uvs into its own region (fx, rotated).
    EXPECT_EQ(linked->uvs.size(), 8u);
    EXPECT_EQ(linked->rendererObject, spAtlas_findRegion(atlas, "fx"));

    auto* clip = static_cast<spClippingAttachment*>(spSkin_getAttachment(data->defaultSkin, 3, "clip"));
    ASSERT_EQ(clip->type, SP_ATTACHMENT_CLIPPING);
    // The end slot is resolved to the slot object inside the same model; the clipping test relies
    // on this when it ends the clip at the misc slot.
    EXPECT_EQ(clip->endSlot, data->slots[3]);
    auto* path = static_cast<spPathAttachment*>(spSkin_getAttachment(data->defaultSkin, 3, "line"));
    EXPECT_TRUE(path->closed);
    EXPECT_EQ(path->lengths, std::vector<float>{3});
    auto* pt = static_cast<spPointAttachment*>(spSkin_getAttachment(data->defaultSkin, 3, "pt"));
    EXPECT_EQ(std::vector<float>({pt->x, pt->y, pt->rotation}), std::vector<float>({1, 2, 3}));

    // These are the event's own values. A firing has its own stringValue as well, which is how the
    // listener test sees both "step:left" and "step:right" from this one event.
    const spEventData* step = spSkeletonData_findEvent(data, "step");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->intValue, 1);
    EXPECT_EQ(step->floatValue, 0.5f);
    EXPECT_EQ(step->stringValue, "left");

    const spAnimation* walk = spSkeletonData_findAnimation(data, "walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->duration, 1.0f);
    // The queueing arithmetic in the listener test starts from this length of 0.5 s and from
    // walk's 1 s.
    EXPECT_EQ(spSkeletonData_findAnimation(data, "jump")->duration, 0.5f);
    // No animation is called "run"; the listener test uses that name too when it needs an unknown
    // one.
    EXPECT_EQ(spSkeletonData_findAnimation(data, "run"), nullptr);
}

TEST_F(SpineRuntimeTest, ScaleMultipliesLengthsNotAngles) {
    // The scale must be set before the read, because it is applied while the model is built. It
    // needs no reset, as each test has its own reader.
    json->scale = 2;
    spSkeletonData* scaled = spSkeletonJson_readSkeletonDataFile(json, test::fixturePath("spine/hero.json").c_str());
    ASSERT_NE(scaled, nullptr);
    const spBoneData* b2 = spSkeletonData_findBone(scaled, "b2");
    // The offset goes from 20 to 40 and the length from 10 to 20, while the 45 degree rotation and
    // the scale factor 2 stay. Scaling a factor as well would enlarge the bone twice.
    EXPECT_EQ(std::vector<float>({b2->x, b2->rotation, b2->scaleX, b2->length}), std::vector<float>({40, 45, 2, 20}));
    spSkeletonData_dispose(scaled);
}

// Everything a reader puts in the model, as text, so two readers of one
// skeleton can be compared whole.
std::string spineRuntimeDescribe(const spSkeletonData* d) {
    // The stream keeps its default precision, so floats are compared to six significant digits.
    // Both descriptions must be made with the same settings for the texts to match.
    std::ostringstream o;
    // A comma ends each number and a semicolon each list, so {1,2},{3} and {1},{2,3} give
    // different text.
    auto floats = [&](const std::vector<float>& v) {
        for (float f : v) o << f << ',';
        o << ';';
    };
    auto color = [&](const spColor& c) { o << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ';'; };
    o << d->version << '|' << d->hash << '|' << d->width << '|' << d->height << '\n';
    // Elements are written in stored order, so two models with the same bones in another order do
    // not match. A bone without a parent prints "-" in place of the name.
    for (const spBoneData* b : d->bones)
        o << "bone " << b->name << ' ' << (b->parent ? b->parent->name : "-") << ' ' << b->length << ' ' << b->x << ' '
          << b->y << ' ' << b->rotation << ' ' << b->scaleX << ' ' << b->scaleY << ' ' << b->shearX << ' ' << b->shearY
          << ' ' << b->transformMode << '\n';
    // The dark colour is written even when hasDarkColor is false, so the two readers must also
    // agree on the value they leave in an unused field.
    for (const spSlotData* s : d->slots) {
        o << "slot " << s->name << ' ' << s->boneData->name << ' ' << s->attachmentName << ' ' << s->blendMode << ' '
          << s->hasDarkColor << ' ';
        color(s->color);
        color(s->darkColor);
        o << '\n';
    }
    for (const spSkin* skin : d->skins)
        for (const auto& e : skin->entries) {
            // The entry's name is the key under which the skin finds the attachment, and the
            // attachment has a name of its own. Both are written because the two can differ.
            const spAttachment* a = e.attachment;
            o << "skin " << skin->name << ' ' << e.slotIndex << ' ' << e.name << ' ' << a->name << ' ' << a->type
              << ' ';
            // Regions and points get their own branches because the final else casts to
            // spVertexAttachment. An attachment type that does not derive from that needs a branch
            // before it.
            if (a->type == SP_ATTACHMENT_REGION) {
                auto* r = static_cast<const spRegionAttachment*>(a);
                // rendererObject prints as an address, so equal text means both readers picked the
                // same atlas region object. That works only for models read through one loader,
                // and the text differs from run to run.
                o << r->path << ' ' << r->rendererObject << ' ';
                color(r->color);
                floats(std::vector<float>(r->offset, r->offset + 8));
                floats(std::vector<float>(r->uvs, r->uvs + 8));
            } else if (a->type == SP_ATTACHMENT_POINT) {
                auto* p = static_cast<const spPointAttachment*>(a);
                o << p->x << ' ' << p->y << ' ' << p->rotation;
            } else {
                auto* v = static_cast<const spVertexAttachment*>(a);
                o << v->worldVerticesLength << ' ';
                for (int b : v->bones) o << b << ',';
                floats(v->vertices);
                if (a->type == SP_ATTACHMENT_MESH || a->type == SP_ATTACHMENT_LINKED_MESH) {
                    auto* m = static_cast<const spMeshAttachment*>(a);
                    o << m->path << ' ' << m->rendererObject << ' ' << m->hullLength << ' ' << m->width << ' '
                      << m->height << ' ' << (m->parentMesh ? m->parentMesh->name : "-") << ' ';
                    floats(m->uvs);
                    for (uint16_t t : m->triangles) o << t << ',';
                } else if (a->type == SP_ATTACHMENT_PATH) {
                    auto* p = static_cast<const spPathAttachment*>(a);
                    // The two flags are written without a separator, which stays unambiguous
                    // because a bool prints as exactly one digit.
                    o << p->closed << p->constantSpeed << ' ';
                    floats(p->lengths);
                } else if (a->type == SP_ATTACHMENT_CLIPPING) {
                    o << static_cast<const spClippingAttachment*>(a)->endSlot->name;
                }
            }
            o << '\n';
        }
    for (const spEventData* e : d->events)
        o << "event " << e->name << ' ' << e->intValue << ' ' << e->floatValue << ' ' << e->stringValue << '\n';
    for (const spAnimation* a : d->animations) {
        o << "animation " << a->name << ' ' << a->duration << '\n';
        // One timeline struct serves several kinds of timeline, so its lists are printed without
        // looking at the type; a list that a kind does not use simply adds nothing.
        for (const spTimeline* t : a->timelines) {
            o << "  timeline " << t->type << ' ' << t->index << ' ' << t->valuesPerFrame << ' ';
            floats(t->frames);
            for (const spCurve& c : t->curves)
                o << c.type << ':' << c.cx1 << ',' << c.cy1 << ',' << c.cx2 << ',' << c.cy2 << ' ';
            for (const std::string& n : t->names) o << '[' << n << ']';
            // The event is written by its data's name instead of its address, since each model
            // owns separate event objects.
            for (const spEvent* e : t->events)
                o << '{' << e->data->name << ' ' << e->time << ' ' << e->intValue << ' ' << e->floatValue << ' '
                  << e->stringValue << '}';
            // Each frame closes with a semicolon even when it moves nothing, so the number of
            // frames is compared along with the moves.
            for (const auto& moves : t->drawOrders) {
                for (const spDrawOrderMove& m : moves) o << m.slot << '>' << m.target << ',';
                o << ';';
            }
            o << '\n';
        }
    }
    return o.str();
}

TEST_F(SpineRuntimeTest, BinarySkeletonReadsIntoTheSameModelAsItsJson) {
    // Built on the same loader as the JSON reader, so both resolve attachments to the same atlas
    // regions and the addresses in the descriptions agree.
    spSkeletonBinary* binary = spSkeletonBinary_create(loader);
    // The second pass at scale 2 catches a length that one reader scales and the other leaves
    // alone; at scale 1 the two would look the same.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        json->scale = scale;
        binary->scale = scale;
        spSkeletonData* fromJson =
            spSkeletonJson_readSkeletonDataFile(json, test::fixturePath("spine/hero.json").c_str());
        spSkeletonData* fromBinary =
            spSkeletonBinary_readSkeletonDataFile(binary, test::fixturePath("spine/hero.skel").c_str());
        ASSERT_NE(fromJson, nullptr);
        ASSERT_NE(fromBinary, nullptr) << binary->error;
        std::string expected = spineRuntimeDescribe(fromJson);
        // Shows that the description reaches the animations. Without this, two texts that both
        // stopped short could match and the comparison would prove little.
        EXPECT_NE(expected.find("timeline"), std::string::npos);
        EXPECT_EQ(spineRuntimeDescribe(fromBinary), expected);
        spSkeletonData_dispose(fromJson);
        spSkeletonData_dispose(fromBinary);
    }
    spSkeletonBinary_dispose(binary);
}

TEST_F(SpineRuntimeTest, BadBinarySkeletonsFailWithALogLine) {
    // The good file is the base for two cases: cut in half, and with one byte added.
    const std::string hero = test::readFile(test::fixturePath("spine/hero.skel"));
    // The editor's header: no hash, the version, zero size, no nonessential
    // data; then a root bone of zeros with the given transform mode.
    const std::string head = std::string("\x01\x07") + "3.7.90" + std::string(9, '\0');
    // A string is led by its length plus one, as \x05 before the four letters of "root". Runs of
    // zeros come from std::string(n, '\0') because a literal appended as a C string ends at its
    // first zero byte. The version is a literal of its own in the header because a hex escape
    // swallows following hex digits, so "\x073" would be read as one escape.
    auto root = [&](char mode) { return head + "\x01\x05root" + std::string(32, '\0') + std::string(1, mode); };
    // One slot on the root: white, no dark colour, no attachment; its blend
    // mode follows.
    const std::string oneSlot =
        root(0) + "\x01\x02s" + std::string(5, '\0') + "\xff\xff\xff\xff" + std::string(1, '\0');
    // Each case goes wrong at one point and names the expected message with its path, such as
    // section, slot and attachment. The two runs of ff bytes lie on either side of a limit: the
    // five-byte one is still a number and fails as a count, while the six-byte one already fails
    // as a number.
    struct Case {
        const char* what;
        std::string bytes, error;
    } cases[] = {
        {"empty", "", "skeleton: truncated"},
        {"cut short", hero.substr(0, hero.size() / 2), "past the end of the file"},
        {"count past the end", head + "\xff\xff\xff\xff\x0f", "bones: a count runs past the end of the file"},
        {"six-byte varint", head + "\xff\xff\xff\xff\xff\x01", "bones: a number runs past five bytes"},
        {"NaN size", std::string("\x01\x07") + "3.7.90" + std::string("\x7f\xc0\x00\x00", 4) + std::string(5, '\0'),
         "skeleton: a number is not finite"},
        {"unknown transform mode", root(5), "bones: root: unknown transform mode 5"},
        {"unknown slot bone", root(0) + "\x01\x02s\x03", "slots: s: unknown bone 3"},
        {"unknown blend mode", oneSlot + "\x09", "slots: s: unknown blend mode 9"},
        {"unknown attachment type",
         oneSlot + std::string(4, '\0') + "\x01" + std::string(1, '\0') + "\x01\x02k" + std::string(1, '\0') + "\x07",
         "skins: default: s: k: unknown attachment type 7"},
        {"trailing bytes", hero + "x", "bytes after the skeleton"},
        // decoded fine, then refused by the model's own checks
        {"no bones", head + std::string(9, '\0'), "no bones"},
    };
    // One reader serves every case and each expects a different message, so a failed read must
    // replace the error left by the one before it.
    spSkeletonBinary* binary = spSkeletonBinary_create(loader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so that each case has a capture of its own.
        test::LogCapture log;
        // The length is passed explicitly because the bytes contain zeros.
        EXPECT_EQ(spSkeletonBinary_readSkeletonData(binary, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                    static_cast<int>(c.bytes.size())),
                  nullptr);
        // Half the file ends wherever the fixture's size puts it, so the element named in the
        // message is not fixed; only the reason is checked. The other cases compare the whole
        // message.
        if (std::string(c.what) == "cut short")
            EXPECT_NE(binary->error.find(c.error), std::string::npos) << binary->error;
        else
            EXPECT_EQ(binary->error, c.error);
        EXPECT_TRUE(log.contains("Spine: cannot read skeleton: " + binary->error));
    }
    spSkeletonBinary_dispose(binary);
}

// World matrix of a bone whose total rotation is `deg` and x scale `sx`.
void expectBone(const spBone* b, float wx, float wy, float deg, float sx) {
    SCOPED_TRACE(b->data->name);
    EXPECT_NEAR(b->worldX, wx, 1e-4);
    EXPECT_NEAR(b->worldY, wy, 1e-4);
    EXPECT_NEAR(b->a, sx * std::cos(deg * kDeg), 1e-5);
    EXPECT_NEAR(b->c, sx * std::sin(deg * kDeg), 1e-5);
    // The a/c column is the bone's x axis and carries the scale; the b/d column is its y axis and
    // carries none. The helper therefore suits only bones whose y scale is 1 and which have no
    // shear, with parents that do not scale them. For 75 degrees and sx 2, a is about 0.518 and c
    // about 1.932.
    EXPECT_NEAR(b->b, -std::sin(deg * kDeg), 1e-5);
    EXPECT_NEAR(b->d, std::cos(deg * kDeg), 1e-5);
}

TEST_F(SpineRuntimeTest, ChainWorldTransformsAtSetupAndHalfway) {
    spBone* root = spSkeleton_findBone(skeleton, "root");
    spBone* b1 = spSkeleton_findBone(skeleton, "b1");
    spBone* b2 = spSkeleton_findBone(skeleton, "b2");
    ASSERT_TRUE(root && b1 && b2);
    // No update call comes before this, so spSkeleton_create itself has to leave world transforms
    // that match the setup pose.
    expectBone(root, 0, 0, 0, 1);
    expectBone(b1, 10, 0, 30, 1);
    // b2 sits 20 along b1, which is turned 30 degrees: (10 + 17.32, 10) is about (27.32, 10). The
    // rotations add up to 30 + 45 = 75.
    expectBone(b2, 10 + 20 * std::cos(30 * kDeg), 20 * std::sin(30 * kDeg), 75, 2);

    // walk at 0.5: b1 turns 45 more, b2 moves 5 along b1.
    spAnimation_apply(spSkeletonData_findAnimation(data, "walk"), skeleton, -1, 0.5f, false, nullptr, 1);
    // Applying an animation changes only the local values; the matrices checked below stay at the
    // old pose until this call.
    spSkeleton_updateWorldTransform(skeleton);
    expectBone(b1, 10, 0, 75, 1);
    // The offset along b1 is now 20 + 5 = 25, and since b2 is a child, b1's extra 45 degrees carry
    // over to it: 75 + 45 = 120.
    expectBone(b2, 10 + 25 * std::cos(75 * kDeg), 25 * std::sin(75 * kDeg), 120, 2);

    // Half weight blends halfway from the current pose.
    spSkeleton_setToSetupPose(skeleton);
    spAnimation_apply(spSkeletonData_findAnimation(data, "walk"), skeleton, -1, 0.5f, false, nullptr, 0.5f);
    // Walk adds 45 degrees at 0.5, so half weight gives 30 + 45 / 2 = 52.5. This is the local
    // rotation, so no world update is needed first; the reset above matters, because the blend
    // starts from whatever pose the skeleton has.
    EXPECT_NEAR(b1->rotation, 52.5f, 1e-4);

    // Region world positions follow the bone: the body's bottom-left corner.
    spSkeleton_setToSetupPose(skeleton);
    spSkeleton_updateWorldTransform(skeleton);
    float w[8];
    spRegionAttachment_computeWorldVertices(static_cast<spRegionAttachment*>(skeleton->slots[0]->attachment), b1, w, 0,
                                            2);
    // The corner (12, -14) from the parsing test is turned by b1's 30 degrees and moved by its
    // position (10, 0), which gives about (27.39, -6.12).
    EXPECT_NEAR(w[0], 10 + 12 * std::cos(30 * kDeg) + 14 * std::sin(30 * kDeg), 1e-4);
    EXPECT_NEAR(w[1], 12 * std::sin(30 * kDeg) - 14 * std::cos(30 * kDeg), 1e-4);
    // Mesh positions at a stride of 6 write exactly the mesh's vertices.
    float strided[4 * 6 + 1];
    // A guard one past the last float of four vertices at six floats each. If it still holds 12345
    // after the call, nothing was written beyond index 23.
    strided[24] = 12345;
    spVertexAttachment_computeWorldVertices(static_cast<spVertexAttachment*>(skeleton->slots[1]->attachment),
                                            skeleton->slots[1], 0, 4 * 6, strided, 0, 6);
    EXPECT_EQ(strided[24], 12345);
    // The first mesh vertex is (-5, -5) in b2's space, so it is that point put through b2's world
    // matrix.
    EXPECT_NEAR(strided[0], b2->worldX + b2->a * -5 + b2->b * -5, 1e-4);
}

TEST_F(SpineRuntimeTest, CurvesSteppedAndBezier) {
    spAnimation* jump = spSkeletonData_findAnimation(data, "jump");
    spBone* root = spSkeleton_findBone(skeleton, "root");
    spBone* b1 = spSkeleton_findBone(skeleton, "b1");
    // The -1 is the previous time, which lies before the first frame; the final 1 is full weight,
    // so the result does not depend on the earlier pose.
    spAnimation_apply(jump, skeleton, -1, 0.25f, false, nullptr, 1);
    // Symmetric ease: the middle of the time is the middle of the value.
    EXPECT_NEAR(root->y, 10, 1e-3);
    EXPECT_NEAR(b1->rotation, 40, 1e-4);  // stepped: setup 30 + 10 until 0.5
    EXPECT_NEAR(b1->scaleX, 1.5f, 1e-5);
    EXPECT_NEAR(b1->shearX, 5, 1e-5);
    // Time runs backwards here. The pose has to follow from the new time alone, not from steps
    // added to the last pose.
    spAnimation_apply(jump, skeleton, 0.25f, 0.1f, false, nullptr, 1);
    // At a fifth of the time the ease (solved by hand: curve parameter 0.226)
    // has covered 0.128 of the way, against 0.2 for a straight line.
    EXPECT_NEAR(root->y, 0.128f * 20, 0.03f);
    // A stepped frame holds its value right up to the next key and changes at that key's own time,
    // so at exactly 0.5 the rotation is already 30 + 20 = 50.
    spAnimation_apply(jump, skeleton, 0.1f, 0.5f, false, nullptr, 1);
    EXPECT_NEAR(b1->rotation, 50, 1e-4);

    // The control points are (0.25, 0) and (0.75, 1). The curve must begin at 0 and finish at 1,
    // or the value would jump wherever one frame hands over to the next.
    spCurve c{SP_CURVE_BEZIER, 0.25f, 0, 0.75f, 1};
    EXPECT_NEAR(spCurve_evaluate(c, 0), 0, 1e-5);
    EXPECT_NEAR(spCurve_evaluate(c, 1), 1, 1e-5);
}

TEST_F(SpineRuntimeTest, SlotTimelinesSkinsAndDrawOrder) {
    spAnimation* walk = spSkeletonData_findAnimation(data, "walk");
    spSlot* fx = spSkeleton_findSlot(skeleton, "fx");
    spSlot* body = spSkeleton_findSlot(skeleton, "body");
    // The dark colour is a pointer on the slot and is dereferenced below, so it is asserted first.
    ASSERT_NE(fx->darkColor, nullptr);
    spAnimation_apply(walk, skeleton, -1, 0.5f, false, nullptr, 1);
    EXPECT_NEAR(fx->color.a, 1, 1e-5);  // twoColor keeps light alpha 1 after color's 0.5
    // The setup dark colour is (1, 0, 0); halfway through walk red has fallen to 0.5 and blue has
    // risen to 0.5.
    EXPECT_NEAR(fx->darkColor->r, 0.5f, 1e-5);
    EXPECT_NEAR(fx->darkColor->b, 0.5f, 1e-5);
    // drawOrder is a separate list of pointers to the same slots. fx, at index 2 in `slots`, is
    // drawn first now, while `slots` keeps its setup order.
    EXPECT_EQ(skeleton->drawOrder[0], fx);
    EXPECT_EQ(skeleton->drawOrder[1], body);
    EXPECT_NE(body->attachment, nullptr);
    spAnimation_apply(walk, skeleton, 0.5f, 0.8f, false, nullptr, 1);
    EXPECT_EQ(body->attachment, nullptr);

    spSkeleton_setToSetupPose(skeleton);
    // The reset must restore the order as well as the attachment that walk had removed from body.
    EXPECT_EQ(skeleton->drawOrder, skeleton->slots);
    EXPECT_EQ(body->attachment, spSkin_getAttachment(data->defaultSkin, 0, "body"));
    EXPECT_TRUE(spSkeleton_setSkinByName(skeleton, "alt"));
    // The slots look up their setup attachments again, this time with the alt skin set, which is
    // what the next two checks depend on.
    spSkeleton_setSlotsToSetupPose(skeleton);
    spSkin* alt = spSkeletonData_findSkin(data, "alt");
    EXPECT_EQ(body->attachment, spSkin_getAttachment(alt, 0, "body"));
    // The alt skin supplies body, but for fx the lookup falls back to the default skin.
    EXPECT_EQ(spSkeleton_findSlot(skeleton, "fx")->attachment, spSkin_getAttachment(data->defaultSkin, 2, "fx"));
    EXPECT_FALSE(spSkeleton_setSkinByName(skeleton, "missing"));
    // A failed lookup by name leaves the current skin in place; only the null name below removes
    // it.
    EXPECT_EQ(skeleton->skin, alt);
    EXPECT_TRUE(spSkeleton_setSkinByName(skeleton, nullptr));
    EXPECT_EQ(skeleton->skin, nullptr);
}

TEST_F(SpineRuntimeTest, ClippedSquareKeepsTheOverlapWithMatchingUVs) {
    spSlot* misc = spSkeleton_findSlot(skeleton, "misc");
    auto* clip = static_cast<spClippingAttachment*>(spSkeleton_getAttachmentForSlotIndex(skeleton, 3, "clip"));
    spSkeletonClipping* clipper = spSkeletonClipping_create();
    EXPECT_EQ(spSkeletonClipping_clipStart(clipper, misc, clip), 4);
    EXPECT_TRUE(spSkeletonClipping_isClipping(clipper));
    // A square from (-2, -2) to (2, 2) with u = (x + 2) / 4, v = (y + 2) / 4,
    // at a stride of 4 floats (x, y, u, v).
    const float verts[] = {-2, -2, 0, 0, -2, 2, 0, 1, 2, 2, 1, 1, 2, -2, 1, 0};
    const uint16_t tris[] = {0, 1, 2, 2, 3, 0};
    // Positions and uvs share one array: the uv pointer starts two floats in and both advance by 4
    // floats a vertex. 16 is the number of floats and 6 the number of indices.
    spSkeletonClipping_clipTriangles(clipper, verts, 16, tris, 6, verts + 2, 4);
    // These are references to the clipper's own buffers, so the next clipTriangles call replaces
    // what they show.
    const auto& cv = clipper->clippedVertices;
    const auto& uv = clipper->clippedUVs;
    const auto& ct = clipper->clippedTriangles;
    ASSERT_FALSE(ct.empty());
    ASSERT_EQ(ct.size() % 3, 0u);
    float area = 0;
    for (size_t t = 0; t < ct.size(); t += 3) {
        const float* a = &cv[ct[t] * 2u];
        const float* b = &cv[ct[t + 1] * 2u];
        const float* c = &cv[ct[t + 2] * 2u];
        // Half the cross product of two edges is a triangle's area, and the absolute value makes
        // the winding irrelevant. The sum must be 4, the 2x2 clip square inside the 4x4 input.
        // Missing pieces would lower it and overlapping ones would raise it.
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    }
    EXPECT_NEAR(area, 4, 1e-2);
    for (size_t i = 0; i < cv.size(); i += 2) {
        // Every output point must lie in the clip square from -1 to 1, with a little room for
        // rounding.
        EXPECT_LE(std::fabs(cv[i]), 1.001f);
        EXPECT_LE(std::fabs(cv[i + 1]), 1.001f);
        // New corners made on the clip edge need interpolated uvs, and the input's linear rule
        // still tells what they are: x = 1 must have u = (1 + 2) / 4 = 0.75.
        EXPECT_NEAR(uv[i], (cv[i] + 2) / 4, 1e-3);
        EXPECT_NEAR(uv[i + 1], (cv[i + 1] + 2) / 4, 1e-3);
    }
    // A triangle wholly outside leaves nothing.
    const float far[] = {5, 5, 0, 0, 6, 5, 0, 0, 5, 6, 0, 0};
    // The buffers still hold the square's result, so this also shows that each call starts afresh
    // instead of appending.
    spSkeletonClipping_clipTriangles(clipper, far, 12, tris, 3, far + 2, 4);
    EXPECT_TRUE(clipper->clippedTriangles.empty());
    // Only the end slot ends the clip.
    spSkeletonClipping_clipEnd(clipper, skeleton->slots[0]);
    EXPECT_TRUE(spSkeletonClipping_isClipping(clipper));
    spSkeletonClipping_clipEnd(clipper, misc);
    EXPECT_FALSE(spSkeletonClipping_isClipping(clipper));
    spSkeletonClipping_dispose(clipper);
}

// ---------------------------------------------------------------- animation state

struct Recorded {
    // One line per callback, in the order they came. The test clears the list after most checks,
    // so that the next one sees only new calls.
    std::vector<std::string> lines;
};

void recordEvent(spAnimationState* state, spEventType type, spTrackEntry* entry, spEvent* event) {
    // Indexed by the event type's number, so the names must stay in the order of the spEventType
    // values.
    static const char* const names[] = {"start", "interrupt", "end", "complete", "dispose", "event"};
    std::string line = std::string(names[type]) + " " + entry->animation->name;
    // Only a keyed animation event passes a spEvent; for the state's own changes the pointer is
    // null and the line ends at the animation's name.
    if (event) line += " " + event->data->name + ":" + event->stringValue;
    // The listener is a plain function with no captures, so the state's rendererObject carries the
    // pointer to the test's record.
    static_cast<Recorded*>(state->rendererObject)->lines.push_back(line);
}

TEST_F(SpineRuntimeTest, ListenerOrderForSetQueueAndMix) {
    spAnimationStateData* sd = spAnimationStateData_create(data);
    // A mix time belongs to one direction. Walk to jump blends over 0.2 s, while jump to walk
    // keeps no mix, which the queued part below depends on.
    ASSERT_TRUE(spAnimationStateData_setMixByName(sd, "walk", "jump", 0.2f));
    EXPECT_FALSE(spAnimationStateData_setMixByName(sd, "walk", "run", 0.2f));
    spAnimationState* state = spAnimationState_create(sd);
    Recorded rec;
    // The record and the listener must be in place before the first animation is set, because
    // "start" is reported inside that call and not at the next update.
    state->rendererObject = &rec;
    state->listener = recordEvent;
    // Mirrors one frame: update moves the time and switches entries, then apply poses the skeleton
    // and reports keyed events.
    auto step = [&](float dt) {
        spAnimationState_update(state, dt);
        spAnimationState_apply(state, skeleton);
    };

    spTrackEntry* walk = spAnimationState_setAnimationByName(state, 0, "walk", true);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"start walk"}));
    rec.lines.clear();
    step(0.5f);
    step(0.6f);  // wraps: the second step, then a complete
    EXPECT_EQ(rec.lines, std::vector<std::string>({"event walk step:left", "event walk step:right", "complete walk"}));
    rec.lines.clear();
    // The track time is now 1.3, or 0.3 into the second loop. The left step fires again here,
    // having not yet fired at 0.1 into this loop.
    step(0.2f);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"event walk step:left"}));
    rec.lines.clear();

    // Mixing: the old entry is interrupted now; it ends in the update after
    // the apply that reached the full mix.
    spTrackEntry* jump = spAnimationState_setAnimationByName(state, 0, "jump", false);
    EXPECT_EQ(jump->mixingFrom, walk);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"interrupt walk", "start jump"}));
    rec.lines.clear();
    step(0.1f);
    step(0.15f);  // mixed in fully by this apply
    // The mix time of 0.25 is past the 0.2 set for this pair, yet walk has not ended: the apply
    // that completes the mix still uses it, and only the next update lets it go.
    EXPECT_TRUE(rec.lines.empty());

    // Queued: walk follows jump's 0.5 s (no mix from jump to walk). Jump's
    // last stretch is applied, and completes, before walk takes over.
    spTrackEntry* queued = spAnimationState_addAnimationByName(state, 0, "walk", false, 0);
    // A delay of 0 asks for the end of the entry before it: jump's 0.5 s less a mix of 0.
    EXPECT_FLOAT_EQ(queued->delay, 0.5f);
    step(0.2f);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"end walk", "dispose walk"}));
    rec.lines.clear();
    step(0.1f);
    // Jump stands at 0.55, past the delay, but remains current for this step so that its final
    // pose is applied.
    EXPECT_EQ(spAnimationState_getCurrent(state, 0), jump);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"complete jump"}));
    rec.lines.clear();
    step(0.1f);
    EXPECT_EQ(spAnimationState_getCurrent(state, 0), queued);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"interrupt jump", "start walk"}));
    // Jump had run 0.25 + 0.2 + 0.1 + 0.1 = 0.65 s. Less the delay of 0.5, that leaves 0.15 s
    // already played in walk, so the time past the handover is not lost.
    EXPECT_NEAR(queued->trackTime, 0.15f, 1e-5);
    rec.lines.clear();
    // With no mix, jump still lasts through the apply in which it was replaced and ends one update
    // later. Walk reaches 0.25 and so passes its left step.
    step(0.1f);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"end jump", "dispose jump", "event walk step:left"}));
    rec.lines.clear();

    // An empty animation on track 1 and clearing both tracks.
    EXPECT_NE(spAnimationState_setEmptyAnimation(state, 1, 0.1f), nullptr);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"start <empty>"}));
    rec.lines.clear();
    // Tracks are cleared in order, each entry ending before it is disposed. The entry pointers
    // held by the test must not be used after this.
    spAnimationState_clearTracks(state);
    EXPECT_EQ(rec.lines, std::vector<std::string>({"end walk", "dispose walk", "end <empty>", "dispose <empty>"}));
    EXPECT_EQ(spAnimationState_getCurrent(state, 0), nullptr);
    EXPECT_EQ(spAnimationState_setAnimationByName(state, 0, "run", false), nullptr);
    EXPECT_EQ(spAnimationState_setAnimationByName(state, -1, "walk", false), nullptr);
    // The state goes before the data it was created from. The record is a local that outlives
    // both, so a callback during disposal would still find it.
    spAnimationState_dispose(state);
    spAnimationStateData_dispose(sd);
}

TEST_F(SpineRuntimeTest, EmptyAnimationMixesBackToTheSetupPose) {
    spAnimationStateData* sd = spAnimationStateData_create(data);
    spAnimationState* state = spAnimationState_create(sd);
    spBone* b1 = spSkeleton_findBone(skeleton, "b1");
    spAnimationState_setAnimationByName(state, 0, "walk", false);
    spAnimationState_update(state, 1);
    spAnimationState_apply(state, skeleton);
    // Walk turns b1 by 90 degrees over its full second: 30 + 90 = 120.
    EXPECT_NEAR(b1->rotation, 120, 1e-3);
    spAnimationState_setEmptyAnimation(state, 0, 0.5f);
    spAnimationState_update(state, 0.25f);
    spAnimationState_apply(state, skeleton);
    // Halfway through the 0.5 s mix, half of the 90 degrees remains: 30 + 45 = 75. With the mix
    // complete the bone must be back at 30, although the empty animation has no key for it.
    EXPECT_NEAR(b1->rotation, 75, 1e-3);
    spAnimationState_update(state, 0.25f);
    spAnimationState_apply(state, skeleton);
    EXPECT_NEAR(b1->rotation, 30, 1e-3);
    spAnimationState_dispose(state);
    spAnimationStateData_dispose(sd);
}

// ---------------------------------------------------------------- bad input

TEST_F(SpineRuntimeTest, BadSkeletonsFailWithALogLine) {
    // Fragments for the cases below. The mesh fragment starts with a comma and stops inside the
    // triangle list, so each case supplies the last index, the vertices and the closing brackets.
    const std::string bones = R"("bones":[{"name":"root"}])";
    const std::string slot = R"("slots":[{"name":"s","bone":"root"}])";
    const std::string mesh =
        R"(,"skins":{"default":{"s":{"m":{"type":"mesh","path":"body","uvs":[0,0,1,0,1,1],"triangles":[0,1,)";
    // Six uv floats mean three vertices, so index 7 is out of range, and four indices do not make
    // whole triangles. A vertex list of another length than the uvs is read as weights: a bone
    // count, then bone, x, y and weight for each. "1,9,0,0,1" thus names bone 9 in a skeleton that
    // has only bone 0.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"truncated", std::string(test::readFile(test::fixturePath("spine/hero.json")), 0, 900)},
        {"no bones", "{}"},
        {"second root", R"({"bones":[{"name":"root"},{"name":"x"}]})"},
        {"unknown parent", R"({"bones":[{"name":"root"},{"name":"x","parent":"y"}]})"},
        {"slot bone", "{" + bones + R"(,"slots":[{"name":"s","bone":"nope"}]})"},
        {"bad colour", "{" + bones + R"(,"slots":[{"name":"s","bone":"root","color":"ffzz00ff"}]})"},
        {"bad blend", "{" + bones + R"(,"slots":[{"name":"s","bone":"root","blend":"glow"}]})"},
        {"missing region", "{" + bones + "," + slot + R"(,"skins":{"default":{"s":{"nope":{}}}}})"},
        {"triangle index", "{" + bones + "," + slot + mesh + R"(7],"vertices":[0,0,1,0,1,1]}}}}})"},
        {"triangle count", "{" + bones + "," + slot + mesh + R"(2,0],"vertices":[0,0,1,0,1,1]}}}}})"},
        {"weighted bone", "{" + bones + "," + slot + mesh + R"(2],"vertices":[1,9,0,0,1, 1,0,0,0,1, 1,0,0,0,1]}}}}})"},
        {"weighted count", "{" + bones + "," + slot + mesh + R"(2],"vertices":[5,0,0,0,1]}}}}})"},
        // Counts and bone indices far outside int's range, negative or NaN-like.
        {"huge weighted count", "{" + bones + "," + slot + mesh + R"(2],"vertices":[3e10,0,0,0,1]}}}}})"},
        {"negative weighted count", "{" + bones + "," + slot + mesh + R"(2],"vertices":[-3e10,0,0,0,1]}}}}})"},
        {"fractional weighted count", "{" + bones + "," + slot + mesh + R"(2],"vertices":[1.5,0,0,0,1]}}}}})"},
        {"huge weighted bone",
         "{" + bones + "," + slot + mesh + R"(2],"vertices":[1,3e10,0,0,1, 1,0,0,0,1, 1,0,0,0,1]}}}}})"},
        {"negative weighted bone",
         "{" + bones + "," + slot + mesh + R"(2],"vertices":[1,-0.5e10,0,0,1, 1,0,0,0,1, 1,0,0,0,1]}}}}})"},
        {"animation bone", "{" + bones + R"(,"animations":{"a":{"bones":{"x":{"rotate":[]}}}}})"},
        {"frame order", "{" + bones + R"(,"animations":{"a":{"bones":{"root":{"rotate":[{"time":1},{"time":0}]}}}}})"},
        {"bad curve", "{" + bones + R"(,"animations":{"a":{"bones":{"root":{"rotate":[{"curve":[2,0,0,1]}]}}}}})"},
        {"unknown event", "{" + bones + R"(,"animations":{"a":{"events":[{"name":"x"}]}}})"},
        {"draw order",
         "{" + bones + "," + slot + R"(,"animations":{"a":{"drawOrder":[{"offsets":[{"slot":"s","offset":3}]}]}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        EXPECT_EQ(readJson(c.text), nullptr);
        EXPECT_TRUE(log.contains("Spine: cannot read skeleton")) << json->error;
        EXPECT_FALSE(json->error.empty());
    }
}

// A draw-order frame keeps only the slots it moves: 4,096 frames over 4,096
// slots, one move each, hold 4,096 moves (a full order a frame held 16.7
// million slots from a 175 KB file). Applied, each frame still gives the
// whole order: the moved slots in their places, the others in setup order
// in the gaps.
TEST_F(SpineRuntimeTest, DrawOrderFramesKeepOnlyTheirMovesAndApplyWhole) {
    // Used for both slots and frames, so frame f can move slot f and its time is f as well.
    const int n = 4096;
    std::ostringstream text;
    text << R"({"bones":[{"name":"root"}],"slots":[)";
    for (int i = 0; i < n; ++i) text << (i ? "," : "") << R"({"name":"s)" << i << R"(","bone":"root"})";
    text << R"(],"animations":{"many":{"drawOrder":[)";
    // The first half moves up one place and the second half down one, so neither s0 nor the last
    // slot is ever sent outside the list.
    for (int f = 0; f < n; ++f)
        text << (f ? "," : "") << R"({"time":)" << f << R"(,"offsets":[{"slot":"s)" << f << R"(","offset":)"
             << (f < n / 2 ? 1 : -1) << "}]}";
    // Five slots: frames 0-4 below, in order.
    text << R"(]},"five":{"drawOrder":[)"
         << R"({"time":0,"offsets":[{"slot":"s1","offset":2}]},)"
         << R"({"time":1,"offsets":[{"slot":"s0","offset":4},{"slot":"s4","offset":-4}]},)"
         << R"({"time":2,"offsets":[{"slot":"s2","offset":-2},{"slot":"s3","offset":-2}]},)"
         << R"({"time":3,"offsets":[]},{"time":4}]}}})";
    spSkeletonData* many = readJson(text.str());
    ASSERT_NE(many, nullptr) << json->error;
    spSkeleton* sk = spSkeleton_create(many);

    const spAnimation* big = spSkeletonData_findAnimation(many, "many");
    ASSERT_EQ(big->timelines.size(), 1u);
    size_t moves = 0;
    // Counts the stored moves over all frames; a frame that kept a full order would add 4,096
    // instead of 1.
    for (const auto& frame : big->timelines[0]->drawOrders) moves += frame.size();
    EXPECT_EQ(moves, static_cast<size_t>(n));
    spAnimation_apply(big, sk, -1, 3000, false, nullptr, 1);  // s3000 one place down
    // Frame 3000 is in the second half, so its offset is -1. s3000 takes place 2999, and s2999
    // fills the gap left at 3000.
    EXPECT_EQ(sk->drawOrder[2999], sk->slots[3000]);
    EXPECT_EQ(sk->drawOrder[3000], sk->slots[2999]);
    EXPECT_EQ(sk->drawOrder[0], sk->slots[0]);
    EXPECT_EQ(sk->drawOrder[n - 1], sk->slots[n - 1]);

    // In frame 0, s1 moves from 1 to 3, and 0, 2, 3, 4 fill places 0, 1, 2 and 4. In frame 2, s2
    // and s3 take places 0 and 1, and 0, 1, 4 follow. An empty offsets list and a missing one both
    // give the setup order.
    const std::vector<std::vector<int>> expected = {
        {0, 2, 3, 1, 4}, {4, 1, 2, 3, 0}, {2, 3, 0, 1, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}};
    const spAnimation* five = spSkeletonData_findAnimation(many, "five");
    for (size_t f = 0; f < expected.size(); ++f) {
        SCOPED_TRACE(f);
        // Each frame is applied on top of the order left by the one before, so a wrong result here
        // can also mean that moves were taken from the current order and not from setup.
        spAnimation_apply(five, sk, -1, static_cast<float>(f), false, nullptr, 1);
        std::vector<int> order;
        for (int i = 0; i < 5; ++i) order.push_back(sk->drawOrder[static_cast<size_t>(i)]->data->index);
        EXPECT_EQ(order, expected[f]);
        // The five-slot animation must leave the other slots where they are. ASSERT stops at the
        // first wrong one in place of printing thousands of failures.
        for (int i = 5; i < n; ++i) ASSERT_EQ(sk->drawOrder[static_cast<size_t>(i)], sk->slots[static_cast<size_t>(i)]);
    }
    spSkeleton_dispose(sk);
    spSkeletonData_dispose(many);
}

// Deform frames keep what they key: 1,024 frames over a mesh of 1,024
// vertices hold the two values the one keyed frame gives (a whole array a
// frame held 2 million floats). Applied, a frame is still the setup shape
// plus its keys, and between frames the curve between those.
TEST_F(SpineRuntimeTest, DeformFramesKeepOnlyWhatTheyKeyAndApplyWhole) {
    const int n = 1024;
    std::ostringstream text;
    text << R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"m"}],)"
         << R"("skins":{"default":{"s":{"m":{"type":"mesh","path":"body","triangles":[0,1,2],"uvs":[)";
    for (int i = 0; i < n; ++i) text << (i ? "," : "") << "0,0";
    text << R"(],"vertices":[)";
    // Vertex float i has the value i, so an unchanged float can be checked against its own index.
    // The count equals that of the uvs, which marks the mesh as unweighted.
    for (int i = 0; i < 2 * n; ++i) text << (i ? "," : "") << i;
    text << R"(]}}}},"animations":{"a":{"deform":{"default":{"s":{"m":[)";
    // The offset counts floats: 5 and 6 are added to floats 2 and 3. The frames that follow give
    // no vertices, which means the plain setup shape.
    text << R"({"time":0,"offset":2,"vertices":[5,6]})";
    for (int f = 1; f < n; ++f) text << R"(,{"time":)" << f << "}";
    text << "]}}}}}}";
    spSkeletonData* mesh = readJson(text.str());
    ASSERT_NE(mesh, nullptr) << json->error;
    spSkeleton* sk = spSkeleton_create(mesh);
    spSkeleton_setSlotsToSetupPose(sk);

    const spAnimation* a = spSkeletonData_findAnimation(mesh, "a");
    ASSERT_EQ(a->timelines.size(), 1u);
    size_t keyed = 0;
    for (const spDeformKey& key : a->timelines[0]->deforms) keyed += key.values.size();
    EXPECT_EQ(keyed, 2u);

    // Bound once and read again after each apply, so it shows the slot's current vertices
    // throughout the loop.
    const std::vector<float>& vertices = sk->slots[0]->attachmentVertices;
    // At time 0 the floats are 2 + 5 = 7 and 3 + 6 = 9. At 0.5, halfway to the unkeyed frame 1,
    // half of each key is left: 4.5 and 6. From 1 on they are back at 2 and 3, also far along at
    // 900.
    const struct {
        float time, third, fourth;  // vertices 2 and 3 (setup 2 and 3)
    } cases[] = {{0, 7, 9}, {0.5f, 4.5f, 6}, {1, 2, 3}, {900, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        spAnimation_apply(a, sk, -1, c.time, false, nullptr, 1);
        // However little is keyed, the slot must receive the whole array, because the vertices are
        // read from it. The checks below cover the float just before the key and the very last
        // one.
        ASSERT_EQ(vertices.size(), static_cast<size_t>(2 * n));
        EXPECT_FLOAT_EQ(vertices[2], c.third);
        EXPECT_FLOAT_EQ(vertices[3], c.fourth);
        EXPECT_FLOAT_EQ(vertices[1], 1);
        EXPECT_FLOAT_EQ(vertices[2 * n - 1], 2 * n - 1);
    }
    spSkeleton_dispose(sk);
    spSkeletonData_dispose(mesh);
}

// Every name a file uses is looked up once per use: bones by their children,
// slots and constraints, slots by timelines, events by their frames. With a
// linear search 40,000 bones took half a minute; each lookup must still find
// the first of its name.
TEST_F(SpineRuntimeTest, ManyNamesReadInLinearTime) {
    const int n = 40000;
    std::ostringstream text;
    text << R"({"bones":[{"name":"b0"})";
    // Every bone is the child of the one before it, so each parent lookup aims at the newest name.
    for (int i = 1; i < n; ++i) text << R"(,{"name":"b)" << i << R"(","parent":"b)" << i - 1 << R"("})";
    text << R"(],"slots":[)";
    // The slots use the bones in reverse, so the first slot needs the last bone, the far end for a
    // search from the front. The event frames below are reversed in the same way.
    for (int i = 0; i < n; ++i)
        text << (i ? "," : "") << R"({"name":"s)" << i << R"(","bone":"b)" << n - 1 - i << R"("})";
    text << R"(],"ik":[{"name":"k","bones":["b)" << n - 1 << R"("],"target":"b0"}],"events":{)";
    for (int i = 0; i < n; ++i) text << (i ? "," : "") << R"("e)" << i << R"(":{"int":)" << i << "}";
    text << R"(},"animations":{"a":{"slots":{)";
    for (int i = 0; i < n; ++i) text << (i ? "," : "") << R"("s)" << i << R"(":{"attachment":[{"name":null}]})";
    text << R"(},"bones":{)";
    for (int i = 0; i < n; ++i) text << (i ? "," : "") << R"("b)" << i << R"(":{"rotate":[{"angle":1}]})";
    text << R"(},"ik":{"k":[{"mix":0.5}]},"events":[)";
    for (int i = 0; i < n; ++i) text << (i ? "," : "") << R"({"time":)" << i << R"(,"name":"e)" << n - 1 - i << R"("})";
    text << "]}}}";

    // Only the read is timed; the text has already been built. The steady clock cannot be thrown
    // off by a change of the system time.
    const auto start = std::chrono::steady_clock::now();
    spSkeletonData* many = readJson(text.str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(many, nullptr) << json->error;
    EXPECT_LT(seconds, 5.0);
    ASSERT_EQ(many->bones.size(), static_cast<size_t>(n));
    EXPECT_EQ(many->bones[n - 1]->parent, many->bones[n - 2]);
    EXPECT_EQ(many->slots[0]->boneData, many->bones[n - 1]);
    EXPECT_EQ(many->ikConstraints[0]->target, many->bones[0]);
    ASSERT_EQ(many->animations.size(), 1u);
    const spAnimation* a = many->animations[0];
    // One attachment timeline per slot and one rotate timeline per bone make 2n; the ik constraint
    // and the events add one each. The events come last, which the next line depends on.
    ASSERT_EQ(a->timelines.size(), static_cast<size_t>(2 * n + 2));
    const spTimeline* events = a->timelines.back();
    ASSERT_EQ(events->events.size(), static_cast<size_t>(n));
    // Frame i names event n - 1 - i, and each event's int is its own number, so the first frame
    // must lead to 39999 and the last to 0.
    EXPECT_EQ(events->events[0]->data->intValue, n - 1);
    EXPECT_EQ(events->events[n - 1]->data->intValue, 0);
    spSkeletonData_dispose(many);
}

TEST_F(SpineRuntimeTest, MissingAtlasPageOrSkeletonFailWithALogLine) {
    test::TempDir dir;
    test::LogCapture log;
    EXPECT_EQ(spAtlas_createFromFile(dir.file("none.atlas").c_str(), nullptr), nullptr);
    EXPECT_TRUE(log.contains("Spine: cannot read atlas"));
    // This atlas text is well formed, but its image was never written, so the failure comes from
    // loading the page and not from the file or the parser.
    ASSERT_TRUE(dir.write("a.atlas", "missing.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 8, 8\n"));
    EXPECT_EQ(spAtlas_createFromFile(dir.file("a.atlas").c_str(), nullptr), nullptr);
    EXPECT_TRUE(log.contains("Spine: cannot load atlas page"));
    EXPECT_EQ(spSkeletonJson_readSkeletonDataFile(json, dir.file("none.json").c_str()), nullptr);
    EXPECT_TRUE(log.contains("Spine: cannot read skeleton file"));

    // One fault each: a size before any page name, a size that is not a number, an unknown filter,
    // an xy with one value, a rotate that is neither true nor false, and an unknown key. No p.png
    // exists in the directory either, so the bad line must be reported regardless of the image.
    const char* bad[] = {"size: 1,1\n",         "p.png\nsize: x,1\n",          "p.png\nfilter: Linear,Blurry\n",
                         "p.png\nr\n  xy: 1\n", "p.png\nr\n  rotate: maybe\n", "p.png\nr\n  colour: 1\n"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(spAtlas_create(text, static_cast<int>(strlen(text)), dir.path().c_str(), nullptr), nullptr);
        EXPECT_TRUE(log.contains("Spine: bad atlas line"));
    }
}

}  // namespace spineruntimetest
}  // namespace cairn
