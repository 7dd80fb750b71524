/*
 * Checks how sounds get into the cache and leave it: the size from which a file streams, when load
 * callbacks run, and what uncaching or ending the engine does to a decode that is queued or
 * running. The tests steer the workers from two sides: a gate occupies them so later tasks stay
 * queued, and an open hook wraps the file readers to count, slow or shorten what they report. The
 * hook must be set before the preload or play that opens the file. A first answer arrives during a
 * pumped update, so tests pump when they want one and sleep when they don't.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/AudioCache.h"
#include "audio/AudioEngine.h"
#include "audio/AudioEngineImpl.h"
#include "platform/AudioFile.h"

using namespace cairn;
using namespace cairn::experimental;
using namespace cairn::test::audio;
using cairn::test::fixturePath;

namespace {

// Holds every decode worker until opened, so queued tasks stay queued.
class CacheTestGate {
public:
    void open() {
        // The flag changes under the lock, so a worker between testing it and going to sleep
        // cannot miss the notification.
        std::lock_guard<std::mutex> lock(_m);
        _open = true;
        _cv.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(_m);
        _cv.wait(lock, [this] { return _open; });
    }

private:
    std::mutex _m;
    std::condition_variable _cv;
    bool _open = false;
};

// Wraps the real reader: reports fewer frames than it delivers, or takes
// its time over every read.
class SeamReader : public os::AudioFile {
public:
    SeamReader(std::unique_ptr<os::AudioFile> real, int64_t hiddenFrames, int readDelayMs)
        : _real(std::move(real)), _hidden(hiddenFrames), _delayMs(readDelayMs) {}
    double sampleRate() const override { return _real->sampleRate(); }
    unsigned channels() const override { return _real->channels(); }
    // Hiding 500 of 5,513 frames reports 5,013, while readS16 still hands out the rest.
    int64_t lengthFrames() const override { return _real->lengthFrames() - _hidden; }
    int64_t readS16(int16_t* dst, int64_t frames) override {
        if (_delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(_delayMs));
        // Counted after the delay, so a count of 2 means the second read has finished its sleep.
        reads.fetch_add(1);
        return _real->readS16(dst, frames);
    }
    bool seekFrame(int64_t frame) override {
        {
            std::lock_guard<std::mutex> lock(seeksMutex);
            seeks.push_back(frame);
        }
        return _real->seekFrame(frame);
    }

    // The engine owns the readers the hook creates, so a test can reach their records only through
    // statics. Workers write them, hence the atomic and the mutex, and installSeam clears them for
    // the next test.
    static std::atomic<int> reads;
    static std::mutex seeksMutex;
    static std::vector<int64_t> seeks;

private:
    std::unique_ptr<os::AudioFile> _real;
    int64_t _hidden;
    int _delayMs;
};
std::atomic<int> SeamReader::reads{0};
std::mutex SeamReader::seeksMutex;
std::vector<int64_t> SeamReader::seeks;

void installSeam(int64_t hiddenFrames, int readDelayMs) {
    SeamReader::reads = 0;
    {
        std::lock_guard<std::mutex> lock(SeamReader::seeksMutex);
        SeamReader::seeks.clear();
    }
    os::AudioFileTesting::setOpenHook([hiddenFrames, readDelayMs](const std::string& path, int* status) {
        // A failed open passes through unwrapped, with the status the real open set.
        auto real = os::openAudioFileDirect(path, status);
        if (!real) return real;
        return std::unique_ptr<os::AudioFile>(new SeamReader(std::move(real), hiddenFrames, readDelayMs));
    });
}

class AudioCacheTest : public AudioTest {
protected:
    void TearDown() override {
        // The hook stays in place while the base class tears down, so a file opened during that
        // time still goes through it.
        AudioTest::TearDown();
        os::AudioFileTesting::setOpenHook(nullptr);
    }
    AudioCache* cacheOf(const std::string& path) { return AudioEngine::implForTesting()->cacheForTesting(path); }
    bool waitLoaded(AudioCache* cache) {
        return pumpUntil([cache] { return cache->isLoadingFinished(); });
    }
    // Every worker of the pool waits at the gate.
    void holdWorkers(CacheTestGate& gate, std::atomic<int>& held) {
        // A held task does not return, so four held at once occupy four workers. With a smaller
        // pool the loop below would wait for ever. The tasks keep references to the gate and the
        // counter, which must outlive them.
        for (int i = 0; i < 4; ++i)
            AudioEngine::addTask([&gate, &held] {
                held.fetch_add(1);
                gate.wait();
            });
        while (held.load() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

}  // namespace

TEST_F(AudioCacheTest, OneMebibyteOfPcmIsStaticOneFrameMoreStreams) {
    struct Case {
        int channels;
        int frames;
        bool streams;
    };
    // With 2-byte samples, 262,144 stereo frames and 524,288 mono frames both make exactly
    // 1,048,576 bytes. The cases with one frame more go 4 and 2 bytes over and must stream.
    const Case cases[] = {{2, 262144, false}, {2, 262145, true}, {1, 524288, false}, {1, 524289, true}};
    ASSERT_TRUE(AudioEngine::lazyInit());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + "ch " + std::to_string(c.frames));
        // A separate name per case keeps one case from being answered by the cache of another.
        const std::string path =
            _temp.file("size" + std::to_string(c.channels) + "_" + std::to_string(c.frames) + ".wav");
        ASSERT_TRUE(writeWav(path, 44100, c.channels, sine(c.frames, 44100, c.channels, 440)));
        bool answered = false, ok = false;
        AudioEngine::preload(path, [&](bool success) {
            answered = true;
            ok = success;
        });
        ASSERT_TRUE(pumpUntil([&] { return answered; }));
        EXPECT_TRUE(ok);
        AudioCache* cache = cacheOf(path);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->state(), AudioCache::LoadState::READY);
        EXPECT_EQ(cache->isStreaming(), c.streams);
        EXPECT_EQ(cache->getTotalFrames(), static_cast<uint32_t>(c.frames));
        EXPECT_FLOAT_EQ(cache->getDuration(), c.frames / 44100.0f);
        if (c.streams) {
            EXPECT_EQ(cache->getPcmData(), nullptr);
        } else {
            EXPECT_EQ(cache->getFramesRead(), static_cast<uint32_t>(c.frames));
            // This value marks a cache without a buffer; a failed load shows it in the next test.
            EXPECT_NE(cache->getBufferId(), 0xFFFFFFFFu);
        }
    }
}

TEST_F(AudioCacheTest, LoadCallbacksAnswerOnlyOnSchedulerUpdates) {
    ASSERT_TRUE(AudioEngine::lazyInit());
    const std::string good = fixturePath("audio/mono16_44100.wav");
    const std::string bad = fixturePath("audio/empty.wav");
    int goodCalls = 0, badCalls = 0;
    // Both start as the opposite of what is expected, so a callback that does not run cannot pass
    // for a right answer.
    bool goodResult = false, badResult = true;
    AudioEngine::preload(good, [&](bool ok) {
        ++goodCalls;
        goodResult = ok;
    });
    AudioEngine::preload(bad, [&](bool ok) {
        ++badCalls;
        badResult = ok;
    });
    AudioCache* goodCache = cacheOf(good);
    AudioCache* badCache = cacheOf(bad);
    // Finished on the workers, but nobody has been told yet.
    const double limit = nowSeconds() + 10;
    // Sleeping instead of pumping keeps the scheduler still, so both decodes can finish while
    // neither callback has had a chance to run.
    while ((!goodCache->isLoadingFinished() || !badCache->isLoadingFinished()) && nowSeconds() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(goodCalls + badCalls, 0);
    pumpUntil([&] { return goodCalls && badCalls; });
    EXPECT_EQ(goodCalls, 1);
    EXPECT_TRUE(goodResult);
    EXPECT_EQ(badCalls, 1);
    EXPECT_FALSE(badResult);
    EXPECT_EQ(badCache->state(), AudioCache::LoadState::FAILED);
    EXPECT_EQ(badCache->getBufferId(), 0xFFFFFFFFu);

    // A settled cache answers at once, without an update.
    int again = 0;
    // The weights tell the outcomes apart: the right answers add 1 and 10, a wrong one adds 100,
    // and a missing one leaves the sum short of 11.
    AudioEngine::preload(good, [&](bool ok) { again += ok ? 1 : 100; });
    AudioEngine::preload(bad, [&](bool ok) { again += ok ? 100 : 10; });
    EXPECT_EQ(again, 11);
}

// Every worker is busy, so the decode waits in the queue: the uncache does
// not wait for a worker. The cache waits aside until one takes the task and
// skips it; the update then destroys it, and its load callback never runs.
TEST_F(AudioCacheTest, UncacheOfAQueuedDecodeReturnsAtOnceAndTheCacheGoesOnceAWorkerSkipsIt) {
    ASSERT_TRUE(AudioEngine::lazyInit());
    CacheTestGate gate;
    std::atomic<int> held{0};
    holdWorkers(gate, held);
    const std::string path = fixturePath("audio/mono16_44100.wav");
    bool called = false;
    AudioEngine::preload(path, [&](bool) { called = true; });
    AudioEngineImpl* impl = AudioEngine::implForTesting();
    const double start = nowSeconds();
    AudioEngine::uncache(path);
    EXPECT_LT(nowSeconds() - start, 0.5);
    EXPECT_EQ(cacheOf(path), nullptr);
    // Updates alone must not destroy the cache, since its task is still queued and refers to it.
    pumpFor(0.1);
    EXPECT_EQ(impl->letGoCacheCountForTesting(), 1u);
    gate.open();
    EXPECT_TRUE(pumpUntil([impl] { return impl->letGoCacheCountForTesting() == 0; }));
    EXPECT_FALSE(called);
}

TEST_F(AudioCacheTest, UncacheMidDecodeReturnsAtOnceAndTheDecodeStopsAtTheNextChunk) {
    // The largest static sound: 20 chunks of 0.3 s, each read taking 0.1 s.
    const std::string path = _temp.file("long.wav");
    ASSERT_TRUE(writeWav(path, 44100, 2, sine(262144, 44100, 2, 440)));
    // At 0.1 s a read, the decode lasts long enough for the uncache to land in the middle of it.
    installSeam(0, 100);
    ASSERT_TRUE(AudioEngine::lazyInit());
    bool called = false;
    AudioEngine::preload(path, [&](bool) { called = true; });
    AudioCache* cache = cacheOf(path);
    const double limit = nowSeconds() + 10;
    while (cache->state() != AudioCache::LoadState::LOADING && nowSeconds() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The LOADING state alone could be seen before any read; two counted reads prove the decode is
    // under way. Both loops share one deadline.
    while (SeamReader::reads.load() < 2 && nowSeconds() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double start = nowSeconds();
    AudioEngine::uncache(path);
    EXPECT_LT(nowSeconds() - start, 0.5);
    // The decode goes on aside to the end of its chunk and stops there; the
    // whole file would take two seconds.
    AudioEngineImpl* impl = AudioEngine::implForTesting();
    EXPECT_TRUE(pumpUntil([impl] { return impl->letGoCacheCountForTesting() == 0; }));
    // A full decode would take about 20 reads. Two were seen before the uncache, and the few left
    // allow for the chunk in progress and slow scheduling.
    EXPECT_LT(SeamReader::reads.load(), 6);
    EXPECT_FALSE(called);
}

TEST_F(AudioCacheTest, FramesPastTheReportedEndLandAtTheEndOfTheBlock) {
    installSeam(500, 0);
    ASSERT_TRUE(AudioEngine::lazyInit());
    const std::string path = fixturePath("audio/stereo16_22050.wav");
    bool ok = false;
    AudioEngine::preload(path, [&](bool success) { ok = success; });
    ASSERT_TRUE(pumpUntil([&] { return ok; }));
    AudioCache* cache = cacheOf(path);
    // The total grows from the reported 5,013 to the 5,513 frames really read, but the duration
    // keeps the reported length: 5,013 / 22,050 is about 0.227 s, not 0.25 s.
    EXPECT_EQ(cache->getTotalFrames(), 5513u);
    EXPECT_EQ(cache->getFramesRead(), 5513u);
    EXPECT_FLOAT_EQ(cache->getDuration(), 5013 / 22050.0f);

    PcmFile ref;
    ASSERT_TRUE(readPcm(path, ref));
    ASSERT_NE(cache->getPcmData(), nullptr);
    EXPECT_EQ(std::memcmp(cache->getPcmData(), ref.samples.data(), ref.samples.size() * 2), 0);
}

TEST_F(AudioCacheTest, EndWithAQueuedDecodeReturns) {
    ASSERT_TRUE(AudioEngine::lazyInit());
    CacheTestGate gate;
    std::atomic<int> held{0};
    holdWorkers(gate, held);
    bool called = false;
    AudioEngine::preload(fixturePath("audio/mono16_44100.wav"), [&](bool) { called = true; });
    const int id = AudioEngine::play2d(fixturePath("audio/stereo16_22050.wav"));
    EXPECT_GE(id, 0);
    // The gate has to open from another thread, because this one is inside end() waiting for the
    // held workers. The 50 ms give end() time to begin while the decodes are still queued.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    // The pool stops first, so the queued decodes are dropped unrun.
    AudioEngine::end();
    // The thread uses the gate on this stack frame, so it must finish before the frame goes.
    opener.join();
    EXPECT_EQ(AudioEngine::implForTesting(), nullptr);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    pumpFor(0.05);
    EXPECT_FALSE(called);
}

TEST_F(AudioCacheTest, AStreamGoesOnFromTheFrameAfterTheCachedBlocks) {
    const std::string path = _temp.file("stream.wav");
    // 300,000 stereo frames are 1,200,000 bytes, past the 1,048,576 a static sound may have.
    ASSERT_TRUE(writeWav(path, 44100, 2, sine(300000, 44100, 2, 440)));
    // Nothing is hidden or delayed here; the wrapper is there to record seeks.
    installSeam(0, 0);
    const int id = AudioEngine::play2d(path);
    ASSERT_TRUE(pumpUntil([id] { return AudioEngine::getState(id) == AudioEngine::AudioState::PLAYING; }));
    AudioPlayer* player = AudioEngine::implForTesting()->playerForTesting(id);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isStreaming());
    // Three blocks of 4,410 frames are queued: the rotate thread's decoder
    // starts at frame 13,230, the first frame none of them holds.
    const bool seen = pumpUntil(
        [] {
            std::lock_guard<std::mutex> lock(SeamReader::seeksMutex);
            return !SeamReader::seeks.empty();
        },
        5.0);
    ASSERT_TRUE(seen);
    // The stream is still running and may append another seek, so the first one is read under the
    // lock. The lock ends with the test body, before tear-down stops the stream.
    std::lock_guard<std::mutex> lock(SeamReader::seeksMutex);
    EXPECT_EQ(SeamReader::seeks.front(), 13230);
}
