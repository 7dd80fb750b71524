// Byte formats: inflate, CCZ, zip archives, base64, XXTEA and property
// lists (XML and binary).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "base/PropertyList.h"
#include "base/Value.h"
#include "base/ZipUtils.h"
#include "base/base64.h"
#include "base/xxtea.h"

using namespace cairn;

namespace {

// Output of a few megabytes is plenty to exercise the inflater; the default
// gigabyte would only make the fuzzer slow.
void limitInflation() {
    static bool done = false;
    if (done) return;
    done = true;
    ZipUtils::setInflateLimit(size_t(8) << 20);
}

}  // namespace

// zlib is Debian's and not instrumented: what the coverage shows is the
// engine's own buffer growth, its output limit and its error paths.
CAIRN_FUZZ_TARGET(inflate) {
    limitInflation();
    unsigned char* out = nullptr;
    const ssize_t n = ZipUtils::inflateMemory(data, static_cast<ssize_t>(size), &out);
    if (n > 0 && out) {
        volatile unsigned char last = out[n - 1];
        (void)last;
    }
    std::free(out);
    // The hinted form grows its buffer from a different starting size.
    out = nullptr;
    ZipUtils::inflateMemoryWithHint(data, static_cast<ssize_t>(size), &out, 1);
    std::free(out);
}

// The reader allocates the length a CCZ claims before its body inflates,
// up to what deflate can make of the body (ZipUtils::kMaxDeflateRatio), as
// a real file's may be; beside the input's copy and zlib's state.
CAIRN_FUZZ_MEMORY_BOUND(ccz, static_cast<double>(ZipUtils::kMaxDeflateRatio) + 1.0, int64_t(4) << 20);

// The header checks and deciphering are the engine's; the body inflates in
// Debian's zlib (not instrumented).
CAIRN_FUZZ_TARGET(ccz) {
    limitInflation();
    // Protected bodies are deciphered in place, so the reader gets a copy.
    std::vector<unsigned char> copy(data, data + size);
    if (!ZipUtils::isCCZBuffer(copy.data(), static_cast<ssize_t>(copy.size()))) return;
    unsigned char* out = nullptr;
    const int n = ZipUtils::inflateCCZBuffer(copy.data(), static_cast<ssize_t>(copy.size()), &out);
    if (n > 0 && out) {
        volatile unsigned char last = out[n - 1];
        (void)last;
    }
    std::free(out);
}

// The archive's records are read by Debian's minizip (not instrumented);
// the engine's entry index, name walk and reads are what the coverage
// shows.
CAIRN_FUZZ_TARGET(zip) {
    limitInflation();
    ZipFile* zip = ZipFile::createWithBuffer(data, size);
    if (!zip) return;
    int entries = 0;
    for (std::string name = zip->getFirstFilename(); !name.empty() && entries < 64; name = zip->getNextFilename()) {
        ++entries;
        ssize_t length = 0;
        unsigned char* bytes = zip->getFileData(name, &length);
        std::free(bytes);
    }
    ssize_t length = 0;
    std::free(zip->getFileData("missing", &length));
    delete zip;
}

CAIRN_FUZZ_TARGET(base64) {
    unsigned char* out = nullptr;
    const int n = base64Decode(data, static_cast<unsigned int>(size), &out);
    if (n > 0 && out) {
        volatile unsigned char last = out[n - 1];
        (void)last;
    }
    std::free(out);
}

// The first byte is the key length (up to 32), the key follows, then the
// data; the deciphered data is enciphered again and must come back.
CAIRN_FUZZ_TARGET(xxtea) {
    if (size < 1) return;
    const size_t keyLength = std::min<size_t>(data[0] % 33, size - 1);
    const unsigned char* key = data + 1;
    const unsigned char* body = key + keyLength;
    const size_t bodyLength = size - 1 - keyLength;
    uint32_t plainLength = 0;
    unsigned char* plain = xxtea_decrypt_wrapper(body, static_cast<uint32_t>(bodyLength), key,
                                                 static_cast<uint32_t>(keyLength), &plainLength);
    if (plain) {
        if (plain[plainLength] != 0) std::abort();
        uint32_t againLength = 0;
        unsigned char* again =
            xxtea_encrypt_wrapper(plain, plainLength, key, static_cast<uint32_t>(keyLength), &againLength);
        uint32_t backLength = 0;
        unsigned char* back =
            again ? xxtea_decrypt_wrapper(again, againLength, key, static_cast<uint32_t>(keyLength), &backLength)
                  : nullptr;
        if (!back || backLength != plainLength || std::memcmp(back, plain, plainLength) != 0) std::abort();
        std::free(back);
        std::free(again);
    }
    std::free(plain);
}

CAIRN_FUZZ_TARGET(plist) {
    Value root;
    if (!os::plist::parse(data, size, root)) return;
    // What was read must write back as XML (or be refused as a whole) and
    // read again.
    std::string xml;
    if (os::plist::toXml(root, xml)) {
        Value again;
        if (!os::plist::parse(xml.data(), xml.size(), again)) std::abort();
    }
}
