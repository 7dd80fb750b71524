#include "platform/AudioFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/Log.h"

namespace cairn {
namespace os {

namespace audiofile {

std::mutex& hookMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

AudioFileTesting::OpenHook& hook() {
    static AudioFileTesting::OpenHook* h = new AudioFileTesting::OpenHook;
    return *h;
}

bool acceptedContainer(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_AIFF:
        case SF_FORMAT_CAF:
        case SF_FORMAT_FLAC:
        case SF_FORMAT_MPEG:
            return true;
        default:
            return false;
    }
}

// The codec library's "unrecognised format" code stands for a refused
// container, so callers see one kind of answer for both.
constexpr int kRefusedStatus = SF_ERR_UNRECOGNISED_FORMAT;

struct Memory {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t pos;
};

// The FLAC decoder allocates each metadata block at the length its 24-bit
// header claims before reading it: 60 bytes could cost 16 MiB. A block
// that runs past the end of the file cannot be read whole anyway, so such
// a file is refused before the decoder sees it. `read` fills `n` bytes at
// an offset and answers whether it could.
template <typename Read>
bool flacBlocksFit(int64_t length, Read read) {
    unsigned char head[10];
    int64_t at = 0;
    // An ID3v2 tag in front, which the decoder skips: its size is 28 bits,
    // 7 to a byte, with a footer of 10 more when flagged.
    if (length >= 10 && read(0, head, 10) && std::memcmp(head, "ID3", 3) == 0) {
        at = 10 + (int64_t(head[6] & 0x7F) << 21 | int64_t(head[7] & 0x7F) << 14 | int64_t(head[8] & 0x7F) << 7 |
                   int64_t(head[9] & 0x7F));
        if (head[5] & 0x10) at += 10;
    }
    if (at + 4 > length || !read(at, head, 4) || std::memcmp(head, "fLaC", 4) != 0) return true;
    for (at += 4;;) {
        if (at + 4 > length || !read(at, head, 4)) return false;
        const int64_t size = int64_t(head[1]) << 16 | int64_t(head[2]) << 8 | int64_t(head[3]);
        if (at + 4 + size > length) {
            log("AudioFile: a FLAC metadata block claims %lld bytes, past the end of the file (%lld bytes)",
                static_cast<long long>(size), static_cast<long long>(length));
            return false;
        }
        at += 4 + size;
        if (head[0] & 0x80) return true;
    }
}

// The codec library walks a WAV's chunks, and the entries of its LIST
// chunks, with 32-bit counters, and jumps by the sizes they claim: a size
// past the end of the file wraps those sums, and the walk can jump back
// over the same bytes for ever (a LIST entry claiming 0xFFFFFFF8 bytes
// keeps the opening thread spinning). So every size the library would act
// on must fit in what is left of the file. The walk follows the library's:
// it ends at a marker that is not text, where the library's ends too; a
// data chunk that claims more than is left runs to the end of the file (a
// streaming writer's 0 or 0xFFFFFFFF), and an entry that only overruns its
// list ends the list, as there. RF64 is refused here, before the library
// parses what the engine does not play anyway.
namespace wave {

uint32_t u32(const unsigned char* p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool isText(const unsigned char* marker) {
    for (int i = 0; i < 4; ++i)
        if (marker[i] < 0x20 || marker[i] > 0x7E) return false;
    return true;
}

void logPastEnd(const char* what, const unsigned char* marker, int64_t size, int64_t at, int64_t length) {
    log("AudioFile: the WAV %s '%.4s' at byte %lld claims %lld bytes, past the end of the file (%lld bytes)", what,
        reinterpret_cast<const char*>(marker), static_cast<long long>(at), static_cast<long long>(size),
        static_cast<long long>(length));
}

// The entries of the LIST chunk whose body is [at, end), `end` within the
// file. Answers false for an entry past the end of the file; otherwise
// `next` is where the chunk walk goes on: the end of the list, or a data
// marker inside it, where the library leaves the list for the chunk walk.
template <typename Read>
bool listFits(int64_t at, int64_t end, int64_t length, bool bigEndian, Read read, int64_t& next) {
    next = end;
    // The library skips a list this short whole.
    if (end - at <= 8) return true;
    bool exif = false;
    unsigned char head[8];
    while (at < end) {
        if (at + 4 > length || !read(at, head, 4)) return true;
        const int64_t marker = at;
        at += 4;
        if (!exif) {
            // Markers without a length, allowed anywhere in a list.
            if (std::memcmp(head, "INFO", 4) == 0 || std::memcmp(head, "adtl", 4) == 0) continue;
            // Exif entries fill the rest of the list.
            if (std::memcmp(head, "exif", 4) == 0) {
                exif = true;
                continue;
            }
            if (std::memcmp(head, "data", 4) == 0) {
                next = marker;
                return true;
            }
        }
        if (std::memcmp(head, "\0\0\0\0", 4) == 0) {
            // Outside exif the library takes four zero bytes for the end of
            // the list; inside, for padding.
            if (!exif) return true;
            continue;
        }
        if (at + 4 > length || !read(at, head + 4, 4)) return true;
        at += 4;
        const int64_t size = wave::u32(head + 4, bigEndian);
        if (size > length - at) {
            logPastEnd("LIST entry", head, size, marker, length);
            return false;
        }
        const int64_t padded = size + (size & 1);
        if (!exif && at + padded > end) return true;
        at += padded;
    }
    return true;
}

}  // namespace wave

// `read` fills `n` bytes at an offset and answers whether it could.
template <typename Read>
bool waveChunksFit(int64_t length, Read read) {
    unsigned char head[12];
    if (length < 12 || !read(0, head, 12) || std::memcmp(head + 8, "WAVE", 4) != 0) return true;
    bool bigEndian;
    if (std::memcmp(head, "RIFF", 4) == 0) {
        bigEndian = false;
    } else if (std::memcmp(head, "RIFX", 4) == 0) {
        bigEndian = true;
    } else {
        if (std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0) {
            log("AudioFile: an RF64 WAV is not played");
            return false;
        }
        return true;
    }
    // The outer size is often wrong in files of streaming writers: the
    // chunks are walked to the end of the file instead.
    for (int64_t at = 12; at + 8 <= length;) {
        if (!read(at, head, 8) || !wave::isText(head)) return true;
        const int64_t size = wave::u32(head + 4, bigEndian);
        const int64_t body = at + 8;
        if (std::memcmp(head, "data", 4) == 0) {
            if (size > length - body) return true;
        } else if (size > length - body) {
            wave::logPastEnd("chunk", head, size, at, length);
            return false;
        } else if (std::memcmp(head, "LIST", 4) == 0) {
            int64_t next = 0;
            if (!wave::listFits(body, body + size, length, bigEndian, read, next)) return false;
            if (next < body + size) {
                at = next;
                continue;
            }
        }
        at = body + size + (size & 1);
    }
    return true;
}

// What is refused before the codec library parses a file's header.
template <typename Read>
bool headersFit(int64_t length, Read read) {
    return flacBlocksFit(length, read) && waveChunksFit(length, read);
}

sf_count_t memLength(void* user) { return static_cast<Memory*>(user)->size; }

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = m->pos;
    else if (whence == SEEK_END)
        base = m->size;
    else if (whence != SEEK_SET)
        return -1;
    // Offsets come from the file's own bytes: keep the sum from overflowing.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    m->pos = base + offset;
    return m->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    if (count <= 0 || m->pos >= m->size) return 0;
    const sf_count_t n = std::min(count, m->size - m->pos);
    std::memcpy(ptr, m->data + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<Memory*>(user)->pos; }

class SndFile : public AudioFile {
public:
    SndFile(SNDFILE* file, const SF_INFO& info, std::unique_ptr<Memory> memory)
        : _file(file), _info(info), _memory(std::move(memory)) {}
    ~SndFile() override { sf_close(_file); }

    double sampleRate() const override { return _info.samplerate; }
    unsigned channels() const override { return static_cast<unsigned>(_info.channels); }
    int64_t lengthFrames() const override { return _info.frames; }

    int64_t readS16(int16_t* dst, int64_t frames) override {
        if (!dst || frames <= 0) return 0;
        const sf_count_t n = sf_readf_short(_file, dst, frames);
        if (n < 0) return -1;
        if (n == 0 && sf_error(_file) != SF_ERR_NO_ERROR) return -1;
        return n;
    }

    bool seekFrame(int64_t frame) override {
        if (frame < 0) return false;
        return sf_seek(_file, frame, SEEK_SET) == frame;
    }

private:
    SNDFILE* _file;
    SF_INFO _info;
    std::unique_ptr<Memory> _memory;
};

std::unique_ptr<AudioFile> finishOpen(SNDFILE* file, const SF_INFO& info, std::unique_ptr<Memory> memory, int* status) {
    if (!file) {
        if (status) *status = sf_error(nullptr) != 0 ? sf_error(nullptr) : SF_ERR_SYSTEM;
        return nullptr;
    }
    if (!acceptedContainer(info.format) || info.samplerate <= 0 || info.channels <= 0) {
        sf_close(file);
        if (status) *status = kRefusedStatus;
        return nullptr;
    }
    // Float sources are scaled into the 16-bit range instead of wrapping.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    if (status) *status = 0;
    return std::unique_ptr<AudioFile>(new SndFile(file, info, std::move(memory)));
}

}  // namespace audiofile

std::unique_ptr<AudioFile> openAudioFile(const std::string& path, int* status) {
    AudioFileTesting::OpenHook h;
    {
        std::lock_guard<std::mutex> lock(audiofile::hookMutex());
        h = audiofile::hook();
    }
    // Called outside the lock: a hook may open the real file itself.
    if (h) return h(path, status);
    return openAudioFileDirect(path, status);
}

std::unique_ptr<AudioFile> openAudioFileDirect(const std::string& path, int* status) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        const bool fits =
            fstat(fd, &st) != 0 ||
            audiofile::headersFit(static_cast<int64_t>(st.st_size), [fd](int64_t at, unsigned char* out, size_t n) {
                return pread(fd, out, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
            });
        close(fd);
        if (!fits) {
            if (status) *status = audiofile::kRefusedStatus;
            return nullptr;
        }
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    return audiofile::finishOpen(file, info, nullptr, status);
}

std::unique_ptr<AudioFile> openAudioMemory(const void* data, size_t size, int* status) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!audiofile::headersFit(static_cast<int64_t>(size), [bytes, size](int64_t at, unsigned char* out, size_t n) {
            if (at < 0 || static_cast<uint64_t>(at) + n > size) return false;
            std::memcpy(out, bytes + at, n);
            return true;
        })) {
        if (status) *status = audiofile::kRefusedStatus;
        return nullptr;
    }
    auto memory = std::unique_ptr<audiofile::Memory>(
        new audiofile::Memory{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0});
    SF_VIRTUAL_IO io;
    io.get_filelen = audiofile::memLength;
    io.seek = audiofile::memSeek;
    io.read = audiofile::memRead;
    io.write = audiofile::memWrite;
    io.tell = audiofile::memTell;
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, memory.get());
    return audiofile::finishOpen(file, info, std::move(memory), status);
}

void AudioFileTesting::setOpenHook(OpenHook hook) {
    std::lock_guard<std::mutex> lock(audiofile::hookMutex());
    audiofile::hook() = std::move(hook);
}

}  // namespace os
}  // namespace cairn
