#include "base/ZipUtils.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/xxtea.h"

namespace cairn {

namespace zip_utils_detail {

std::atomic<size_t> g_inflateLimit{ZipUtils::kDefaultInflateLimit};

struct CCZKeyState {
    std::mutex mutex;
    uint32_t keyParts[4] = {0, 0, 0, 0};
    uint32_t seed[1024] = {};
    uint32_t keystream[1024] = {};
    bool derived = false;
};

CCZKeyState& keyState() {
    static CCZKeyState state;
    return state;
}

inline uint32_t load32(const unsigned char* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

inline void store32(unsigned char* p, uint32_t v) { memcpy(p, &v, 4); }

inline uint32_t loadBE32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint16_t loadBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Returns a zlib status; on success *out/*outLength hold the result.
int inflateGrowing(const unsigned char* in, ssize_t inLength, unsigned char** out, size_t* outLength, size_t hint) {
    const size_t limit = g_inflateLimit.load();
    size_t bufferSize = std::max<size_t>(1, std::min(hint, limit));
    *out = static_cast<unsigned char*>(malloc(bufferSize));
    *outLength = 0;
    if (!*out) return Z_MEM_ERROR;

    z_stream d;
    memset(&d, 0, sizeof(d));
    d.next_in = const_cast<Bytef*>(in);
    d.avail_in = static_cast<uInt>(inLength);
    d.next_out = *out;
    d.avail_out = static_cast<uInt>(bufferSize);

    int err = inflateInit2(&d, 15 + 32);
    if (err != Z_OK) return err;

    for (;;) {
        err = inflate(&d, Z_NO_FLUSH);
        if (err == Z_STREAM_END) break;
        if (err == Z_NEED_DICT) err = Z_DATA_ERROR;
        if (err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR) {
            inflateEnd(&d);
            return err;
        }
        // Output space left but no stream end: the input ran out before the
        // end of the compressed data. Growing would never help.
        if (d.avail_out != 0) {
            inflateEnd(&d);
            return Z_BUF_ERROR;
        }
        if (bufferSize >= limit) {
            inflateEnd(&d);
            log("ZipUtils: inflated data exceeds the limit of %zu bytes", limit);
            return Z_MEM_ERROR;
        }
        size_t newSize = std::min(bufferSize * 2, limit);
        // zlib counts its output space in 32-bit units.
        newSize = std::min<size_t>(newSize, bufferSize + 0x7FFFFFFFu);
        unsigned char* grown = static_cast<unsigned char*>(realloc(*out, newSize));
        if (!grown) {
            inflateEnd(&d);
            return Z_MEM_ERROR;
        }
        *out = grown;
        d.next_out = grown + bufferSize;
        d.avail_out = static_cast<uInt>(newSize - bufferSize);
        bufferSize = newSize;
    }
    *outLength = bufferSize - d.avail_out;
    inflateEnd(&d);
    return Z_OK;
}

// minizip reads the archive through these functions over a memory block.
struct MemoryStream {
    const unsigned char* base = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
};

voidpf memOpen(voidpf opaque, const void*, int) { return opaque; }

uLong memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t avail = s->size - s->pos;
    uint64_t n = std::min<uint64_t>(avail, size);
    memcpy(buf, s->base + s->pos, static_cast<size_t>(n));
    s->pos += n;
    return static_cast<uLong>(n);
}

uLong memWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T memTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }

long memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t base;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = s->pos;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = s->size;
            break;
        default:
            return -1;
    }
    if (offset > s->size - base) return -1;
    s->pos = base + offset;
    return 0;
}

int memClose(voidpf, voidpf) { return 0; }
int memError(voidpf, voidpf) { return 0; }

voidpf fileOpen(voidpf opaque, const void* path, int) {
    return os::fopenForReading(static_cast<const char*>(path), static_cast<const char*>(opaque));
}

}  // namespace zip_utils_detail

void* openZipArchive(const std::string& path, const char* who) {
    zlib_filefunc64_def funcs;
    fill_fopen64_filefunc(&funcs);
    funcs.zopen64_file = zip_utils_detail::fileOpen;
    // The stdio functions minizip fills in ignore it.
    funcs.opaque = const_cast<char*>(who);
    return unzOpen2_64(path.c_str(), &funcs);
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint) {
    if (!out) return 0;
    *out = nullptr;
    if (!in || inLength <= 0 || static_cast<uint64_t>(inLength) > 0xFFFFFFFFu) {
        return 0;
    }
    size_t outLength = 0;
    int err =
        zip_utils_detail::inflateGrowing(in, inLength, out, &outLength, outLengthHint > 0 ? size_t(outLengthHint) : 1);
    if (err != Z_OK || !*out) {
        free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<ssize_t>(outLength);
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, 256 * 1024);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t len) {
    return buffer && len >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isCCZBuffer(const unsigned char* buffer, ssize_t len) {
    return buffer && len >= 16 && buffer[0] == 'C' && buffer[1] == 'C' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

void ZipUtils::setInflateLimit(size_t bytes) { zip_utils_detail::g_inflateLimit.store(bytes > 0 ? bytes : 1); }

size_t ZipUtils::getInflateLimit() { return zip_utils_detail::g_inflateLimit.load(); }

void ZipUtils::setCCZKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3) {
    auto& st = zip_utils_detail::keyState();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.keyParts[0] = k0;
    st.keyParts[1] = k1;
    st.keyParts[2] = k2;
    st.keyParts[3] = k3;
    st.derived = false;
}

void ZipUtils::setCCZKeystreamSeed(const uint32_t* words, size_t count) {
    auto& st = zip_utils_detail::keyState();
    std::lock_guard<std::mutex> lock(st.mutex);
    memset(st.seed, 0, sizeof(st.seed));
    if (words) memcpy(st.seed, words, std::min<size_t>(count, 1024) * sizeof(uint32_t));
    st.derived = false;
}

void ZipUtils::decodeProtectedBody(unsigned char* data, size_t words) {
    auto& st = zip_utils_detail::keyState();
    uint32_t keystream[1024];
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        if (!st.derived) {
            memcpy(st.keystream, st.seed, sizeof(st.keystream));
            xxteaEncryptBlock(st.keystream, 1024, st.keyParts);
            st.derived = true;
        }
        memcpy(keystream, st.keystream, sizeof(keystream));
    }
    const size_t head = std::min<size_t>(words, 512);
    size_t i = 0;
    for (; i < head; ++i)
        zip_utils_detail::store32(data + i * 4, zip_utils_detail::load32(data + i * 4) ^ keystream[i]);
    // Past the head only every 64th word is covered, which keeps large
    // files cheap to decode.
    size_t k = 512;
    for (; i < words; i += 64) {
        zip_utils_detail::store32(data + i * 4, zip_utils_detail::load32(data + i * 4) ^ keystream[k]);
        if (++k >= 1024) k = 0;
    }
}

int ZipUtils::inflateCCZBuffer(unsigned char* buffer, ssize_t len, unsigned char** out) {
    if (!out) return -1;
    if (!isCCZBuffer(buffer, len)) {
        return -1;
    }
    const uint16_t compression = zip_utils_detail::loadBE16(buffer + 4);
    const uint16_t version = zip_utils_detail::loadBE16(buffer + 6);
    if (buffer[3] == '!') {
        if (version > 2 || compression != 0) {
            return -1;
        }
    } else {
        if (version != 0 || compression != 0) {
            return -1;
        }
        decodeProtectedBody(buffer + 12, static_cast<size_t>(len - 12) / 4);
    }

    const uint32_t expected = zip_utils_detail::loadBE32(buffer + 12);
    if (expected > zip_utils_detail::g_inflateLimit.load()) {
        log("ZipUtils: CCZ length %u exceeds the inflate limit", expected);
        *out = nullptr;
        return -1;
    }
    if (expected > 0x7FFFFFFFu) {
        *out = nullptr;
        return -1;
    }
    // A body too short for the length claimed is damaged, and nothing is
    // allocated for it.
    if (expected / kMaxDeflateRatio > static_cast<uint64_t>(len - 16)) {
        *out = nullptr;
        return -1;
    }
    *out = static_cast<unsigned char*>(malloc(expected > 0 ? expected : 1));
    if (!*out) {
        return -1;
    }
    uLongf destLen = expected;
    int err = uncompress(*out, &destLen, buffer + 16, static_cast<uLong>(len - 16));
    // A short result would leave part of the buffer unwritten; treat it as
    // damage like any other zlib error.
    if (err != Z_OK || destLen != expected) {
        free(*out);
        *out = nullptr;
        return -1;
    }
    return static_cast<int>(expected);
}

// ---------------------------------------------------------------------------

struct ZipEntryInfo {
    unz64_file_pos pos;
    uint64_t uncompressedSize;
};

struct ZipFile::Impl {
    unzFile zip = nullptr;
    zip_utils_detail::MemoryStream memory;
    std::unordered_map<std::string, ZipEntryInfo> files;
};

ZipFile::ZipFile() : _impl(new Impl) {}

ZipFile::~ZipFile() {
    if (_impl->zip) unzClose(_impl->zip);
    delete _impl;
}

ZipFile* ZipFile::createWithBuffer(const void* buffer, uint64_t size) {
    if (!buffer || size == 0) {
        log("ZipFile: empty buffer");
        return nullptr;
    }
    ZipFile* zf = new ZipFile();
    zf->_impl->memory.base = static_cast<const unsigned char*>(buffer);
    zf->_impl->memory.size = size;
    zlib_filefunc64_def funcs;
    funcs.zopen64_file = zip_utils_detail::memOpen;
    funcs.zread_file = zip_utils_detail::memRead;
    funcs.zwrite_file = zip_utils_detail::memWrite;
    funcs.ztell64_file = zip_utils_detail::memTell;
    funcs.zseek64_file = zip_utils_detail::memSeek;
    funcs.zclose_file = zip_utils_detail::memClose;
    funcs.zerror_file = zip_utils_detail::memError;
    funcs.opaque = &zf->_impl->memory;
    zf->_impl->zip = unzOpen2_64("", &funcs);
    if (!zf->_impl->zip || !zf->setFilter(std::string())) {
        log("ZipFile: buffer of %llu bytes is not a readable zip archive", static_cast<unsigned long long>(size));
        delete zf;
        return nullptr;
    }
    return zf;
}

ZipFile* ZipFile::createWithFile(const std::string& path, const std::string& filter) {
    ZipFile* zf = new ZipFile();
    zf->_impl->zip = openZipArchive(path, "ZipFile");
    if (!zf->_impl->zip || !zf->setFilter(filter)) {
        log("ZipFile: cannot open zip archive %s", path.c_str());
        delete zf;
        return nullptr;
    }
    return zf;
}

bool ZipFile::setFilter(const std::string& filter) {
    _impl->files.clear();
    unzFile zip = _impl->zip;
    int err = unzGoToFirstFile(zip);
    if (err == UNZ_END_OF_LIST_OF_FILE) return true;  // an empty archive
    while (err == UNZ_OK) {
        char name[257];
        unz_file_info64 info;
        unz64_file_pos pos;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) == UNZ_OK &&
            unzGetFilePos64(zip, &pos) == UNZ_OK) {
            name[sizeof(name) - 1] = '\0';
            std::string entry(name);
            if (filter.empty() || entry.compare(0, filter.size(), filter) == 0)
                _impl->files[entry] = ZipEntryInfo{pos, info.uncompressed_size};
        }
        err = unzGoToNextFile(zip);
    }
    return err == UNZ_END_OF_LIST_OF_FILE;
}

unsigned char* ZipFile::getFileData(const std::string& fileName, ssize_t* size) {
    if (size) *size = 0;
    if (fileName.empty()) return nullptr;
    auto it = _impl->files.find(fileName);
    if (it == _impl->files.end()) return nullptr;
    const ZipEntryInfo& entry = it->second;
    if (entry.uncompressedSize > ZipUtils::getInflateLimit()) {
        log("ZipFile: entry %s of %llu bytes exceeds the inflate limit", fileName.c_str(),
            static_cast<unsigned long long>(entry.uncompressedSize));
        return nullptr;
    }
    unz64_file_pos pos = entry.pos;
    if (unzGoToFilePos64(_impl->zip, &pos) != UNZ_OK || unzOpenCurrentFile(_impl->zip) != UNZ_OK) {
        log("ZipFile: cannot open entry %s", fileName.c_str());
        return nullptr;
    }
    size_t want = static_cast<size_t>(entry.uncompressedSize);
    unsigned char* buf = static_cast<unsigned char*>(malloc(want > 0 ? want : 1));
    if (!buf) {
        unzCloseCurrentFile(_impl->zip);
        return nullptr;
    }
    size_t got = 0;
    while (got < want) {
        unsigned chunk = static_cast<unsigned>(std::min<size_t>(want - got, 1u << 30));
        int n = unzReadCurrentFile(_impl->zip, buf + got, chunk);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    int closeErr = unzCloseCurrentFile(_impl->zip);
    if (got != want || closeErr != UNZ_OK) {
        log("ZipFile: entry %s is damaged (%zu of %zu bytes read%s)", fileName.c_str(), got, want,
            closeErr == UNZ_CRCERROR ? ", checksum mismatch" : "");
        free(buf);
        return nullptr;
    }
    if (size) *size = static_cast<ssize_t>(want);
    return buf;
}

std::string ZipFile::getFirstFilename() {
    if (unzGoToFirstFile(_impl->zip) != UNZ_OK) return std::string();
    char name[1025];
    if (unzGetCurrentFileInfo64(_impl->zip, nullptr, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::string();
    name[sizeof(name) - 1] = '\0';
    return name;
}

std::string ZipFile::getNextFilename() {
    if (unzGoToNextFile(_impl->zip) != UNZ_OK) return std::string();
    char name[1025];
    if (unzGetCurrentFileInfo64(_impl->zip, nullptr, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::string();
    name[sizeof(name) - 1] = '\0';
    return name;
}

}  // namespace cairn
