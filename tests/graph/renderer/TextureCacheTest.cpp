// The texture cache: synchronous and asynchronous loads through the real
// loader thread, failed uploads, removal, nine-patch insets and the report.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TextureTestSupport.h"
#include "files/FileUtils.h"
#include "renderer/TextureCache.h"

using namespace cairn;
using namespace cairn::texturetest;

namespace {

// Gives each test a temporary directory with two small images of different sizes. The directory is
// a search path, so a file can be asked for by its bare name or by its full path.
class TextureCacheTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        cache = TextureCache::getInstance();
        ASSERT_NE(cache, nullptr);
        FileUtils::getInstance()->addSearchPath(dir.path(), true);
        const unsigned char red[4] = {255, 0, 0, 255};
        const unsigned char blue[4] = {0, 0, 255, 255};
        redPath = writeSolidPng(dir.file("red.png"), 4, 4, red);
        bluePath = writeSolidPng(dir.file("blue.png"), 2, 2, blue);
    }

    // Runs frames until `done` holds; the loader thread needs real time.
    template <typename Done>
    int framesUntil(Done done) {
        // Returns the number of frames run, 0 if the condition already holds. The condition is
        // tested several times per round, so it must have no side effects.
        int frames = 0;
        // A steady clock keeps the limit at ten seconds even if the system time is changed. On a
        // timeout the check after the loop fails the test instead of letting it hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            frame();
            ++frames;
            // Testing again after the frame avoids a pointless sleep once the work is done.
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(done()) << "asynchronous loads did not finish";
        return frames;
    }

    test::TempDir dir;
    TextureCache* cache = nullptr;
    std::string redPath;
    std::string bluePath;
};

}  // namespace

TEST_F(TextureCacheTest, SynchronousLoadsAreSharedAndFoundByEitherName) {
    Texture2D* red = cache->addImage("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getReferenceCount(), 1u);  // the cache's, not autoreleased
    EXPECT_EQ(cache->addImage(redPath), red);
    EXPECT_EQ(cache->getTextureForKey("red.png"), red);
    EXPECT_EQ(cache->getTextureForKey(redPath), red);
    EXPECT_EQ(cache->getTextureFilePath(red), redPath);
    EXPECT_EQ(red->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);

    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    // A texture the cache never loaded, used to show that a lookup by pointer copes with unknown
    // objects.
    Texture2D stranger;
    EXPECT_EQ(cache->getTextureFilePath(&stranger), "");
    // One entry, although the file was requested under two names and another load failed: both
    // names lead to the same key, and a failure leaves nothing behind.
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");

    // Reloading refreshes the texture in place, so pointers held elsewhere stay valid.
    EXPECT_TRUE(cache->reloadTexture("red.png"));
    EXPECT_EQ(cache->getTextureForKey("red.png"), red);
    // Removal by the short name must also clear the entry found by the full path. The cache held
    // the only reference, so red must not be used after this.
    cache->removeTextureForKey("red.png");
    EXPECT_EQ(cache->getTextureForKey(redPath), nullptr);
}

TEST_F(TextureCacheTest, TwoAsynchronousRequestsForOneFileShareOneTextureInRequestOrder) {
    std::vector<std::string> order;
    std::vector<Texture2D*> results;
    auto note = [&](const char* who) {
        // The name is captured by value because it is a parameter of the outer lambda and is gone
        // when that returns; the two vectors outlive the callbacks and are captured by reference.
        return [&, who](Texture2D* t) {
            order.push_back(who);
            results.push_back(t);
        };
    };
    cache->addImageAsync("red.png", note("first"));
    // Asks for the same file under its other name while the first request is still pending, so the
    // cache cannot answer from a finished texture.
    cache->addImageAsync(redPath, note("second"));
    cache->addImageAsync("blue.png", note("third"));
    EXPECT_TRUE(order.empty());  // nothing is delivered inside the request

    framesUntil([&] { return order.size() == 3; });
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[0], cache->getTextureForKey(redPath));
    EXPECT_EQ(results[2], cache->getTextureForKey(bluePath));
    EXPECT_EQ(results[2]->getPixelsWide(), 2);

    // Already cached or missing: answered at once, inside the call.
    std::vector<Texture2D*> immediate;
    cache->addImageAsync("red.png", [&](Texture2D* t) { immediate.push_back(t); });
    cache->addImageAsync("nowhere.png", [&](Texture2D* t) { immediate.push_back(t); });
    // No frame runs between the requests and this check, so both callbacks must already have been
    // called.
    EXPECT_EQ(immediate, (std::vector<Texture2D*>{results[0], nullptr}));

    // The autorelease of the creation reference ends with the frame.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // What remains is the cache's own reference.
    EXPECT_EQ(results[0]->getReferenceCount(), 1u);
}

TEST_F(TextureCacheTest, UnboundRequestsStillLoadButCallNobody) {
    int calls = 0;
    cache->addImageAsync(
        "red.png", [&](Texture2D*) { ++calls; }, "menu");
    cache->addImageAsync(
        "blue.png", [&](Texture2D*) { ++calls; }, "hud");
    // Called before any frame has run, so neither callback can have been delivered yet. It drops
    // the callback under this key, not the load itself.
    cache->unbindImageAsync("menu");
    framesUntil([&] { return calls == 1; });
    // Waiting for the red texture shows that the unbound load still finished. Only then does the
    // final count say that its callback stayed silent.
    framesUntil([&] { return cache->getTextureForKey(redPath) != nullptr; });
    EXPECT_EQ(calls, 1);
}

TEST_F(TextureCacheTest, TextureWhoseUploadFailedIsNeitherCachedNorHandedOut) {
    {
        // Null is the whole report of a file that cannot be made a texture.
        test::LogCapture log;
        EXPECT_EQ(cache->addImage("missing.png"), nullptr);
        ASSERT_TRUE(dir.write("junk.png", "not an image at all"));
        EXPECT_EQ(cache->addImage("junk.png"), nullptr);
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
    {
        // Uploads fail only while this object lives, so its block limits the effect to the one
        // load.
        FailingUploads failing;
        EXPECT_EQ(cache->addImage("red.png"), nullptr);
    }
    EXPECT_EQ(cache->getTextureForKey(redPath), nullptr);

    // Starts as a non-null value that is never dereferenced, so the null check below passes only
    // if the callback really stored null.
    Texture2D* delivered = reinterpret_cast<Texture2D*>(&delivered);
    bool called = false;
    cache->addImageAsync("red.png", [&](Texture2D* t) {
        delivered = t;
        called = true;
    });
    {
        // Decoding runs on the loader thread; only the upload in the frame fails.
        FailingUploads failing;
        // The frames have to run inside this block, because the upload happens in them and not
        // when the request is made.
        framesUntil([&] { return called; });
    }
    EXPECT_EQ(delivered, nullptr);
    EXPECT_EQ(cache->getTextureForKey(redPath), nullptr);

    // The file itself is fine: a later load succeeds.
    EXPECT_NE(cache->addImage("red.png"), nullptr);
}

TEST_F(TextureCacheTest, RemovingUnusedTexturesKeepsTheHeldOnes) {
    Texture2D* red = cache->addImage("red.png");
    Texture2D* blue = cache->addImage("blue.png");
    ASSERT_TRUE(red && blue);
    // The count is now 2, one for the cache and one for the test. Blue has only the cache's
    // reference, which is what marks it as unused.
    red->retain();  // as a sprite would
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("red.png"), red);
    EXPECT_EQ(cache->getTextureForKey("blue.png"), nullptr);
    EXPECT_EQ(red->getReferenceCount(), 2u);
    // Removal by pointer drops the cache's reference even though the texture is in use; the test's
    // own reference keeps it alive until the release below.
    cache->removeTexture(red);
    EXPECT_EQ(cache->getTextureForKey("red.png"), nullptr);
    EXPECT_EQ(red->getReferenceCount(), 1u);
    red->release();
}

TEST_F(TextureCacheTest, NinePatchFilesRecordTheirInsets) {
    // Opaque marks on the border: columns 2..4 of the top row, rows 3..5 of
    // the left column.
    test::Pixels p;
    p.width = 8;
    p.height = 8;
    p.rgba.assign(8 * 8 * 4, 0);
    // Sets only the alpha byte, the fourth of each pixel: for x = 2 in row 0 that is byte 2 * 4 +
    // 3 = 11. Every other pixel stays transparent.
    for (int x = 2; x < 5; ++x) p.rgba[(0 * 8 + x) * 4 + 3] = 255;
    for (int y = 3; y < 6; ++y) p.rgba[(y * 8 + 0) * 4 + 3] = 255;
    ASSERT_TRUE(test::writePng(dir.file("button.9.png"), p));
    // The same pixels under a name without the .9 part show that the name, not the content, makes
    // a file a nine-patch.
    ASSERT_TRUE(test::writePng(dir.file("plain.png"), p));

    Texture2D* button = cache->addImage("button.9.png");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isContain9PatchInfo());
    // The inset starts at the first marked column and row, 2 and 3, and is as large as the marks
    // are long: 5 - 2 = 3 wide and 6 - 3 = 3 high.
    EXPECT_TRUE(button->getSpriteFrameCapInset(nullptr).equals(Rect(2, 3, 3, 3)));

    Texture2D* plain = cache->addImage("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isContain9PatchInfo());
}

TEST_F(TextureCacheTest, ReportListsEachTextureAndTheTotal) {
    const unsigned char grey[4] = {128, 128, 128, 255};
    writeSolidPng(dir.file("big.png"), 256, 256, grey);
    Texture2D* big = cache->addImage("big.png");
    ASSERT_NE(big, nullptr);
    // 256 * 256 pixels at 4 bytes are 262144 bytes, which is 256 KB or 0.25 MB. The texture name
    // depends on the driver, so it is read from the texture.
    const std::string expected = "\"" + dir.file("big.png") + "\" rc=1 id=" + std::to_string(big->getName()) +
                                 " 256 x 256 @ 32 bpp => 256 KB\n" +
                                 "TextureCache dumpDebugInfo: 1 textures, for 256 KB (0.25 MB)\n";
    EXPECT_EQ(cache->getCachedTextureInfo(), expected);
}

TEST_F(TextureCacheTest, EtcImagesPickUpTheirAlphaCompanion) {
    const std::string source = test::fixturePath("images/etc1.pkm");
    // Returns nothing, as the ASSERT macros need; a failure inside leaves only the lambda, not the
    // test.
    auto copy = [&](const std::string& name) {
        Data bytes = FileUtils::getInstance()->getDataFromFile(source);
        ASSERT_FALSE(bytes.isNull());
        ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(bytes, dir.file(name)));
    };
    copy("hero.pkm");
    copy("hero.pkm@alpha");
    copy("lone.pkm");
    copy("lone.pkm@alpha");

    Texture2D* hero = cache->addImage("hero.pkm");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->getAlphaTexture(), nullptr);
    EXPECT_NE(hero->getAlphaTextureName(), 0u);
    EXPECT_TRUE(hero->hasPremultipliedAlpha());
    EXPECT_EQ(hero->getAlphaTexture()->getReferenceCount(), 1u);  // only the main texture holds it

    const std::string saved = TextureCache::getETC1AlphaFileSuffix();
    TextureCache::setETC1AlphaFileSuffix("");
    Texture2D* lone = cache->addImage("lone.pkm");
    // The suffix is shared by the whole class, so it is put back before the assertions; a failing
    // ASSERT would otherwise leave it changed for later tests.
    TextureCache::setETC1AlphaFileSuffix(saved);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->getAlphaTexture(), nullptr);
}
