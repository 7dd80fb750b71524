#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace cairn {

// zlib and gzip inflation and the CCZ container. Output buffers come from
// malloc; the caller frees them.
class ZipUtils {
public:
    // Inflates a zlib or gzip stream (the header decides). Returns the
    // inflated length, or 0 with *out null on any failure: damaged data, a
    // stream that ends early, or output beyond the inflate limit (only that
    // refusal is logged; the others are the result alone).
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t len);
    static bool isCCZBuffer(const unsigned char* buffer, ssize_t len);

    // Inflates a plain or protected CCZ buffer; a protected body is decoded
    // in place. Returns the uncompressed length or -1 (logged only past the
    // inflate limit). The length claimed is allocated whole before the body
    // inflates, so a claim past kMaxDeflateRatio times the body is refused
    // first: a CCZ costs at most that many times its size.
    static int inflateCCZBuffer(unsigned char* buffer, ssize_t len, unsigned char** out);
    // Deflate makes at most 1032 bytes of one.
    static constexpr uint64_t kMaxDeflateRatio = 1032;

    // The largest output any inflation here may produce; a stream that
    // would grow past it fails instead of exhausting memory.
    static void setInflateLimit(size_t bytes);
    static size_t getInflateLimit();
    static constexpr size_t kDefaultInflateLimit = size_t(1) << 30;

    // Key material of protected CCZ files: the four 32-bit key parts and the
    // initial content of the 1024-word keystream (both all zero unless the
    // game sets them). Setting either derives the keystream again on next
    // use.
    static void setCCZKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3);
    static void setCCZKeystreamSeed(const uint32_t* words, size_t count);

    // XORs n little-endian words at `data` with the keystream.
    static void decodeProtectedBody(unsigned char* data, size_t words);
};

// A minizip archive (an unzFile) at `path`, whose file is opened as every
// file a script or a file can name is (base/FileOpen.h): null when it does
// not open, names no regular file (logged as `who`'s), or holds no archive.
// unzClose closes it.
void* openZipArchive(const std::string& path, const char* who);

// A read-only zip archive. An archive opened over memory keeps a pointer to
// the caller's buffer, which must outlive it.
class ZipFile {
public:
    static ZipFile* createWithBuffer(const void* buffer, uint64_t size);
    // Lists only entries whose names start with `filter` (all when empty).
    static ZipFile* createWithFile(const std::string& path, const std::string& filter = std::string());
    virtual ~ZipFile();

    // The entry's bytes in a malloc'ed buffer; null with *size 0 when the
    // entry is missing, cannot be read whole or fails its checksum.
    unsigned char* getFileData(const std::string& fileName, ssize_t* size);

    // Archive order; the empty text after the last entry or on error.
    std::string getFirstFilename();
    std::string getNextFilename();

private:
    ZipFile();
    bool setFilter(const std::string& filter);

    struct Impl;
    Impl* _impl;
};

}  // namespace cairn
