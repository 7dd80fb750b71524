// The sound engine's file readers and path lookup: which reader a name
// goes to, what each gives (format, rate, bytes) and what each refuses.
// Fixtures: tests/fixtures/audio/make_fixtures.py.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "audio/simple/CDUtilities.h"
#include "platform/AudioFile.h"
#include "platform/Bundle.h"

using namespace cairn;
using cairn::test::fixturePath;

namespace {

// Reads raw bytes through stream-buffer iterators in binary mode, so no byte is skipped or
// translated. A path that can't be opened gives an empty vector rather than an error, so callers
// check the size before they index.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of the first "data" chunk of a little-endian RIFF file, found
// by walking the chunks here rather than by the reader under test.
std::vector<unsigned char> dataChunk(const std::string& path) {
    const std::vector<unsigned char> f = readFile(path);
    // The RIFF header takes 12 bytes (the tag, a size and the form type), so the first chunk
    // header starts at byte 12.
    size_t at = 12;
    while (at + 8 <= f.size()) {
        // The top byte is widened to unsigned before the shift. A plain byte promotes to int, and
        // a value of 0x80 or more shifted by 24 would not fit in one.
        const uint32_t size = f[at + 4] | (f[at + 5] << 8) | (f[at + 6] << 16) | (uint32_t(f[at + 7]) << 24);
        if (std::memcmp(&f[at], "data", 4) == 0)
            return std::vector<unsigned char>(f.begin() + at + 8, f.begin() + at + 8 + size);
        // Chunks are padded to an even length, and the pad byte isn't counted in the size: a chunk
        // of 3 bytes moves the walk by 8 + 3 + 1 = 12. Without the last term the next tag would be
        // read one byte early.
        at += 8 + size + (size & 1);
    }
    // Empty also stands for "no data chunk found", which the WAV test rules out before it compares
    // anything.
    return {};
}

// One reader's answer. The pointer owns the sample block and gives it back with free. The numbers
// start at -7, a value no reader is expected to give, so a test can tell an out value that was
// left alone from one that was written.
struct Pcm {
    std::unique_ptr<void, decltype(&std::free)> data{nullptr, &std::free};
    ALsizei size = -7;
    ALenum format = -7;
    ALsizei rate = -7;
};

using Reader = void* (*)(const std::string&, ALsizei*, ALenum*, ALsizei*);

// Hands the reader the addresses of the struct's own fields, so whatever it writes or leaves is
// visible afterwards. A null answer simply leaves the owner empty. The struct can only be moved,
// because of its owning pointer.
Pcm read(Reader reader, const std::string& path) {
    Pcm pcm;
    pcm.data.reset(reader(path, &pcm.size, &pcm.format, &pcm.rate));
    return pcm;
}

}  // namespace

// Compares each reader answer with the file's data chunk as found by the separate walk above, so
// an error in the reader's own chunk handling can't cancel itself out.
TEST(SoundFileReaders, WavFilesGiveTheirLayoutRateAndDataBytesUnchanged) {
    struct Case {
        const char* file;
        ALenum format;
        ALsizei rate;
    };
    const Case cases[] = {
        {"audio/mono8_11025.wav", AL_FORMAT_MONO8, 11025},
        {"audio/mono16_44100.wav", AL_FORMAT_MONO16, 44100},
        {"audio/stereo8_22050.wav", AL_FORMAT_STEREO8, 22050},
        {"audio/stereo16_22050.wav", AL_FORMAT_STEREO16, 22050},
        // Extensible format chunk, and an odd-sized chunk before the data.
        {"audio/mono16_chunks.wav", AL_FORMAT_MONO16, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = fixturePath(c.file);
        const Pcm pcm = read(CDReadAudioFilePcm, path);
        ASSERT_TRUE(pcm.data);
        EXPECT_EQ(pcm.format, c.format);
        EXPECT_EQ(pcm.rate, c.rate);
        const std::vector<unsigned char> expected = dataChunk(path);
        // An empty expectation would let the byte comparison pass over zero bytes.
        ASSERT_FALSE(expected.empty());
        // This must stop the test on a mismatch: the comparison below reads the expected length
        // from both buffers.
        ASSERT_EQ(pcm.size, static_cast<ALsizei>(expected.size()));
        EXPECT_EQ(std::memcmp(pcm.data.get(), expected.data(), expected.size()), 0);
    }
}

// Covers the files that go through the converter, whose output is checked by its shape and
// loudness, then byte for byte on a WAV that needs no change of layout.
TEST(SoundFileReaders, ConvertedFilesGiveSixteenBitStereo) {
    for (const char* file : {"audio/stereo_44100.mp3", "audio/stereo16_44100.caf"}) {
        SCOPED_TRACE(file);
        const Pcm pcm = read(CDReadAudioFilePcm, fixturePath(file));
        ASSERT_TRUE(pcm.data);
        EXPECT_EQ(pcm.format, AL_FORMAT_STEREO16);
        EXPECT_EQ(pcm.rate, 44100);
        ASSERT_GT(pcm.size, 0);
        // One frame is 2 channels of 2 bytes, so a size that isn't a multiple of 4 would end in
        // the middle of a frame.
        EXPECT_EQ(pcm.size % 4, 0);
        // A tone, not a zero-filled block.
        const auto* s = static_cast<const int16_t*>(pcm.data.get());
        // The peak over both channels. Samples are widened to int before the absolute value, so
        // -32768 gives 32768.
        int loudest = 0;
        for (ALsizei i = 0; i < pcm.size / 2; ++i) loudest = std::max(loudest, std::abs(static_cast<int>(s[i])));
        EXPECT_GT(loudest, 8000);
    }
    // The converter gives the same samples as the WAV's data chunk.
    const std::string wav = fixturePath("audio/stereo16_22050.wav");
    // Called directly, because a .wav name given to the general reader would go to the WAV reader
    // instead.
    const Pcm converted = read(CDReadConvertedPcm, wav);
    ASSERT_TRUE(converted.data);
    const std::vector<unsigned char> expected = dataChunk(wav);
    ASSERT_EQ(converted.size, static_cast<ALsizei>(expected.size()));
    EXPECT_EQ(std::memcmp(converted.data.get(), expected.data(), expected.size()), 0);
}

// A refusal has two halves: a null pointer, and out values that still hold the -7 they started
// with. Each case names its reader, so the six-channel file can be tried on both.
TEST(SoundFileReaders, RefusedFilesAnswerNullAndLeaveTheOutValues) {
    struct Case {
        Reader reader;
        const char* file;
    };
    const Case cases[] = {
        {CDReadAudioFilePcm, "audio/mono24_8000.wav"},
        {CDReadAudioFilePcm, "audio/three_channel.wav"},
        {CDReadAudioFilePcm, "audio/rifx16_22050.wav"},
        {CDReadAudioFilePcm, "audio/six_channel.wav"},
        {CDReadConvertedPcm, "audio/six_channel.wav"},
        {CDReadAudioFilePcm, "audio/no-such-file.wav"},
        {CDReadAudioFilePcm, "audio/no-such-file.mp3"},
        // Not a WAV at all, for the WAV reader.
        {CDReadWavePcm, "audio/stereo16_22050.caf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Pcm pcm = read(c.reader, fixturePath(c.file));
        EXPECT_FALSE(pcm.data);
        EXPECT_EQ(pcm.size, -7);
        EXPECT_EQ(pcm.format, -7);
        EXPECT_EQ(pcm.rate, -7);
    }
}

TEST(SoundFileReaders, UpperCaseAndMissingExtensionsGoToTheWavReader) {
    // A big-endian WAV: the converter decodes it, the WAV reader refuses
    // it, so the answer shows which reader a name went to.
    test::TempDir temp;
    const std::string rifx = fixturePath("audio/rifx16_22050.wav");
    // Guards the premise of the table below. If the converter refused this file too, a null answer
    // would no longer tell the two readers apart.
    ASSERT_TRUE(read(CDReadConvertedPcm, rifx).data);
    std::filesystem::create_directories(temp.path() + "SFX");
    struct Case {
        const char* name;
        bool wavReader;
    };
    // The same bytes are copied under each name, so only the name can change the answer. The .caf
    // copy still holds WAV data and is decoded, as the converter goes by the content.
    const Case cases[] = {{"SFX/Hit.WAV", true}, {"SFX/hit", true}, {"SFX/hit.wav", true}, {"SFX/hit.caf", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.file(c.name);
        std::filesystem::copy_file(rifx, path);
        // Null means the WAV reader got the file and refused it; a block means the converter did.
        EXPECT_EQ(read(CDReadAudioFilePcm, path).data == nullptr, c.wavReader);
    }
}

TEST(SoundFileReaders, ADataChunkLongerThanTheFileEndsWithTheFile) {
    std::vector<unsigned char> f = readFile(fixturePath("audio/mono16_44100.wav"));
    // Makes the indexing up to byte 43 valid and leaves at least one byte of samples after the
    // header.
    ASSERT_GT(f.size(), 44u);
    // The canonical 44-byte header: the data size sits at byte 40.
    ASSERT_EQ(std::memcmp(&f[36], "data", 4), 0);
    // Stored low byte first, these four bytes read as 0x7FFFFFFF, far more than the file holds.
    f[40] = f[41] = f[42] = 0xFF;
    f[43] = 0x7F;
    // Starts at a value other than 0, so the check for 0 below proves that the open wrote it.
    int status = -1;
    auto file = os::openPlainAudioMemory(f.data(), f.size(), &status);
    ASSERT_TRUE(file);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file->audioDataByteCount(), f.size() - 44);
    std::vector<unsigned char> out(f.size());
    // The request is far larger than the data, so the count returned has to be cut to what is
    // there. The buffer has room for the whole file, header included.
    EXPECT_EQ(file->readBytes(0, 0xFFFFFFFFu, out.data()), f.size() - 44);
    // The offset counts from the start of the samples, so the file's full length lies 44 bytes
    // past their end and nothing is read.
    EXPECT_EQ(file->readBytes(f.size(), 16, out.data()), 0u);

    // Twelve bytes, a complete header with the wrong form type. The size passed below leaves out
    // the string's closing zero.
    const unsigned char notWave[] = "RIFF\x04\x00\x00\x00WAVX";
    EXPECT_FALSE(os::openPlainAudioMemory(notWave, sizeof notWave - 1, &status));
    EXPECT_EQ(status, os::kPlainAudioFileNotWave);
    // A header and nothing else: no format, no data.
    EXPECT_FALSE(os::openPlainAudioMemory(f.data(), 12, &status));
    EXPECT_EQ(status, os::kPlainAudioFileMalformed);
}

TEST(SoundFileReaders, DescriptionsFollowTheStoredLayout) {
    int status = 0;
    auto rifx = os::openPlainAudioFile(fixturePath("audio/rifx16_22050.wav"), &status);
    ASSERT_TRUE(rifx);
    EXPECT_EQ(rifx->dataFormat().formatID, os::kAudioFormatLinearPCM);
    // The description tells how the samples are stored, before any conversion, so a RIFX file
    // keeps its big-endian flag.
    EXPECT_EQ(rifx->dataFormat().formatFlags,
              os::kAudioFormatFlagIsBigEndian | os::kAudioFormatFlagIsSignedInteger | os::kAudioFormatFlagIsPacked);
    EXPECT_EQ(rifx->dataFormat().channelsPerFrame, 2u);
    // Two channels of 16 bits make 4 bytes a frame.
    EXPECT_EQ(rifx->dataFormat().bytesPerFrame, 4u);
    EXPECT_EQ(rifx->dataFormat().sampleRate, 22050.0);
    auto eight = os::openPlainAudioFile(fixturePath("audio/mono8_11025.wav"), &status);
    ASSERT_TRUE(eight);
    // 8-bit WAV samples are unsigned.
    EXPECT_EQ(eight->dataFormat().formatFlags, os::kAudioFormatFlagIsPacked);
    EXPECT_EQ(eight->dataFormat().bitsPerChannel, 8u);
    EXPECT_FALSE(os::openPlainAudioFile(fixturePath("audio/no-such-file.wav"), &status));
    EXPECT_EQ(status, os::kPlainAudioFileUnreadable);
}

TEST(SoundPathResolution, RelativePathsAreLookedUpInTheBundle) {
    test::TempDir bundle;
    std::filesystem::create_directories(bundle.path() + "sounds");
    ASSERT_TRUE(bundle.write("sounds/a.caf", "x"));
    ASSERT_TRUE(bundle.write("top.wav", "x"));
    os::Bundle::setMainBundlePath(bundle.path());
    // Read back from the bundle, so the expected paths use the form the bundle itself gives.
    const std::string root = os::Bundle::main().bundlePath();
    struct Case {
        std::string in;
        std::string out;
    };
    // A path is changed only when it names a file in the bundle. A missing file, a bare name that
    // exists only in a subfolder, a folder and an empty string come back as they were.
    const Case cases[] = {
        {"/var/mobile/x.caf", "/var/mobile/x.caf"},
        {"sounds/a.caf", root + "sounds/a.caf"},
        {"sounds/b.caf", "sounds/b.caf"},
        {"top.wav", root + "top.wav"},
        {"a.caf", "a.caf"},
        {"sounds/", "sounds/"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CDUtilities::fullPathFromRelativePath(c.in), c.out) << "'" << c.in << "'";
    // The bundle path is static and outlives this test, so it must not go on naming the temporary
    // folder.
    os::Bundle::setMainBundlePath(".");
}

// The sound engine loads effects on the main thread: a FIFO no one writes,
// whose open would wait for a writer, and a device are refused at once by
// both readers and by the load of a whole effect, with a line.
TEST(SoundFileReaders, FifosAndDevicesAreRefusedWithoutWaiting) {
    cairn::test::TempDir temp;
    cairn::test::WriterlessFifo fifo(temp.file("pipe.wav"));
    ASSERT_TRUE(fifo.made());
    struct Case {
        const char* name;
        std::string path;
        const char* kind;
    };
    // Neither path can be read to an end: the FIFO has no writer, and the device gives zeros
    // without limit.
    const Case cases[] = {{"fifo", fifo.path(), "a FIFO"}, {"device", "/dev/zero", "a device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a line logged for the FIFO can't satisfy the check for the
        // device.
        cairn::test::LogCapture log;
        const auto before = std::chrono::steady_clock::now();
        int status = 0;
        EXPECT_FALSE(os::openPlainAudioFile(c.path, &status));
        EXPECT_EQ(status, os::kPlainAudioFileUnreadable);
        EXPECT_FALSE(os::openAudioFile(c.path, &status));
        EXPECT_NE(status, 0);
        ALsizei size = 0;
        ALenum format = 0;
        ALsizei rate = 0;
        EXPECT_EQ(CDReadAudioFilePcm(c.path, &size, &format, &rate), nullptr);
        EXPECT_EQ(CDReadAudioFilePcm(c.path + ".mp3", &size, &format, &rate), nullptr);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 2.0);
        EXPECT_TRUE(log.contains("AudioFile: " + c.path + " is " + c.kind + ", not a regular file; it is not read"));
    }
}
