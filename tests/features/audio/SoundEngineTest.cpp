// The sound engine of the simple audio stack on openal-soft: the null
// backend for rotation, groups, buffers and gains, the wave backend for
// what is heard, no backend for an engine without a device, and the
// newer audio engine alive beside it.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/AudioContext.h"
#include "audio/AudioEngine.h"
#include "audio/AudioEngineImpl.h"
#include "audio/simple/CDAsynchBufferLoader.h"
#include "audio/simple/CDSoundEngine.h"
#include "audio/simple/CDSoundEngineTesting.h"
#include "audio/simple/CDSoundSource.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "platform/RunLoop.h"

using namespace cairn;
using namespace cairn::test::audio;
using cairn::test::fixturePath;

namespace {

// Gives a test an initialized sound engine on which it holds one reference, with helpers that read
// the engine's OpenAL state directly instead of trusting its getters. TearDown drops the engine
// first and then puts back the static testing hooks, which would otherwise carry over into later
// tests.
class SoundEngineTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        _engine = new CDSoundEngine;
        ASSERT_TRUE(_engine->init());
    }
    void TearDown() override {
        // Tests that release the engine themselves leave the pointer null, which this macro
        // accepts.
        CC_SAFE_RELEASE_NULL(_engine);
        CDSoundEngineTesting::setProcAddressLookup(nullptr);
        CDSoundEngineTesting::setFailContextCreation(false);
        CDSoundEngineTesting::resetMixerSampleRate();
        AudioTest::TearDown();
    }
    // Reads of the engine's own OpenAL objects.
    ALint sourceInt(ALuint source, ALenum what) {
        // OpenAL calls act on the current context, and another stack may have bound its own on
        // this thread, so the engine's is bound before the read. The -1 below stays in place if
        // OpenAL rejects the query, which makes a failed read differ from the states and names
        // compared here.
        experimental::audiocontext::bindThreadTo(_engine->openALContext());
        ALint value = -1;
        alGetSourcei(source, what, &value);
        return value;
    }
    float listenerGain() {
        experimental::audiocontext::bindThreadTo(_engine->openALContext());
        // A listener gain is never negative, so -1 left in place means the read failed.
        ALfloat gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        return gain;
    }
    bool loadTone(int id) { return _engine->loadBuffer(id, fixturePath("audio/mono16_44100.wav")); }
    // Looping keeps the source playing until something stops it, so the state checks don't depend
    // on how long the sample lasts.
    ALuint playLooped(int buffer, int group) { return _engine->playSound(buffer, group, 1.0f, 0.0f, 1.0f, true); }
    CDSoundEngine* _engine = nullptr;
};

// The two constants are the answers for a refused play; any other value is taken as an OpenAL
// source name.
bool isRealId(ALuint id) { return id != kCDSoundIdMuted && id != kCDSoundIdNoSource; }

}  // namespace

TEST_F(SoundEngineTest, PlaysRotateThroughTheSourcesAndWrap) {
    ASSERT_TRUE(_engine->functioning());
    ASSERT_EQ(_engine->sourceTotal(), 32);
    ASSERT_EQ(_engine->sourceGroupTotal(), 1u);
    ASSERT_TRUE(loadTone(0));
    ASSERT_TRUE(_engine->loadBuffer(1, fixturePath("audio/stereo16_22050.wav")));
    std::vector<ALuint> ids;
    // One play for each of the 32 sources. As they loop, none becomes free, and the next play has
    // to take one over.
    for (int i = 0; i < 32; ++i) ids.push_back(playLooped(0, 0));
    EXPECT_EQ(std::set<ALuint>(ids.begin(), ids.end()).size(), 32u);
    for (ALuint id : ids) EXPECT_TRUE(isRealId(id));
    // Keeps the OpenAL buffer name, so a changed buffer can be told from one that merely
    // restarted.
    const ALint firstBuffer = sourceInt(ids[0], AL_BUFFER);
    // The 33rd play takes the first source again: what it played stops
    // and the new buffer starts on it; the others play on.
    const ALuint again = playLooped(1, 0);
    EXPECT_EQ(again, ids[0]);
    EXPECT_NE(sourceInt(again, AL_BUFFER), firstBuffer);
    EXPECT_EQ(sourceInt(again, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(ids[1], AL_BUFFER), firstBuffer);
    EXPECT_EQ(sourceInt(ids[1], AL_SOURCE_STATE), AL_PLAYING);
    // The 34th play moves on to the second source, so the rotation continues after the wrap
    // instead of staying at the first.
    EXPECT_EQ(playLooped(0, 0), ids[1]);
}

TEST_F(SoundEngineTest, ANonInterruptibleGroupWithEverySourcePlayingHasNoSource) {
    ASSERT_TRUE(loadTone(0));
    // The sizes add up to the 32 sources the engine has, split into a small group that is quick to
    // fill and a large one.
    const int sizes[] = {2, 30};
    ASSERT_TRUE(_engine->defineSourceGroups(sizes, 2));
    // In a non-interruptible group a playing source is not taken over, so the third play finds
    // nothing once both are busy.
    _engine->setSourceGroupNonInterruptible(0, true);
    const ALuint a = playLooped(0, 0);
    const ALuint b = playLooped(0, 0);
    ASSERT_TRUE(isRealId(a) && isRealId(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(playLooped(0, 0), kCDSoundIdNoSource);
    // The other group is not touched by the first one's sources.
    EXPECT_TRUE(isRealId(playLooped(0, 1)));
    _engine->stopSound(a);
    // Stopping a makes its slot available again, and the play gets that same source while b keeps
    // playing.
    EXPECT_EQ(playLooped(0, 0), a);
    EXPECT_EQ(sourceInt(b, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(SoundEngineTest, LockedSlotsAreLeftOutUntilTheirSourceGoes) {
    ASSERT_TRUE(loadTone(0));
    const int sizes[] = {2, 30};
    ASSERT_TRUE(_engine->defineSourceGroups(sizes, 2));
    // A source object handed out here locks its slot, so two of them use up the group of two.
    CDSoundSource* first = _engine->soundSourceForSound(0, 0);
    CDSoundSource* second = _engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(first && second);
    // The objects come autoreleased. These references keep them, and so their locks, alive when
    // the pool is cleared below.
    first->retain();
    second->retain();
    EXPECT_NE(first->sourceId(), second->sourceId());
    // Neither source has been played, so it is the lock and not a busy source that leaves the
    // group without one.
    EXPECT_EQ(_engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDSoundIdNoSource);
    EXPECT_EQ(_engine->soundSourceForSound(0, 0), nullptr);
    // Read before the release, because the object is gone after the pool is cleared.
    const ALuint freed = second->sourceId();
    // Its last reference is the autorelease pool's.
    second->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(playLooped(0, 0), freed);
    // The locked one was never taken over.
    EXPECT_EQ(playLooped(0, 0), freed);
    // The pool gave up its reference in the clear above, so this is the last one. It goes while
    // the engine still exists.
    first->release();
}

TEST_F(SoundEngineTest, ABlockedGroupIsStoppedAndMutedUntilUnblocked) {
    ASSERT_TRUE(loadTone(0));
    const ALuint id = playLooped(0, 0);
    ASSERT_TRUE(isRealId(id));
    // Passing true blocks the group: the playing source stops and later plays answer muted.
    // Passing false opens it again, and the getter follows the same sense.
    _engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(_engine->sourceGroupEnabled(0));
    EXPECT_EQ(sourceInt(id, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(playLooped(0, 0), kCDSoundIdMuted);
    _engine->setSourceGroupEnabled(0, false);
    EXPECT_FALSE(_engine->sourceGroupEnabled(0));
    EXPECT_TRUE(isRealId(playLooped(0, 0)));
}

TEST_F(SoundEngineTest, LoadingPastTheTableGrowsItInStepsOfSixteen) {
    EXPECT_EQ(CDSoundEngineTesting::bufferTotal(*_engine), 64);
    const std::vector<int16_t> pcm = sine(441, 44100, 1, 440);
    // 441 mono samples of two bytes each make 882 bytes, or 10 ms at 44100 Hz.
    const auto bytes = static_cast<ALsizei>(pcm.size() * 2);
    // The table holds ids 0 to 63 at first, so id 64 is the first that needs room: one step gives
    // 64 + 16 = 80.
    EXPECT_TRUE(_engine->loadBufferFromData(64, pcm.data(), AL_FORMAT_MONO16, bytes, 44100));
    EXPECT_EQ(CDSoundEngineTesting::bufferTotal(*_engine), 80);
    // Id 96 needs at least 97 entries. One step gives 96, which is still one short, so a second
    // brings the table to 112.
    EXPECT_TRUE(_engine->loadBufferFromData(96, pcm.data(), AL_FORMAT_MONO16, bytes, 44100));
    EXPECT_EQ(CDSoundEngineTesting::bufferTotal(*_engine), 112);
    EXPECT_TRUE(_engine->validateBufferId(64));
    EXPECT_TRUE(_engine->validateBufferId(96));
    // 95 lies inside the grown table but nothing was loaded into it; growing alone does not make
    // an id valid.
    EXPECT_FALSE(_engine->validateBufferId(95));
    EXPECT_TRUE(isRealId(_engine->playSound(96, 0, 1.0f, 0.0f, 1.0f, false)));
    // Null samples fail the entry; a later load of it succeeds.
    EXPECT_FALSE(_engine->loadBufferFromData(3, nullptr, AL_FORMAT_MONO16, bytes, 44100));
    EXPECT_FALSE(_engine->validateBufferId(3));
    EXPECT_TRUE(_engine->loadBufferFromData(3, pcm.data(), AL_FORMAT_MONO16, bytes, 44100));
    // Reloading a loaded entry replaces it.
    EXPECT_TRUE(_engine->loadBufferFromData(3, pcm.data(), AL_FORMAT_MONO16, 440, 22050));
    // The new size and rate replace the old 882 bytes at 44100 Hz, so the getters describe the
    // latest load.
    EXPECT_EQ(_engine->bufferSizeInBytes(3), 440);
    EXPECT_EQ(_engine->bufferFrequencyInHertz(3), 22050);
    EXPECT_FALSE(_engine->loadBufferFromData(-1, pcm.data(), AL_FORMAT_MONO16, bytes, 44100));
    // Ids far past the table are refused rather than grown to.
    EXPECT_FALSE(
        _engine->loadBufferFromData(CDSoundEngine::kMaxBufferTotal, pcm.data(), AL_FORMAT_MONO16, bytes, 44100));
    // The refused ids must not have grown the table on their way to failing.
    EXPECT_EQ(CDSoundEngineTesting::bufferTotal(*_engine), 112);
}

TEST_F(SoundEngineTest, DurationsFollowTheFormat) {
    // Durations depend on size, format and rate and not on the samples, so one constant block
    // serves the cases. It is as long as the largest size passed, 88200 bytes.
    std::vector<unsigned char> bytes(88200, 0x80);
    struct Case {
        ALenum format;
        ALsizei size;
        ALsizei rate;
        float seconds;
    };
    // Duration is bytes divided by bytes per frame and by rate. Stereo 16-bit has 4 bytes a frame,
    // so 88200 / 4 / 22050 = 1 s; mono 8-bit has 1, so 11025 / 22050 = 0.5 s.
    const Case cases[] = {
        {AL_FORMAT_STEREO16, 88200, 22050, 1.0f}, {AL_FORMAT_MONO16, 44100, 22050, 1.0f},
        {AL_FORMAT_STEREO8, 44100, 22050, 1.0f},  {AL_FORMAT_MONO8, 22050, 22050, 1.0f},
        {AL_FORMAT_MONO8, 11025, 22050, 0.5f},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(_engine->loadBufferFromData(id, bytes.data(), c.format, c.size, c.rate));
        EXPECT_FLOAT_EQ(_engine->bufferDurationInSeconds(id), c.seconds);
        EXPECT_EQ(_engine->bufferSizeInBytes(id), c.size);
        EXPECT_EQ(_engine->bufferFrequencyInHertz(id), c.rate);
        ++id;
    }
    // A format OpenAL takes but the table does not know (32-bit float).
    ASSERT_TRUE(_engine->loadBufferFromData(id, bytes.data(), 0x10010, 88200, 22050));
    // A loaded buffer whose format has no known frame size answers 0, which keeps it apart from
    // the -1 of an id that is not loaded.
    EXPECT_EQ(_engine->bufferDurationInSeconds(id), 0.0f);
    // 40 is inside the table but was never loaded; -1, 64 and 1000 are outside it. They answer the
    // same -1.
    for (int unloaded : {40, -1, 64, 1000}) {
        SCOPED_TRACE(unloaded);
        EXPECT_EQ(_engine->bufferDurationInSeconds(unloaded), -1.0f);
        EXPECT_EQ(_engine->bufferSizeInBytes(unloaded), -1);
        EXPECT_EQ(_engine->bufferFrequencyInHertz(unloaded), -1);
    }
}

TEST_F(SoundEngineTest, AGainSetWhileMutedIsTheGainAfterUnmuting) {
    EXPECT_FLOAT_EQ(_engine->masterGain(), 1.0f);
    _engine->setMute(true);
    EXPECT_TRUE(_engine->mute());
    EXPECT_EQ(listenerGain(), 0.0f);
    // The engine's getter reports the gain that was set, not the silence OpenAL's listener has
    // while muted.
    EXPECT_FLOAT_EQ(_engine->masterGain(), 1.0f);
    // Stored but not passed on: the listener stays at 0 until the unmute applies it.
    _engine->setMasterGain(0.5f);
    EXPECT_EQ(listenerGain(), 0.0f);
    _engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    // A second round with a gain set while unmuted. Muting has to restore this 0.8 and not the 0.5
    // from the round before.
    _engine->setMasterGain(0.8f);
    _engine->setMute(true);
    _engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.8f);
    EXPECT_FLOAT_EQ(_engine->masterGain(), 0.8f);
}

TEST_F(SoundEngineTest, UnloadingAPlayingBufferStopsItsSource) {
    ASSERT_TRUE(loadTone(0));
    ASSERT_TRUE(loadTone(1));
    const ALuint playing = playLooped(0, 0);
    const ALuint other = playLooped(1, 0);
    ASSERT_TRUE(isRealId(playing) && isRealId(other));
    EXPECT_TRUE(_engine->unloadBuffer(0));
    EXPECT_EQ(sourceInt(playing, AL_SOURCE_STATE), AL_STOPPED);
    // OpenAL refuses to delete a buffer that is still attached to a source, so the source has to
    // be stopped and its buffer detached, which reads as 0.
    EXPECT_EQ(sourceInt(playing, AL_BUFFER), 0);
    EXPECT_EQ(sourceInt(other, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_FALSE(_engine->validateBufferId(0));
    EXPECT_EQ(playLooped(0, 0), kCDSoundIdMuted);
    // 64 is one past the last id of the initial table.
    EXPECT_FALSE(_engine->unloadBuffer(64));
    EXPECT_FALSE(_engine->unloadBuffer(-1));
}

TEST_F(SoundEngineTest, DisablingStopsAndMutesPlays) {
    ASSERT_TRUE(loadTone(0));
    const ALuint id = playLooped(0, 0);
    // Disabling stops what plays and mutes later plays. Enabling lets new plays through again.
    _engine->setEnabled(false);
    EXPECT_EQ(sourceInt(id, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(playLooped(0, 0), kCDSoundIdMuted);
    _engine->setEnabled(true);
    const ALuint again = playLooped(0, 0);
    ASSERT_TRUE(isRealId(again));
    _engine->pauseSound(again);
    EXPECT_EQ(sourceInt(again, AL_SOURCE_STATE), AL_PAUSED);
    // The single and the general calls are mixed on purpose: a source paused by its id is resumed
    // by the call for all sounds, and one paused by the call for all is resumed by its id.
    _engine->resumeAllSounds();
    EXPECT_EQ(sourceInt(again, AL_SOURCE_STATE), AL_PLAYING);
    _engine->pauseAllSounds();
    EXPECT_EQ(sourceInt(again, AL_SOURCE_STATE), AL_PAUSED);
    _engine->resumeSound(again);
    EXPECT_EQ(sourceInt(again, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(SoundEngineTest, BadGroupsAndIdsAreRefused) {
    ASSERT_TRUE(loadTone(0));
    // Definitions past the sources or with a negative size leave the
    // groups as they were.
    const int tooMany[] = {20, 20};
    // The sum is only 3, well within 32, so it is the negative size and not the total that gets
    // this refused. The 20 + 20 above fails by its total.
    const int negative[] = {-1, 4};
    EXPECT_FALSE(_engine->defineSourceGroups(tooMany, 2));
    EXPECT_FALSE(_engine->defineSourceGroups(negative, 2));
    EXPECT_FALSE(_engine->defineSourceGroups(nullptr, 3));
    EXPECT_EQ(_engine->sourceGroupTotal(), 1u);
    // A play through group 0 shows that the one original group still works after the refusals.
    EXPECT_TRUE(isRealId(playLooped(0, 0)));

    // The array form: anything but a number gives an empty group.
    ASSERT_TRUE(_engine->defineSourceGroups(ValueVector{Value("x"), Value(30), Value(2.0)}));
    EXPECT_EQ(_engine->sourceGroupTotal(), 3u);
    // Group 0 exists but is empty, and the others are outside 0 to 2. The large value would reach
    // far beyond the table if it were used as an index unchecked. The setters and the stop return
    // nothing, so here they only have to leave the engine working.
    for (int group : {0, 3, -1, 1 << 30}) {
        SCOPED_TRACE(group);
        EXPECT_EQ(playLooped(0, group), kCDSoundIdNoSource);
        EXPECT_EQ(_engine->soundSourceForSound(0, group), nullptr);
        EXPECT_FALSE(_engine->sourceGroupEnabled(group));
        _engine->setSourceGroupEnabled(group, true);
        _engine->setSourceGroupNonInterruptible(group, true);
        _engine->stopSourceGroup(group);
    }
    // Buffer ids outside the table are muted plays; a handed-out source
    // that cannot attach its buffer leaves its slot unlocked.
    for (int buffer : {64, -1, 1 << 30}) {
        SCOPED_TRACE(buffer);
        EXPECT_EQ(playLooped(buffer, 2), kCDSoundIdMuted);
        EXPECT_EQ(_engine->soundSourceForSound(buffer, 2), nullptr);
    }
    // Group 2 has just two sources. Two different real ids mean that none of the failed requests
    // above left a slot locked.
    const ALuint a = playLooped(0, 2);
    const ALuint b = playLooped(0, 2);
    EXPECT_TRUE(isRealId(a) && isRealId(b));
    EXPECT_NE(a, b);
}

TEST_F(SoundEngineTest, ASoundSourceControlsItsOwnSource) {
    ASSERT_TRUE(loadTone(0));
    ASSERT_TRUE(_engine->loadBuffer(1, fixturePath("audio/stereo16_22050.wav")));
    CDSoundSource* source = _engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    // The object comes autoreleased; this reference keeps it until the end of the test, past the
    // engine's own release.
    source->retain();
    EXPECT_EQ(source->soundId(), 0);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.5f);
    source->setLooping(true);
    EXPECT_TRUE(source->looping());
    source->setPan(-0.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    source->setPitch(1.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    source->setGain(0.4f);
    source->setMute(true);
    EXPECT_FLOAT_EQ(source->gain(), 0.4f);
    // While muted, the new gain is stored and the getter would report it, but OpenAL's source
    // stays at 0. Unmuting brings back 0.6, not the 0.4 from before the mute.
    source->setGain(0.6f);
    ALfloat alGain = -1.0f;
    experimental::audiocontext::bindThreadTo(_engine->openALContext());
    alGetSourcef(source->sourceId(), AL_GAIN, &alGain);
    EXPECT_EQ(alGain, 0.0f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    // OpenAL rejects a new buffer on a playing source, so the change stops the source, and it does
    // not start again by itself.
    source->setSoundId(1);
    EXPECT_EQ(source->soundId(), 1);
    EXPECT_FALSE(source->isPlaying());
    // A disabled source object refuses to play, while its engine stays enabled.
    source->setEnabled(false);
    EXPECT_FALSE(source->play());
    source->setEnabled(true);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->pause());
    EXPECT_TRUE(source->rewind());
    EXPECT_TRUE(source->stop());
    // A source that outlives its engine answers failure instead of
    // reaching it.
    CC_SAFE_RELEASE_NULL(_engine);
    EXPECT_FALSE(source->play());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->durationInSeconds(), -1.0f);
    // Returns nothing to check: it only has to do no harm without an engine.
    source->setSoundId(0);
    source->release();
}

namespace {
// Holds the last rate passed to the fake extension. Tests set it to -1 first, which no real rate
// equals, so that no call can be told from a call.
double g_mixerRateSeen = -1.0;
void recordMixerRate(const ALdouble value) { g_mixerRateSeen = value; }
// Stands in for the lookup of extension functions. It knows a single name and answers null for
// others, as a lookup does for an extension that isn't there.
void* fakeMixerRateLookup(const char* name) {
    return std::string(name) == "alcMacOSXMixerOutputRate" ? reinterpret_cast<void*>(&recordMixerRate) : nullptr;
}
}  // namespace

TEST_F(SoundEngineTest, TheMixerRateGoesToTheExtensionWhereThereIsOne) {
    CDSoundEngineTesting::setProcAddressLookup(fakeMixerRateLookup);
    g_mixerRateSeen = -1.0;
    // The fixture's engine was initialized before the lookup was replaced, so a new one is needed
    // to see the call. Engines from create are autoreleased and need no release here.
    CDSoundEngine* plain = CDSoundEngine::create();
    ASSERT_TRUE(plain);
    EXPECT_EQ(g_mixerRateSeen, 44100.0);
    // The rate is static and applies to engines created from now on; without it the default is
    // 44100. TearDown resets it.
    CDSoundEngine::setMixerSampleRate(22050.0f);
    CDSoundEngine* slow = CDSoundEngine::create();
    ASSERT_TRUE(slow);
    EXPECT_EQ(g_mixerRateSeen, 22050.0);
    // openal-soft itself has no such extension: nothing is called.
    CDSoundEngineTesting::setProcAddressLookup(nullptr);
    g_mixerRateSeen = -1.0;
    ASSERT_TRUE(CDSoundEngine::create());
    EXPECT_EQ(g_mixerRateSeen, -1.0);
}

TEST_F(SoundEngineTest, ADeviceWithoutAContextIsNotFunctioningUntilALoadRetries) {
    // The fixture's engine already has its context from SetUp, so this failure hits just the
    // engine created below.
    CDSoundEngineTesting::setFailContextCreation(true);
    CDSoundEngine* engine = new CDSoundEngine;
    // init succeeds even without a context. Callers have to ask functioning() to learn whether
    // sound will come out.
    ASSERT_TRUE(engine->init());
    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->openALContext(), nullptr);
    EXPECT_EQ(engine->sourceTotal(), 0);
    EXPECT_FALSE(engine->getGainWorks());
    // A load tries to create the context again. It still fails here because the hook is still set.
    EXPECT_FALSE(engine->loadBuffer(0, fixturePath("audio/mono16_44100.wav")));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDSoundIdMuted);
    CDSoundEngineTesting::setFailContextCreation(false);
    // Once creation works, the load's retry builds the context and the 32 sources before it loads,
    // so no second init is needed.
    EXPECT_TRUE(engine->loadBuffer(0, fixturePath("audio/mono16_44100.wav")));
    EXPECT_TRUE(engine->functioning());
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_TRUE(isRealId(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)));
    engine->release();
}

TEST_F(SoundEngineTest, AnAsynchronousLoadNotifiesFromTheLoadersThread) {
    // The callback runs on the loader's thread. It writes the thread id and the progress before it
    // raises this counter, and the test reads them after seeing the counter at 1, so the atomic
    // also orders those two plain variables.
    std::atomic<int> notices{0};
    std::thread::id noticeThread;
    float progressAtNotice = -1.0f;
    // The counter's address serves as a unique key for removing the observer later.
    const void* owner = &notices;
    os::NoticeCenter::shared().observe(kCDN_AsynchLoadComplete, owner, [&](const os::Notice&) {
        noticeThread = std::this_thread::get_id();
        progressAtNotice = _engine->asynchLoadProgress();
        notices.fetch_add(1);
    });
    Vector<CDBufferLoadRequest*> requests;
    requests.pushBack(CDBufferLoadRequest::create(0, fixturePath("audio/mono16_44100.wav")));
    // Id 70 lies past the initial 64 entries, so the table has to grow to 80 during the
    // asynchronous load.
    requests.pushBack(CDBufferLoadRequest::create(70, fixturePath("audio/stereo_44100.mp3")));
    // A file that can't be read must not hold up the rest: the notice still comes and its id
    // simply stays invalid.
    requests.pushBack(CDBufferLoadRequest::create(2, fixturePath("audio/no-such-file.wav")));
    _engine->loadBuffersAsynchronously(requests);
    // The loader holds the engine until its last release, on this thread.
    EXPECT_TRUE(pumpUntil([&] { return notices.load() == 1 && _engine->getReferenceCount() == 1; }));
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    os::NoticeCenter::shared().removeObserver(owner);
    EXPECT_NE(noticeThread, std::this_thread::get_id());
    // Progress is already complete when the notice goes out, and the failed request counts towards
    // it.
    EXPECT_EQ(progressAtNotice, 1.0f);
    EXPECT_TRUE(_engine->validateBufferId(0));
    EXPECT_TRUE(_engine->validateBufferId(70));
    EXPECT_EQ(CDSoundEngineTesting::bufferTotal(*_engine), 80);
    EXPECT_FALSE(_engine->validateBufferId(2));
    EXPECT_TRUE(isRealId(_engine->playSound(70, 0, 1.0f, 0.0f, 1.0f, false)));
}

TEST_F(SoundEngineTest, AnEngineReleasedDuringAnAsyncLoadLivesUntilItIsDone) {
    Vector<CDBufferLoadRequest*> requests;
    for (int i = 0; i < 4; ++i)
        requests.pushBack(CDBufferLoadRequest::create(i, fixturePath("audio/stereo_44100.mp3")));
    std::atomic<bool> done{false};
    // This callback leaves _engine alone, because the test's pointer is null by the time the
    // notice arrives.
    os::NoticeCenter::shared().observe(kCDN_AsynchLoadComplete, &done, [&](const os::Notice&) { done.store(true); });
    _engine->loadBuffersAsynchronously(requests);
    // Drops the test's reference right after the load was queued. From here the loader's own
    // reference is what keeps the engine alive.
    CC_SAFE_RELEASE_NULL(_engine);
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    // The loader's release follows the notice through the main-thread
    // queue; the leak check sees an engine left behind.
    pumpFor(0.2);
    os::NoticeCenter::shared().removeObserver(&done);
}

// Uses no fixture, because SoundEngineTest's SetUp prepares an engine of its own before the body
// runs.
TEST(SoundEngineNoDevice, PlaysAreMutedAndLoadsFail) {
    useNoBackend();
    CDSoundEngine* engine = new CDSoundEngine;
    ASSERT_TRUE(engine->init());
    EXPECT_FALSE(engine->functioning());
    EXPECT_FALSE(engine->loadBuffer(0, fixturePath("audio/mono16_44100.wav")));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDSoundIdMuted);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    const int sizes[] = {0};
    // Fails even for an empty group, where the size can't be the reason: without a device there
    // are no groups to define.
    EXPECT_FALSE(engine->defineSourceGroups(sizes, 1));
    engine->setMasterGain(0.5f);
    // The gain is remembered although there is no listener to apply it to.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(true);
    engine->setMute(false);
    // These calls return nothing; they have to get through without a context.
    engine->stopAllSounds();
    engine->pauseAllSounds();
    engine->resumeAllSounds();
    EXPECT_FALSE(engine->unloadBuffer(0));
    EXPECT_EQ(engine->bufferDurationInSeconds(0), -1.0f);
    engine->release();
}

TEST(SoundEngineWave, ALoadedToneIsHeard) {
    test::TempDir temp;
    const std::string output = temp.file("out.wav");
    useWaveBackend(temp.path(), output);
    CDSoundEngine* engine = new CDSoundEngine;
    ASSERT_TRUE(engine->init());
    ASSERT_TRUE(engine->functioning());
    ASSERT_TRUE(engine->loadBuffer(0, fixturePath("audio/tone1k_300ms.wav")));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.3f);
    EXPECT_TRUE(isRealId(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)));
    // openal-soft mixes on a thread of its own, so sleeping is enough here. 600 ms leaves the 300
    // ms tone twice its length to be written.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Closing the device completes the file.
    engine->release();
    // The copy outlives the temp directory, so the sound can be listened to after the run. The
    // error code keeps a failed copy from throwing.
    const std::string kept = test::outputDir() + "soundengine-tone.wav";
    std::error_code error;
    std::filesystem::copy_file(output, kept, std::filesystem::copy_options::overwrite_existing, error);
    PcmFile pcm;
    ASSERT_TRUE(readPcm(kept, pcm));
    const size_t start = firstLoudFrame(pcm, 3000);
    ASSERT_LT(start, pcm.frames());
    // 44100 / 5 = 8820 frames, 0.2 s at 44100 Hz, which ends before the 0.3 s tone does.
    const size_t end = start + 44100 / 5;
    EXPECT_GT(tonePower(pcm, start, end, 1000.0), 0.05);
    // Little power at 1500 Hz shows that the tone kept its pitch and that the output is not just
    // broadband noise.
    EXPECT_LT(tonePower(pcm, start, end, 1500.0), 0.005);
}

TEST_F(SoundEngineTest, BothAudioStacksKeepTheirOwnContexts) {
    using experimental::AudioEngine;
    ASSERT_TRUE(loadTone(0));
    // Looped, so that it is still playing when the sound engine's calls are checked against it.
    const int newer = AudioEngine::play2d(fixturePath("audio/tone1k_300ms.wav"), true);
    ASSERT_NE(newer, AudioEngine::INVALID_AUDIO_ID);
    ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(newer) == AudioEngine::AudioState::PLAYING; }));
    ALCcontext* newerContext = experimental::AudioEngineImpl::context();
    ASSERT_NE(newerContext, nullptr);
    ASSERT_NE(newerContext, _engine->openALContext());
    const ALuint newerSource = AudioEngine::implForTesting()->playerForTesting(newer)->getSource();
    // Binds the newer engine's context for the read, as sourceInt does for the sound engine's.
    // Without the bind, the query would go to whichever context this thread used last, where the
    // same number may name another source.
    auto newerSourceState = [&] {
        experimental::audiocontext::bindThreadTo(newerContext);
        ALint state = -1;
        alGetSourcei(newerSource, AL_SOURCE_STATE, &state);
        return state;
    };
    auto newerListenerGain = [&] {
        experimental::audiocontext::bindThreadTo(newerContext);
        ALfloat gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        return gain;
    };

    // Calls in turn on this thread: each stack acts on its own context,
    // even where source names are the same number in both.
    const ALuint effect = playLooped(0, 0);
    ASSERT_TRUE(isRealId(effect));
    // Neither the gain nor the stop below may reach the newer stack: its source keeps playing and
    // its listener stays at 1.0.
    _engine->setMasterGain(0.25f);
    AudioEngine::setVolume(newer, 0.9f);
    _engine->stopAllSounds();
    EXPECT_EQ(newerSourceState(), AL_PLAYING);
    EXPECT_FLOAT_EQ(newerListenerGain(), 1.0f);
    EXPECT_FLOAT_EQ(_engine->masterGain(), 0.25f);
    EXPECT_EQ(sourceInt(effect, AL_SOURCE_STATE), AL_STOPPED);
    // The same check the other way round: after the newer engine has stopped its sounds and
    // started one, a play on the sound engine must still reach its own context.
    AudioEngine::stopAll();
    const int again = AudioEngine::play2d(fixturePath("audio/tone1k_300ms.wav"), true);
    ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(again) == AudioEngine::AudioState::PLAYING; }));
    const ALuint effect2 = playLooped(0, 0);
    EXPECT_EQ(sourceInt(effect2, AL_SOURCE_STATE), AL_PLAYING);

    // The sound engine's teardown destroys only its own context and device.
    CC_SAFE_RELEASE_NULL(_engine);
    // The newer engine's context must be the same one as before, not one rebuilt after the
    // teardown.
    EXPECT_EQ(experimental::AudioEngineImpl::context(), newerContext);
    const ALuint againSource = AudioEngine::implForTesting()->playerForTesting(again)->getSource();
    experimental::audiocontext::bindThreadTo(newerContext);
    ALint state = -1;
    alGetSourcei(againSource, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    // A context destroyed or swapped by mistake would show up as an error on these calls even if
    // the state looked right.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // Gives the newer engine time to run its updates, so its own record of the state is checked as
    // well as OpenAL's.
    pumpFor(0.1);
    EXPECT_EQ(AudioEngine::getState(again), AudioEngine::AudioState::PLAYING);
}
