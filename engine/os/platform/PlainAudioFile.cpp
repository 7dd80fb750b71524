// The plain (non-converting) reader of platform/AudioFile.h:
// our own walk over the chunks of a RIFF or RIFX WAVE file.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/AudioFile.h"

namespace cairn {
namespace os {

namespace plainaudiofile {

// Where the bytes come from: a file or a block of memory.
class Bytes {
public:
    virtual ~Bytes() = default;
    virtual uint64_t size() const = 0;
    // Answers how many bytes it copied.
    virtual size_t readAt(uint64_t offset, void* dst, size_t count) = 0;
};

// Owns the stream and closes it on destruction. The size is the one measured at opening; a file
// that shrinks later shows up as short reads.
class FileBytes : public Bytes {
public:
    FileBytes(FILE* file, uint64_t size) : _file(file), _size(size) {}
    ~FileBytes() override { std::fclose(_file); }
    uint64_t size() const override { return _size; }
    size_t readAt(uint64_t offset, void* dst, size_t count) override {
        if (offset >= _size) return 0;
        // Each read seeks first, so no caller depends on where the previous one left the stream.
        if (fseeko(_file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
        return std::fread(dst, 1, count, _file);
    }

private:
    FILE* _file;
    uint64_t _size;
};

// Borrows the caller's block without copying it, so the block must outlive the reader built on it.
class MemoryBytes : public Bytes {
public:
    MemoryBytes(const void* data, size_t size) : _data(static_cast<const unsigned char*>(data)), _size(size) {}
    uint64_t size() const override { return _size; }
    size_t readAt(uint64_t offset, void* dst, size_t count) override {
        // A null block reads as empty, which parse reports as kPlainAudioFileNotWave.
        if (!_data || offset >= _size) return 0;
        // Subtracting from _size cannot wrap after the check above: with 100 bytes, 8 asked for at
        // offset 96 give 4.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, _size - offset));
        std::memcpy(dst, _data + offset, n);
        return n;
    }

private:
    const unsigned char* _data;
    size_t _size;
};

// Bytes 10 00 00 00 (hex) give 16 in little-endian order and 0x10000000 in big-endian order. The
// casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a signed
// int.
uint32_t u32(const unsigned char* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                     : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

uint16_t u16(const unsigned char* p, bool bigEndian) {
    return static_cast<uint16_t>(bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
}

// Values of the format tag, the first field of a "fmt " chunk.
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagULaw = 7;
constexpr uint16_t kTagExtensible = 0xFFFE;

// parse runs once, before any read, and fills the format, _dataOffset and _dataSize; readBytes
// then serves ranges of the data chunk from them.
class Reader : public PlainAudioFile {
public:
    explicit Reader(std::unique_ptr<Bytes> bytes) : _bytes(std::move(bytes)) {}

    // Answers 0 or a kPlainAudioFile status. The first four bytes also settle the byte order of
    // every number read afterwards.
    int parse() {
        unsigned char head[12];
        if (_bytes->readAt(0, head, sizeof head) != sizeof head) return kPlainAudioFileNotWave;
        bool bigEndian;
        if (std::memcmp(head, "RIFF", 4) == 0)
            bigEndian = false;
        else if (std::memcmp(head, "RIFX", 4) == 0)
            bigEndian = true;
        else
            return kPlainAudioFileNotWave;
        if (std::memcmp(head + 8, "WAVE", 4) != 0) return kPlainAudioFileNotWave;

        const uint64_t fileSize = _bytes->size();
        bool haveFormat = false;
        bool haveData = false;
        // The first chunk follows the 12 bytes of outer id, outer size and "WAVE".
        uint64_t offset = 12;
        // The outer size field is often wrong in files written by streaming
        // tools, so the chunks are walked to the end of the file instead.
        while (offset + 8 <= fileSize && !(haveFormat && haveData)) {
            unsigned char chunk[8];
            if (_bytes->readAt(offset, chunk, 8) != 8) break;
            // Held in 64 bits, so adding a declared size close to 4 GiB to the offset below does
            // not wrap.
            const uint64_t bodySize = u32(chunk + 4, bigEndian);
            const uint64_t body = offset + 8;
            // Format and data are accepted in either order; the first of each counts, and the walk
            // ends once both are found.
            if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
                if (!parseFormat(body, bodySize, bigEndian)) return kPlainAudioFileMalformed;
                haveFormat = true;
            } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
                _dataOffset = body;
                // The loop condition guarantees body <= fileSize, so the subtraction cannot wrap.
                // In a 1000-byte file with the body at 44, a declared size of 0xFFFFFFFF is cut to
                // 956.
                _dataSize = std::min<uint64_t>(bodySize, fileSize - body);
                haveData = true;
            }
            // Chunks start at even distances, so an odd body is followed by a pad byte its size
            // leaves out: a 17-byte body at 20 puts the next chunk at 38.
            offset = body + bodySize + (bodySize & 1);
        }
        return haveFormat && haveData ? 0 : kPlainAudioFileMalformed;
    }

    // Offsets count from the start of the audio data, not of the file. The count is cut at the end
    // of the data: with 10 bytes of data, 4 asked for at offset 8 give 2.
    uint32_t readBytes(uint64_t offset, uint32_t count, void* dst) override {
        if (!dst || offset >= _dataSize) return 0;
        const uint64_t n = std::min<uint64_t>(count, _dataSize - offset);
        return static_cast<uint32_t>(_bytes->readAt(_dataOffset + offset, dst, static_cast<size_t>(n)));
    }

private:
    bool parseFormat(uint64_t body, uint64_t size, bool bigEndian) {
        unsigned char f[40];
        std::memset(f, 0, sizeof f);
        // The fields read below unconditionally end at byte 16, the size of the shortest format
        // chunk.
        if (size < 16) return false;
        // Longer chunks are read up to the 40 bytes of the extensible form; what a shorter one
        // lacks stays zero.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(size, sizeof f));
        if (_bytes->readAt(body, f, want) != want) return false;
        uint16_t tag = u16(f, bigEndian);
        const uint16_t channels = u16(f + 2, bigEndian);
        const uint32_t rate = u32(f + 4, bigEndian);
        const uint16_t blockAlign = u16(f + 12, bigEndian);
        const uint16_t bits = u16(f + 14, bigEndian);
        if (channels == 0 || rate == 0) return false;
        // The extensible form names its encoding in the first field of
        // its sub-format GUID.
        if (tag == kTagExtensible) tag = size >= 40 ? static_cast<uint16_t>(u32(f + 24, bigEndian) & 0xFFFF) : 0;

        AudioStreamDescription& d = _format;
        d.sampleRate = rate;
        d.channelsPerFrame = channels;
        d.bitsPerChannel = bits;
        // A packet here is a single frame, so the block size serves for both: 16-bit stereo
        // normally has 4 bytes.
        d.bytesPerFrame = blockAlign;
        d.bytesPerPacket = blockAlign;
        d.framesPerPacket = 1;
        d.formatFlags = bigEndian ? kAudioFormatFlagIsBigEndian : 0;
        switch (tag) {
            case kTagPcm:
                d.formatID = kAudioFormatLinearPCM;
                // WAVE stores PCM of up to 8 bits unsigned and wider samples signed.
                d.formatFlags |= kAudioFormatFlagIsPacked | (bits > 8 ? kAudioFormatFlagIsSignedInteger : 0);
                break;
            case kTagFloat:
                d.formatID = kAudioFormatLinearPCM;
                d.formatFlags |= kAudioFormatFlagIsPacked | kAudioFormatFlagIsFloat;
                break;
            case kTagALaw:
                d.formatID = kAudioFormatALaw;
                break;
            case kTagULaw:
                d.formatID = kAudioFormatULaw;
                break;
            default:
                // An unknown encoding does not fail the parse: the file opens with format id 0 and
                // its bytes can still be read.
                d.formatID = 0;
                break;
        }
        return true;
    }

    std::unique_ptr<Bytes> _bytes;
    uint64_t _dataOffset = 0;
};

// The status is written on success (0) as well as on failure. A failed parse destroys the reader
// and its byte source with it, which closes a file.
std::unique_ptr<PlainAudioFile> open(std::unique_ptr<Bytes> bytes, int* status) {
    std::unique_ptr<Reader> reader(new Reader(std::move(bytes)));
    const int result = reader->parse();
    if (status) *status = result;
    if (result != 0) return nullptr;
    return std::unique_ptr<PlainAudioFile>(reader.release());
}

}  // namespace plainaudiofile

std::unique_ptr<PlainAudioFile> openPlainAudioFile(const std::string& path, int* status) {
    FILE* file = fopenForReading(path, "AudioFile");
    if (!file) {
        if (status) *status = kPlainAudioFileUnreadable;
        return nullptr;
    }
    if (fseeko(file, 0, SEEK_END) != 0) {
        // Nothing owns the stream until FileBytes is built, so the early exits close it by hand.
        std::fclose(file);
        if (status) *status = kPlainAudioFileUnreadable;
        return nullptr;
    }
    const off_t end = ftello(file);
    if (end < 0) {
        std::fclose(file);
        if (status) *status = kPlainAudioFileUnreadable;
        return nullptr;
    }
    // FileBytes takes over the stream here. Its position, left at the end by the measuring, does
    // not matter since readAt seeks.
    return plainaudiofile::open(
        std::unique_ptr<plainaudiofile::Bytes>(new plainaudiofile::FileBytes(file, static_cast<uint64_t>(end))),
        status);
}

std::unique_ptr<PlainAudioFile> openPlainAudioMemory(const void* data, size_t size, int* status) {
    return plainaudiofile::open(std::unique_ptr<plainaudiofile::Bytes>(new plainaudiofile::MemoryBytes(data, size)),
                                status);
}

}  // namespace os
}  // namespace cairn
