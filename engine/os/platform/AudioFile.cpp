#include "platform/AudioFile.h"

#include <errno.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/FileOpen.h"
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

// The FLAC decoder allocates each metadata block at the length its 24-bit
// header claims before reading it: 60 bytes could cost 16 MiB. A block
// that runs past the end of the file cannot be read whole anyway, so such
// a file is refused before the decoder sees it. The walk steps from block
// to block as the decoder does: a stream information block (type 0) is
// read whole, 34 bytes, whatever shorter length it claims, so the next
// header is where the decoder finds it. `read` fills `n` bytes at an
// offset and answers whether it could.
constexpr int64_t kFlacStreamInfoBytes = 34;

template <typename Read>
bool flacBlocksFit(int64_t length, Read read) {
    unsigned char head[4];
    if (length < 4 || !read(0, head, 4) || std::memcmp(head, "fLaC", 4) != 0) return true;
    for (int64_t at = 4;;) {
        if (at + 4 > length || !read(at, head, 4)) return false;
        int64_t size = int64_t(head[1]) << 16 | int64_t(head[2]) << 8 | int64_t(head[3]);
        if ((head[0] & 0x7F) == 0) size = std::max(size, kFlacStreamInfoBytes);
        if (at + 4 + size > length) {
            log("AudioFile: a FLAC metadata block claims %lld bytes, past the end of the file (%lld bytes)",
                static_cast<long long>(size), static_cast<long long>(length));
            return false;
        }
        at += 4 + size;
        if (head[0] & 0x80) return true;
    }
}

// ID3v2 tags in front of a sound. The codec library skips them by its own
// rule to find the format, but its FLAC decoder then reads again from the
// first byte and skips them by another (a footer, a second tag): the
// metadata it allocated was not the metadata checked here. So the tags are
// skipped here, by the tag format's rule (a 10-byte header with a 28-bit
// size, 7 bits to a byte, and 10 more for a flagged footer), and the
// library is given the bytes from the first one past them: what it reads
// is what was checked. Answers that offset (0 without tags; the length
// when the tags claim more than there is).
template <typename Read>
int64_t pastId3Tags(int64_t length, Read read) {
    unsigned char head[10];
    int64_t at = 0;
    while (at + 10 <= length && read(at, head, 10) && std::memcmp(head, "ID3", 3) == 0) {
        at += 10 + (int64_t(head[6] & 0x7F) << 21 | int64_t(head[7] & 0x7F) << 14 | int64_t(head[8] & 0x7F) << 7 |
                    int64_t(head[9] & 0x7F));
        if (head[5] & 0x10) at += 10;
    }
    return std::min(at, length);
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

// Where the codec library reads: a file's descriptor or the caller's bytes,
// from `base` on (past the tags in front). Offsets are the library's, from
// `base`.
struct Source {
    int fd = -1;
    const unsigned char* bytes = nullptr;
    int64_t base = 0;
    int64_t size = 0;
    int64_t pos = 0;

    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() {
        if (fd >= 0) close(fd);
    }

    // Up to `n` bytes at `at` (from `base`); answers how many.
    int64_t readAt(int64_t at, void* out, int64_t n) const {
        if (at < 0 || n <= 0 || at >= size) return 0;
        n = std::min(n, size - at);
        if (bytes) {
            std::memcpy(out, bytes + base + at, static_cast<size_t>(n));
            return n;
        }
        int64_t done = 0;
        while (done < n) {
            const ssize_t got = pread(fd, static_cast<char*>(out) + done, static_cast<size_t>(n - done),
                                      static_cast<off_t>(base + at + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += got;
        }
        return done;
    }
    bool readExactly(int64_t at, unsigned char* out, size_t n) const {
        return readAt(at, out, static_cast<int64_t>(n)) == static_cast<int64_t>(n);
    }
};

sf_count_t sourceLength(void* user) { return static_cast<Source*>(user)->size; }

sf_count_t sourceSeek(sf_count_t offset, int whence, void* user) {
    auto* s = static_cast<Source*>(user);
    sf_count_t from = 0;
    if (whence == SEEK_CUR)
        from = s->pos;
    else if (whence == SEEK_END)
        from = s->size;
    else if (whence != SEEK_SET)
        return -1;
    // Offsets come from the file's own bytes: keep the sum from overflowing.
    if ((offset > 0 && from > INT64_MAX - offset) || from + offset < 0) return -1;
    s->pos = from + offset;
    return s->pos;
}

sf_count_t sourceRead(void* ptr, sf_count_t count, void* user) {
    auto* s = static_cast<Source*>(user);
    const int64_t n = s->readAt(s->pos, ptr, count);
    s->pos += n;
    return n;
}

sf_count_t sourceWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t sourceTell(void* user) { return static_cast<Source*>(user)->pos; }

class SndFile : public AudioFile {
public:
    SndFile(SNDFILE* file, const SF_INFO& info, std::unique_ptr<Source> source)
        : _file(file), _info(info), _source(std::move(source)) {}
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
    std::unique_ptr<Source> _source;
};

// Every open ends here, file or bytes: the tags in front are skipped, the
// headers checked, and the library reads the same bytes through the source.
std::unique_ptr<AudioFile> openSource(std::unique_ptr<Source> source, int* status) {
    const auto read = [&source](int64_t at, unsigned char* out, size_t n) { return source->readExactly(at, out, n); };
    const int64_t skip = pastId3Tags(source->size, read);
    source->base += skip;
    source->size -= skip;
    if (!headersFit(source->size, read)) {
        if (status) *status = kRefusedStatus;
        return nullptr;
    }
    SF_VIRTUAL_IO io;
    io.get_filelen = sourceLength;
    io.seek = sourceSeek;
    io.read = sourceRead;
    io.write = sourceWrite;
    io.tell = sourceTell;
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, source.get());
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
    return std::unique_ptr<AudioFile>(new SndFile(file, info, std::move(source)));
}

}  // namespace audiofile

std::unique_ptr<AudioFile> openAudioFile(const std::string& path, int* status, OpenWait wait) {
    AudioFileTesting::OpenHook h;
    {
        std::lock_guard<std::mutex> lock(audiofile::hookMutex());
        h = audiofile::hook();
    }
    // Called outside the lock: a hook may open the real file itself.
    if (h) return h(path, status);
    return openAudioFileDirect(path, status, wait);
}

std::unique_ptr<AudioFile> openAudioFileDirect(const std::string& path, int* status, OpenWait wait) {
    std::unique_ptr<audiofile::Source> source(new audiofile::Source);
    source->fd = openForReading(path, "AudioFile", wait);
    struct stat st {};
    if (source->fd < 0 || fstat(source->fd, &st) != 0) {
        if (status) *status = SF_ERR_SYSTEM;
        return nullptr;
    }
    source->size = static_cast<int64_t>(st.st_size);
    return audiofile::openSource(std::move(source), status);
}

std::unique_ptr<AudioFile> openAudioMemory(const void* data, size_t size, int* status) {
    std::unique_ptr<audiofile::Source> source(new audiofile::Source);
    source->bytes = static_cast<const unsigned char*>(data);
    source->size = static_cast<int64_t>(size);
    return audiofile::openSource(std::move(source), status);
}

void AudioFileTesting::setOpenHook(OpenHook hook) {
    std::lock_guard<std::mutex> lock(audiofile::hookMutex());
    audiofile::hook() = std::move(hook);
}

}  // namespace os
}  // namespace cairn
