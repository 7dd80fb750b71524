#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AudioTestSupport.h"
#include "TestSupport.h"
#include "audio/AudioDecoder.h"
#include "platform/AudioFile.h"

using namespace cairn;
using namespace cairn::experimental;
using cairn::test::fixturePath;
using cairn::test::LogCapture;

namespace {

struct DecoderCase {
    const char* file;
    uint32_t frames;
    uint32_t rate;
    uint32_t channels;
};

std::vector<char> readAll(AudioDecoder& d) {
    std::vector<char> out(static_cast<size_t>(d.getTotalFrames()) * d.getBytesPerFrame());
    const uint32_t got = d.readExactFrames(d.getTotalFrames(), out.data());
    out.resize(static_cast<size_t>(got) * d.getBytesPerFrame());
    return out;
}

}  // namespace

TEST(AudioDecoder, ReportsFramesRateAndChannelsOfEveryAcceptedType) {
    const DecoderCase cases[] = {
        {"audio/mono16_44100.wav", 22050, 44100, 1},   {"audio/stereo16_22050.wav", 5513, 22050, 2},
        {"audio/mono8_11025.wav", 2205, 11025, 1},     {"audio/stereo16_48000.wav", 14400, 48000, 2},
        {"audio/stereo16_22050.caf", 5513, 22050, 2},  {"audio/stereo16_22050.aiff", 5513, 22050, 2},
        {"audio/stereo16_22050.flac", 5513, 22050, 2}, {"audio/stereo_44100.mp3", 26460, 44100, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        AudioDecoder d;
        ASSERT_TRUE(d.open(fixturePath(c.file).c_str()));
        EXPECT_EQ(d.getTotalFrames(), c.frames);
        EXPECT_EQ(d.getSampleRate(), c.rate);
        EXPECT_EQ(d.getChannelCount(), c.channels);
        EXPECT_EQ(d.getBytesPerFrame(), 2 * c.channels);
        // Every frame the file reports is delivered, and no more.
        EXPECT_EQ(readAll(d).size(), static_cast<size_t>(c.frames) * 2 * c.channels);
        std::vector<char> more(64);
        EXPECT_EQ(d.read(8, more.data()), 0u);
    }
}

TEST(AudioDecoder, WavSamplesAreBitExactAndEightBitIsWidened) {
    test::audio::PcmFile ref;
    ASSERT_TRUE(test::audio::readPcm(fixturePath("audio/stereo16_22050.wav"), ref));
    AudioDecoder d;
    ASSERT_TRUE(d.open(fixturePath("audio/stereo16_22050.wav").c_str()));
    const std::vector<char> pcm = readAll(d);
    ASSERT_EQ(pcm.size(), ref.samples.size() * 2);
    EXPECT_EQ(std::memcmp(pcm.data(), ref.samples.data(), pcm.size()), 0);

    // Unsigned 8-bit samples come out as the high byte of 16-bit ones.
    const std::string raw = test::readFile(fixturePath("audio/mono8_11025.wav"));
    ASSERT_GT(raw.size(), 44u + 100u);
    AudioDecoder d8;
    ASSERT_TRUE(d8.open(fixturePath("audio/mono8_11025.wav").c_str()));
    std::vector<int16_t> s(100);
    ASSERT_EQ(d8.read(100, reinterpret_cast<char*>(s.data())), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(s[i], (static_cast<int>(static_cast<uint8_t>(raw[44 + i])) - 128) * 256) << i;
}

TEST(AudioDecoder, SeekThenReadEqualsTheSliceOfAFullRead) {
    for (const char* file : {"audio/stereo16_48000.wav", "audio/stereo_44100.mp3"}) {
        SCOPED_TRACE(file);
        AudioDecoder full;
        ASSERT_TRUE(full.open(fixturePath(file).c_str()));
        const std::vector<char> all = readAll(full);
        const uint32_t total = full.getTotalFrames();
        const uint32_t bpf = full.getBytesPerFrame();
        for (uint32_t at : {0u, 1u, 4410u, 13230u, total - 1}) {
            SCOPED_TRACE(at);
            AudioDecoder d;
            ASSERT_TRUE(d.open(fixturePath(file).c_str()));
            ASSERT_TRUE(d.seek(at));
            const uint32_t want = std::min<uint32_t>(1000, total - at);
            std::vector<char> part(static_cast<size_t>(want) * bpf);
            ASSERT_EQ(d.readExactFrames(want, part.data()), want);
            EXPECT_EQ(std::memcmp(part.data(), all.data() + static_cast<size_t>(at) * bpf, part.size()), 0);
        }
        // The reported end is a valid position with nothing after it.
        AudioDecoder end;
        ASSERT_TRUE(end.open(fixturePath(file).c_str()));
        EXPECT_TRUE(end.seek(total));
        std::vector<char> none(64 * bpf);
        EXPECT_EQ(end.read(64, none.data()), 0u);
    }
}

TEST(AudioDecoder, ReadExactFramesPadsWithSilence) {
    AudioDecoder d;
    ASSERT_TRUE(d.open(fixturePath("audio/stereo16_22050.wav").c_str()));
    ASSERT_TRUE(d.seek(d.getTotalFrames() - 1000));
    std::vector<char> block(4410 * 4, 0x55);
    EXPECT_EQ(d.readExactFrames(4410, block.data()), 1000u);
    for (size_t i = 1000 * 4; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << i;
}

// The FLAC decoder allocates a metadata block at its claimed length before
// reading it: a block that runs past the end of the file is refused before
// the decoder is asked, from a file as from memory, while the whole file
// and one whose last block ends the file still open. Behind ID3 tags the
// same holds: the codec library's FLAC decoder reads the stream from the
// first byte again and skips tags by a rule of its own, so the blocks it
// reads must be those checked, behind a footer and a second tag too; and
// after a stream information block claiming fewer bytes than the 34 the
// decoder reads of it, whose next header the decoder finds further on.
namespace {

// An ID3v2.4 tag of `bodySize` zero bytes, with the footer the format
// puts after the body when flagged.
std::string id3Tag(size_t bodySize, bool footer) {
    std::string size;
    for (int shift : {21, 14, 7, 0}) size += static_cast<char>((bodySize >> shift) & 0x7F);
    const std::string flags = std::string("\x04\x00", 2) + (footer ? '\x10' : '\x00');
    std::string tag = "ID3" + flags + size + std::string(bodySize, '\0');
    if (footer) tag += "3DI" + flags + size;
    return tag;
}

}  // namespace

TEST(AudioDecoder, FlacMetadataPastTheEndIsRefusedBeforeDecoding) {
    const std::string flac = cairn::test::readFile(fixturePath("audio/stereo16_22050.flac"));
    ASSERT_GT(flac.size(), 46u);
    ASSERT_EQ(flac.compare(0, 4, "fLaC"), 0);
    // The block after the stream information starts at 42.
    std::string claims16MiB = flac;
    claims16MiB[43] = claims16MiB[44] = claims16MiB[45] = '\xFF';
    // A second stream information block claiming no bytes; at 28 of the
    // 34 the decoder reads of it, what a walk by the claimed lengths would
    // take for a last block's header.
    std::string shortInformation = flac.substr(0, 42) + std::string(38, '\0');
    shortInformation[42 + 4 + 28] = '\x80';
    std::string headerOnly = flac.substr(0, 42);
    headerOnly[4] = static_cast<char>(headerOnly[4] | 0x80);  // the last block
    cairn::test::TempDir temp;
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
    };
    const Case cases[] = {
        {"whole.flac", flac, true},
        {"claims16MiB.flac", claims16MiB, false},
        {"cutInItsBlocks.flac", flac.substr(0, 50), false},
        {"behindATag.flac", id3Tag(20, false) + flac, true},
        {"behindATagWithAFooter.flac", id3Tag(20, true) + flac, true},
        {"behindATagWithAFooterClaims16MiB.flac", id3Tag(20, true) + claims16MiB, false},
        {"behindTwoTagsClaims16MiB.flac", id3Tag(10, false) + id3Tag(15, false) + claims16MiB, false},
        {"shortStreamInformationClaims16MiB.flac", shortInformation + claims16MiB.substr(42), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(temp.write(c.name, c.bytes));
        LogCapture log;
        AudioDecoder d;
        EXPECT_EQ(d.open(temp.file(c.name).c_str()), c.opens);
        EXPECT_EQ(log.contains("FLAC metadata block claims"), !c.opens);
        int status = 0;
        EXPECT_EQ(os::openAudioMemory(c.bytes.data(), c.bytes.size(), &status) != nullptr, c.opens);
    }
    // Metadata alone, whole: the walk lets the decoder judge it.
    LogCapture log;
    int status = 0;
    os::openAudioMemory(headerOnly.data(), headerOnly.size(), &status);
    EXPECT_FALSE(log.contains("FLAC metadata block claims"));
}

namespace {

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string chunk(const std::string& marker, const std::string& body) {
    return marker + le32(static_cast<uint32_t>(body.size())) + body + std::string(body.size() % 2, '\0');
}

std::string riffWave(const std::string& chunks) {
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// Opens `bytes` from a file and from memory on a thread of its own, each
// within a wall-time bound; a reader still opening then is left spinning
// and the case fails.
void expectOpensWithin(const std::string& name, const std::string& bytes, bool opens, const char* line) {
    SCOPED_TRACE(name);
    cairn::test::TempDir temp;
    ASSERT_TRUE(temp.write(name, bytes));
    auto shared = std::make_shared<std::string>(bytes);
    auto answer = std::make_shared<std::promise<std::pair<bool, bool>>>();
    std::future<std::pair<bool, bool>> done = answer->get_future();
    LogCapture log;
    const std::string path = temp.file(name);
    std::thread([shared, answer, path] {
        int status = 0;
        const bool fromFile = os::openAudioFile(path, &status) != nullptr;
        const bool fromMemory = os::openAudioMemory(shared->data(), shared->size(), &status) != nullptr;
        answer->set_value({fromFile, fromMemory});
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "still opening after 5 s";
    const std::pair<bool, bool> got = done.get();
    EXPECT_EQ(got.first, opens);
    EXPECT_EQ(got.second, opens);
    if (line) {
        EXPECT_EQ(log.contains(line), !opens);
    }
}

}  // namespace

// The codec library's walk over a WAV's chunks and LIST entries jumps by
// the sizes they claim, with 32-bit sums: one claiming more than the rest
// of the file can send it round the same bytes for ever. Such a file is
// refused before the library sees it, from a file as from memory; the
// ways real files get their sizes wrong still open.
TEST(AudioDecoder, WavChunksPastTheEndAreRefusedBeforeDecoding) {
    const std::string pcm = cairn::test::readFile(fixturePath("audio/mono16_44100.wav"));
    ASSERT_GT(pcm.size(), 44u);
    const std::string fmt =
        chunk("fmt ", std::string("\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00", 16));
    const std::string samples(200, '\x11');
    // The shape of the shipped fuzz input: 220 bytes whose LIST after the
    // samples claims 0xFFFFFF10 bytes and its one entry 0xFFFFFFF8.
    const std::string spinning = riffWave(fmt + chunk("data", samples.substr(0, 156)) + "LIST" + le32(0xFFFFFF10) +
                                          "INFOIKEY" + le32(0xFFFFFFF8));
    ASSERT_EQ(spinning.size(), 220u);
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
        const char* line;
    };
    const Case cases[] = {
        {"fixture.wav", pcm, true, "claims"},
        {"spinning.wav", spinning, false, "WAV chunk 'LIST' at byte 200 claims 4294967056 bytes"},
        // A list that fits the file, with an entry that does not.
        {"entryInAFittingList.wav",
         riffWave(fmt + chunk("LIST", "INFOIKEY" + le32(0xFFFFFFF8) + std::string(20, 'x')) + chunk("data", samples)),
         false, "WAV LIST entry 'IKEY'"},
        {"chunkPastTheEnd.wav", riffWave(fmt + chunk("data", samples) + "junk" + le32(0x7FFFFFF0) + "abcd"), false,
         "WAV chunk 'junk'"},
        {"rf64.wav", "RF64" + le32(0xFFFFFFFF) + "WAVE" + fmt + chunk("data", samples), false, "RF64"},
        // A streaming writer's sizes: the data runs to the end of the file.
        {"streamingSizes.wav", "RIFF" + le32(0xFFFFFFFF) + "WAVE" + fmt + "data" + le32(0xFFFFFFFF) + samples, true,
         "claims"},
        // Odd entries padded, a list size without its last pad byte, and
        // binary bytes after the samples, where the library stops looking.
        {"oddSizes.wav",
         riffWave(fmt + "LIST" + le32(4 + 8 + 3 + 1 + 8 + 5) + "INFO" + chunk("ISFT", "abc") + "INAM" + le32(5) +
                  "abcde" + std::string(1, '\0') + chunk("data", samples)) +
             std::string("\xFF\xFE\x00\x01\xFF\xFF\xFF\xFF", 8),
         true, "claims"},
    };
    for (const Case& c : cases) expectOpensWithin(c.name, c.bytes, c.opens, c.line);
}

TEST(AudioDecoder, RefusalsAndMisuseLogTheirLines) {
    struct Case {
        const char* file;
        const char* line;
    };
    const Case refused[] = {
        {"audio/six_channel.wav",
         "E/AudioDecoder (73): (fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported "
         "Format, channel count is greater than stereo!"},
        {"audio/empty.wav",
         "E/AudioDecoder (99): (totalFrames <= 0) failed, message: Total frames is 0, it's an invalid "
         "audio file: "},
        // Ogg seeks inexactly with this codec library: not accepted.
        {"audio/stereo16_22050.ogg",
         "E/AudioDecoder (65): (status != noErr) failed, message: ExtAudioFileOpenURL FAILED"},
        {"audio/no-such-file.wav",
         "E/AudioDecoder (65): (status != noErr) failed, message: ExtAudioFileOpenURL FAILED"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        AudioDecoder d;
        EXPECT_FALSE(d.open(fixturePath(c.file).c_str()));
        EXPECT_FALSE(d.isOpened());
        EXPECT_TRUE(log.contains(c.line));
    }

    LogCapture log;
    AudioDecoder d;
    EXPECT_FALSE(d.open(""));
    EXPECT_FALSE(d.open(nullptr));
    EXPECT_TRUE(
        log.contains("E/AudioDecoder (57): (path == nullptr || strlen(path) == 0) failed, message: Invalid path!"));
    char buf[16];
    EXPECT_EQ(d.read(0, buf), 0u);  // unopened comes first
    EXPECT_TRUE(log.contains("E/AudioDecoder (136): (!isOpened()) failed, message: decoder isn't openned"));
    EXPECT_FALSE(d.seek(0));
    EXPECT_TRUE(log.contains("E/AudioDecoder (179): (!isOpened()) failed, message: decoder isn't openned"));

    ASSERT_TRUE(d.open(fixturePath("audio/mono16_44100.wav").c_str()));
    EXPECT_EQ(d.read(0, buf), 0u);
    EXPECT_TRUE(log.contains("E/AudioDecoder (138): (framesToRead == 0) failed, message: frameToRead is 0"));
    EXPECT_EQ(d.read(AudioDecoder::INVALID_FRAME_INDEX, buf), 0u);
    EXPECT_TRUE(
        log.contains("E/AudioDecoder (137): (framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is "
                     "INVALID_FRAME_INDEX"));
    EXPECT_EQ(d.read(4, nullptr), 0u);
    EXPECT_TRUE(log.contains("E/AudioDecoder (139): (pcmBuf == nullptr) failed, message: pcmBuf is nullptr"));
    EXPECT_FALSE(d.seek(AudioDecoder::INVALID_FRAME_INDEX));
    EXPECT_TRUE(
        log.contains("E/AudioDecoder (180): (frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is "
                     "INVALID_FRAME_INDEX"));

    d.close();
    EXPECT_FALSE(d.isOpened());
    EXPECT_EQ(d.getTotalFrames(), 0u);
    EXPECT_EQ(d.getChannelCount(), 0u);
}
