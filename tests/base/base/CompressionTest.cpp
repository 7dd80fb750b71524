/*
 * Checks decompression, CCZ and zip reading, base64, XXTEA, MD5 and random draws against fixture
 * files, published vectors and small reference versions written here. The payload functions
 * rebuild what the fixtures should unpack to, so the expected bytes are computed, not stored.
 * Output buffers come back as raw pointers and are released with free(), mostly through Buffer.
 * The inflate limit, the CCZ key material and the random engine are shared by the whole process,
 * so the tests that change the limit or the key set them back before they end.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BaseSupport.h"
#include "base/Data.h"
#include "base/DataMD5.h"
#include "base/ZipUtils.h"
#include "base/base64.h"
#include "base/ccRandom.h"
#include "base/xxtea.h"

using cairn::ZipFile;
using cairn::ZipUtils;

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector and no error, so a missing fixture shows up
// in the checks of the calling test. Binary mode keeps line-end bytes unchanged on platforms that
// would translate them.
Bytes readFixture(const std::string& name) {
    std::ifstream f(cairn::test::fixturePath("values/" + name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The same rules as make_fixtures.py.
std::string textPayload(int lines) {
    std::string out;
    for (int i = 0; i < lines; ++i) out += "line " + std::to_string(i) + " of the fixture text\n";
    return out;
}

// A 32-bit xorshift generator that keeps the low byte of each state. Seed 1 gives the state
// 0x42021, so the first byte is 0x21. The sequence is fixed by the seed, and the bytes hardly
// compress. The seed must not be 0, because the state would then stay 0 for ever.
Bytes noisePayload(size_t size, uint32_t seed = 12345) {
    Bytes out;
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out.push_back(static_cast<unsigned char>(x & 0xFF));
    }
    return out;
}

// The buffers are released with free(), so the default deleter, which uses delete, would not
// match. unique_ptr skips the deleter for null, so a failed call can be guarded in the same way.
struct Freed {
    void operator()(unsigned char* p) const { free(p); }
};
using Buffer = std::unique_ptr<unsigned char, Freed>;

// The length is passed on, so zero bytes inside the data are kept instead of ending the string.
std::string asText(const unsigned char* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST(Inflate, GzipAndZlibFixturesGrowPastTheHint) {
    const std::string expect = textPayload(12000);
    // Guards the premise of the test: 12000 lines make 360,890 bytes, above the 262,144 compared
    // here. A payload shortened by mistake fails at once instead of no longer testing growth.
    ASSERT_GT(expect.size(), 256u * 1024u);
    for (const char* name : {"text.gz", "text.zlib"}) {
        SCOPED_TRACE(name);
        Bytes in = readFixture(name);
        ASSERT_FALSE(in.empty());
        // Index 5 is the first letter of the extension: 'g' in "text.gz" and 'z' in "text.zlib".
        // Both files must inflate, but just the first may be recognised as gzip.
        EXPECT_EQ(ZipUtils::isGZipBuffer(in.data(), static_cast<ssize_t>(in.size())), name[5] == 'g');
        unsigned char* out = nullptr;
        ssize_t n = ZipUtils::inflateMemory(in.data(), static_cast<ssize_t>(in.size()), &out);
        // The guard takes the buffer before the ASSERT below, which leaves the function on failure
        // and would otherwise leak it.
        Buffer guard(out);
        ASSERT_EQ(n, static_cast<ssize_t>(expect.size()));
        EXPECT_EQ(asText(out, static_cast<size_t>(n)), expect);
        // A tiny hint takes many doublings and gives the same bytes.
        unsigned char* out2 = nullptr;
        // Doubling from 1, the first size that holds the 360,890 bytes is 524,288, which is 19
        // steps.
        EXPECT_EQ(ZipUtils::inflateMemoryWithHint(in.data(), static_cast<ssize_t>(in.size()), &out2, 1), n);
        Buffer guard2(out2);
        EXPECT_EQ(memcmp(out, out2, static_cast<size_t>(n)), 0);
    }
    // 0x1F is the first of the two bytes that mark gzip. One byte is not enough to decide, so the
    // answer must be false without reading a second.
    unsigned char one = 0x1F;
    EXPECT_FALSE(ZipUtils::isGZipBuffer(&one, 1));
}

TEST(Inflate, LimitStopsABomb) {
    // 8 MiB of zeros compress to about 8 KiB.
    std::vector<unsigned char> zeros(8u << 20, 0);
    // clen goes in as the capacity for the worst case and comes out as the real compressed size.
    // packed keeps its larger size, so clen is the length to pass on below.
    uLongf clen = compressBound(static_cast<uLong>(zeros.size()));
    Bytes packed(clen);
    ASSERT_EQ(compress2(packed.data(), &clen, zeros.data(), static_cast<uLong>(zeros.size()), 9), Z_OK);
    zeros.clear();
    zeros.shrink_to_fit();
    // The limit is 1 MiB, an eighth of what the data unpacks to. The checks from here to the reset
    // are EXPECTs, so the reset is reached even when one of them fails.
    ZipUtils::setInflateLimit(1u << 20);
    cairn::test::LogCapture logs;
    // Starts as a pointer that is not null, so finding null afterwards proves that the failing
    // call cleared it.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ZipUtils::inflateMemory(packed.data(), static_cast<ssize_t>(clen), &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(logs.contains("exceeds the limit"));
    ZipUtils::setInflateLimit(ZipUtils::kDefaultInflateLimit);
}

TEST(CCZ, PlainAndProtectedFixtures) {
    Bytes plain = readFixture("plain.ccz");
    ASSERT_TRUE(ZipUtils::isCCZBuffer(plain.data(), static_cast<ssize_t>(plain.size())));
    unsigned char* out = nullptr;
    // Failure is reported differently here: inflateCCZBuffer returns -1, while inflateMemory
    // returns 0.
    int n = ZipUtils::inflateCCZBuffer(plain.data(), static_cast<ssize_t>(plain.size()), &out);
    Buffer g1(out);
    ASSERT_EQ(n, static_cast<int>(textPayload(200).size()));
    EXPECT_EQ(asText(out, static_cast<size_t>(n)), textPayload(200));

    // The test key of make_fixtures.py; the body is longer than 512 words,
    // so the sparse part of the keystream is exercised too.
    uint32_t seed[1024];
    // The product wraps modulo 2^32: i = 2 gives 5308871522 - 4294967296 = 1013904226. The table
    // has to be the one the fixture was made with, or the body does not decode.
    for (uint32_t i = 0; i < 1024; ++i) seed[i] = i * 2654435761u;
    ZipUtils::setCCZKeystreamSeed(seed, 1024);
    ZipUtils::setCCZKey(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    Bytes prot = readFixture("protected.ccz");
    // The payload is noise for this reason: text would shrink and could leave a body too short to
    // reach past word 512.
    ASSERT_GT((prot.size() - 12) / 4, 512u);
    n = ZipUtils::inflateCCZBuffer(prot.data(), static_cast<ssize_t>(prot.size()), &out);
    Buffer g2(out);
    ASSERT_EQ(n, 6000);
    EXPECT_EQ(Bytes(out, out + n), noisePayload(6000));

    // The default (all-zero) key material cannot open it.
    ZipUtils::setCCZKeystreamSeed(nullptr, 0);
    // This also puts the shared key material back for the tests that follow.
    ZipUtils::setCCZKey(0, 0, 0, 0);
    // Read from disk again, because the decoder takes a writable buffer and may have changed prot
    // while decoding it.
    Bytes again = readFixture("protected.ccz");
    cairn::test::LogCapture logs;
    EXPECT_EQ(ZipUtils::inflateCCZBuffer(again.data(), static_cast<ssize_t>(again.size()), &out), -1);
    // Before the call out still pointed at the buffer owned by g2, so null shows that the failure
    // path overwrote it.
    EXPECT_EQ(out, nullptr);
}

TEST(CCZ, ProtectedBodyXorPattern) {
    // XOR of a zero body reveals which words the keystream touched.
    ZipUtils::setCCZKey(1, 2, 3, 4);
    for (size_t words : {100u, 2000u}) {
        std::vector<unsigned char> body(words * 4, 0);
        ZipUtils::decodeProtectedBody(body.data(), words);
        std::set<size_t> touched;
        for (size_t i = 0; i < words; ++i) {
            uint32_t w;
            memcpy(&w, &body[i * 4], 4);
            // A zero word counts as untouched, so the count below relies on the keystream having
            // no zero among the words it applies.
            if (w != 0) touched.insert(i);
        }
        // The first 512 words are all covered, then one in 64 starting at word 512. For 2000 words
        // that is 512 + (1488 + 63) / 64 = 512 + 24 = 536; for 100 words it is simply 100.
        size_t expected = words < 512 ? words : 512 + (words - 512 + 63) / 64;
        EXPECT_EQ(touched.size(), expected);
        if (words > 512) {
            // 576 is 512 + 64, the second sparse position, and 1984 is 512 + 23 * 64, the last one
            // below 2000. Word 513 lies between two positions and must stay zero.
            EXPECT_TRUE(touched.count(576));
            EXPECT_TRUE(touched.count(1984));
            EXPECT_FALSE(touched.count(513));
        }
    }
    ZipUtils::setCCZKey(0, 0, 0, 0);
}

TEST(ZipArchive, FromBufferAndFile) {
    Bytes zip = readFixture("archive.zip");
    std::unique_ptr<ZipFile> zf(ZipFile::createWithBuffer(zip.data(), zip.size()));
    ASSERT_TRUE(zf);
    std::vector<std::string> names;
    // An empty name marks the end of the listing, so the loop needs no entry count.
    for (std::string n = zf->getFirstFilename(); !n.empty(); n = zf->getNextFilename()) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "dir/b.bin", "dir/c.txt"}));

    ssize_t size = -1;
    Buffer a(zf->getFileData("a.txt", &size));
    ASSERT_TRUE(a);
    EXPECT_EQ(asText(a.get(), static_cast<size_t>(size)), "alpha\n");
    Buffer b(zf->getFileData("dir/b.bin", &size));
    ASSERT_TRUE(b);
    EXPECT_EQ(Bytes(b.get(), b.get() + size), noisePayload(3000, 777));
    // Set back to -1 so that the 0 expected below must have been written by the failed lookup and
    // is not left from an earlier one.
    size = -1;
    EXPECT_EQ(zf->getFileData("missing.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(zf->getFileData("", &size), nullptr);

    // The filter decides which entries can be found but does not shorten their names: the lookup
    // below still asks for "dir/c.txt", and "a.txt" is no longer there.
    std::unique_ptr<ZipFile> filtered(ZipFile::createWithFile(cairn::test::fixturePath("values/archive.zip"), "dir/"));
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->getFileData("a.txt", &size), nullptr);
    Buffer c(filtered->getFileData("dir/c.txt", &size));
    ASSERT_TRUE(c);
    EXPECT_EQ(asText(c.get(), static_cast<size_t>(size)), textPayload(50));
    EXPECT_EQ(ZipFile::createWithFile("/nonexistent/x.zip"), nullptr);
}

// Damaged inputs must fail with a log line, never crash or over-read (the
// sanitizer build checks the latter).
TEST(BadInput, DamagedCompressedData) {
    const Bytes gz = readFixture("text.gz");
    const Bytes ccz = readFixture("plain.ccz");
    const Bytes zip = readFixture("archive.zip");
    // The helpers take their bytes by value, so each case damages its own copy and the fixtures
    // stay whole for the next one.
    auto cut = [](Bytes b, size_t n) {
        b.resize(n);
        return b;
    };
    auto flip = [](Bytes b, size_t at) {
        // XOR with a value other than zero changes the byte whatever it was, while storing a fixed
        // value might happen to leave it as it is.
        b[at] ^= 0x5A;
        return b;
    };
    auto setBE32 = [](Bytes b, size_t at, uint32_t v) {
        // Writes the high byte first, as the CCZ header stores its numbers: 10 becomes 00 00 00
        // 0A.
        b[at] = static_cast<unsigned char>(v >> 24);
        b[at + 1] = static_cast<unsigned char>(v >> 16);
        b[at + 2] = static_cast<unsigned char>(v >> 8);
        b[at + 3] = static_cast<unsigned char>(v);
        return b;
    };
    // Both signs of failure are required, the 0 result and the cleared pointer. With empty input,
    // data() may be null as well.
    auto inflateFails = [](Bytes b) {
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        ssize_t n = ZipUtils::inflateMemory(b.data(), static_cast<ssize_t>(b.size()), &out);
        return n == 0 && out == nullptr;
    };
    auto cczFails = [](Bytes b) {
        unsigned char* out = nullptr;
        int n = ZipUtils::inflateCCZBuffer(b.data(), static_cast<ssize_t>(b.size()), &out);
        // Frees the buffer if a damaged input decodes after all, so a failing case does not also
        // leak. On the expected path out is null and free() does nothing.
        free(out);
        return n == -1 && out == nullptr;
    };
    auto entryFails = [](Bytes b) {
        std::unique_ptr<ZipFile> zf(ZipFile::createWithBuffer(b.data(), b.size()));
        // Damage may be noticed when the archive is opened or when the entry is read. Either
        // counts, but once the archive opens, the lookup must give null and a size of 0.
        if (!zf) return true;
        ssize_t size = -1;
        unsigned char* p = zf->getFileData("dir/b.bin", &size);
        free(p);
        return p == nullptr && size == 0;
    };
    struct Case {
        const char* what;
        std::function<bool()> fails;
    };
    // The offsets follow the formats. A gzip header is at least 10 bytes and its trailer 8, so
    // size - 6 falls in the checksum, and 22 bytes is the zip end record without a comment.
    // plain.ccz unpacks to 5,690 bytes, so the lengths 10 and 100000 lie on either side of the
    // truth.
    const Case cases[] = {
        {"gzip cut in half", [&] { return inflateFails(cut(gz, gz.size() / 2)); }},
        {"gzip header only", [&] { return inflateFails(cut(gz, 10)); }},
        {"gzip body flipped", [&] { return inflateFails(flip(gz, 40)); }},
        {"gzip trailer checksum flipped", [&] { return inflateFails(flip(gz, gz.size() - 6)); }},
        {"not compressed at all",
         [&] {
             return inflateFails(Bytes{'h', 'e', 'l', 'l', 'o'});
         }},
        {"empty input", [&] { return inflateFails(Bytes{}); }},
        {"ccz body truncated", [&] { return cczFails(cut(ccz, ccz.size() - 20)); }},
        {"ccz header only", [&] { return cczFails(cut(ccz, 16)); }},
        {"ccz 15 bytes", [&] { return cczFails(cut(ccz, 15)); }},
        {"ccz version 3", [&] { return cczFails(flip(ccz, 7) /* 2 ^ 0x5A */); }},
        {"ccz compression type 1",
         [&] {
             Bytes b = ccz;
             // The type is a two-byte number at offset 4 with its high byte first, so setting byte
             // 5 makes it 1.
             b[5] = 1;
             return cczFails(b);
         }},
        {"ccz length too large", [&] { return cczFails(setBE32(ccz, 12, 0xFFFFFFF0u)); }},
        {"ccz length too small", [&] { return cczFails(setBE32(ccz, 12, 10)); }},
        {"ccz length too big for the data", [&] { return cczFails(setBE32(ccz, 12, 100000)); }},
        {"ccz wrong signature",
         [&] {
             Bytes b = ccz;
             b[3] = 'x';
             return cczFails(b);
         }},
        {"zip truncated", [&] { return entryFails(cut(zip, zip.size() / 2)); }},
        {"zip without its directory end", [&] { return entryFails(cut(zip, zip.size() - 22)); }},
        {"zip entry data flipped", [&] { return entryFails(flip(zip, 200)); }},
        {"zip of garbage", [&] { return entryFails(noisePayload(500)); }},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the lines counted below come from this case alone.
        cairn::test::LogCapture logs;
        EXPECT_TRUE(c.fails()) << c.what;
        // Inflation reports by its result alone, but for a refusal past the
        // inflate limit; an archive that cannot be read says why.
        const std::string what = c.what;
        // The prefix is compared from the start of the name, so the "gzip" cases do not match "zip
        // ".
        const bool logged = what.compare(0, 4, "zip ") == 0 || what == "ccz length too large";
        EXPECT_EQ(logs.lines().empty(), !logged) << c.what;
    }
    EXPECT_EQ(ZipFile::createWithBuffer(nullptr, 10), nullptr);
}

// ---------------------------------------------------------------------------
// base64 against RFC 4648 and an encoder written here from the RFC.

std::string refBase64Encode(const Bytes& in) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Three bytes form a 24-bit group that is read as four 6-bit symbols, with missing bytes
        // as zero. "fo" gives 0x666F00, so the symbols 25, 38 and 60, which are "Zm8", and '=' for
        // the absent third byte.
        uint32_t group = uint32_t(in[i]) << 16;
        if (i + 1 < in.size()) group |= uint32_t(in[i + 1]) << 8;
        if (i + 2 < in.size()) group |= in[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += i + 1 < in.size() ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < in.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

bool decode(const std::string& text, std::string& out) {
    unsigned char* buf = nullptr;
    int n = cairn::base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()),
                                &buf);
    // Success is read from the pointer and not from the length, because empty text decodes
    // successfully to zero bytes.
    bool ok = buf != nullptr;
    out = ok ? asText(buf, static_cast<size_t>(n)) : std::string();
    free(buf);
    return ok;
}

TEST(Base64, RfcVectorsAndDecoderRules) {
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    };
    // Characters outside the alphabet are skipped, and the first '=' ends the data, so "Zm9v=YmFy"
    // gives just "foo". The two refused texts have a single symbol left before the '=': 6 bits
    // where a byte needs 8. "Zm9vY=" loses even the "foo" it had already decoded.
    const Case cases[] = {
        {"", true, ""},
        {"Zg==", true, "f"},
        {"Zm8=", true, "fo"},
        {"Zm9v", true, "foo"},
        {"Zm9vYg==", true, "foob"},
        {"Zm9vYmE=", true, "fooba"},
        {"Zm9vYmFy", true, "foobar"},
        {"QQ==", true, "A"},
        {"QUJD", true, "ABC"},
        {"QUJDRA", true, "ABC"},  // pending symbols without '=' are dropped
        {"Zm9v\r\nYmFy", true, "foobar"},
        {"Zm 9v*Ym~Fy", true, "foobar"},
        {"Zm9v=YmFy", true, "foo"},
        {"Q===", false, ""},
        {"Zm9vY=", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cairn::test::LogCapture logs;
        std::string out;
        EXPECT_EQ(decode(c.text, out), c.ok);
        EXPECT_EQ(out, c.bytes);
        if (!c.ok) {
            EXPECT_TRUE(logs.contains("base64Decode: encoding incomplete: at least 2 bits missing"));
            EXPECT_TRUE(logs.contains("Base64Utils: error decoding"));
        }
    }
    // Lengths 0 to 69 pass through each remainder of division by 3 many times, so full groups and
    // both kinds of padding are covered. The seed depends on the length and is never 0.
    for (size_t len = 0; len < 70; ++len) {
        Bytes in = noisePayload(len, static_cast<uint32_t>(len * 31 + 7));
        std::string out;
        ASSERT_TRUE(decode(refBase64Encode(in), out));
        EXPECT_EQ(Bytes(out.begin(), out.end()), in) << len;
    }
}

// ---------------------------------------------------------------------------
// XXTEA against the published corrected block TEA, written out here with the
// framing of the format (little-endian words, length word at the end).

#define REF_MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))

// For n above 1 this encrypts the n words in place. A single word is left as it is. Short inputs
// get more rounds: 6 + 52 / n is 32 for two words and 6 for 251.
void refBtea(uint32_t* v, int n, const uint32_t key[4]) {
    uint32_t y, z, sum;
    unsigned p, rounds, e;
    const uint32_t DELTA = 0x9e3779b9;
    if (n > 1) {
        rounds = 6 + 52 / n;
        sum = 0;
        z = v[n - 1];
        do {
            sum += DELTA;
            e = (sum >> 2) & 3;
            for (p = 0; p < static_cast<unsigned>(n - 1); p++) {
                y = v[p + 1];
                // z takes the word just written, so each word depends on the one before it. The
                // last word is handled after the loop because its right neighbour is v[0], already
                // changed in this round.
                z = v[p] += REF_MX;
            }
            y = v[0];
            z = v[n - 1] += REF_MX;
        } while (--rounds);
    } else if (n < -1) {
        n = -n;
        rounds = 6 + 52 / n;
        sum = rounds * DELTA;
        y = v[0];
        do {
            e = (sum >> 2) & 3;
            for (p = static_cast<unsigned>(n - 1); p > 0; p--) {
                z = v[p - 1];
                y = v[p] -= REF_MX;
            }
            z = v[n - 1];
            y = v[0] -= REF_MX;
            sum -= DELTA;
        } while (--rounds);
    }
}
#undef REF_MX

Bytes refEncrypt(const Bytes& data, const std::string& keyText) {
    uint32_t key[4] = {0, 0, 0, 0};
    // Packs up to 16 key bytes with the lowest byte first and leaves the rest zero: "test" becomes
    // 0x74736574. The cast to unsigned char keeps bytes above 127 from being sign-extended over
    // their neighbours.
    for (size_t i = 0; i < keyText.size() && i < 16; ++i)
        key[i / 4] |= uint32_t(static_cast<unsigned char>(keyText[i])) << (8 * (i % 4));
    // The data is rounded up to whole words and one word is added for the length: 5 bytes take 2 +
    // 1 = 3 words.
    std::vector<uint32_t> v((data.size() + 3) / 4 + 1, 0);
    for (size_t i = 0; i < data.size(); ++i) v[i / 4] |= uint32_t(data[i]) << (8 * (i % 4));
    // The length is stored before encryption and is encrypted with the data. It tells a reader how
    // many padding bytes to drop.
    v.back() = static_cast<uint32_t>(data.size());
    refBtea(v.data(), static_cast<int>(v.size()), key);
    Bytes out;
    for (uint32_t w : v)
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(w >> (8 * b)));
    return out;
}

Bytes encrypt(const Bytes& data, const std::string& key) {
    // 99 is a marker: a call that did not set the length would be caught by the checks on it.
    uint32_t len = 99;
    unsigned char* p = cairn::xxtea_encrypt_wrapper(data.data(), static_cast<uint32_t>(data.size()),
                                                    reinterpret_cast<const unsigned char*>(key.data()),
                                                    static_cast<uint32_t>(key.size()), &len);
    Buffer g(p);
    if (!p) return Bytes();
    EXPECT_EQ(p[len], 0);  // terminated beyond the counted length
    return Bytes(p, p + len);
}

// A refusal must give both a null pointer and a length of 0. out is cleared first, so it never
// keeps bytes from an earlier call.
bool decrypt(const Bytes& data, const std::string& key, Bytes& out) {
    uint32_t len = 99;
    unsigned char* p = cairn::xxtea_decrypt_wrapper(data.data(), static_cast<uint32_t>(data.size()),
                                                    reinterpret_cast<const unsigned char*>(key.data()),
                                                    static_cast<uint32_t>(key.size()), &len);
    Buffer g(p);
    out.clear();
    if (!p) {
        EXPECT_EQ(len, 0u);
        return false;
    }
    EXPECT_EQ(p[len], 0);
    out.assign(p, p + len);
    return true;
}

TEST(Xxtea, MatchesReferenceAndRoundTrips) {
    const std::string key = "test-key-012";  // 12 bytes, padded to 16
    for (size_t len : {0u, 1u, 3u, 4u, 5u, 8u, 31u, 1000u}) {
        SCOPED_TRACE(len);
        Bytes plain = noisePayload(len, static_cast<uint32_t>(len + 1));
        Bytes enc = encrypt(plain, key);
        // 31 bytes take 8 data words and the length word, 36 bytes in all. Empty input still gives
        // 4 bytes, the length word alone.
        EXPECT_EQ(enc.size(), ((len + 3) / 4 + 1) * 4);
        EXPECT_EQ(enc, refEncrypt(plain, key));
        Bytes back;
        if (len == 0) {
            // A single word is never a valid frame.
            EXPECT_FALSE(decrypt(enc, key, back));
            continue;
        }
        ASSERT_TRUE(decrypt(enc, key, back));
        EXPECT_EQ(back, plain);
        // The frame holds no checksum, so the decrypted length word is what can give a wrong key
        // away.
        EXPECT_FALSE(decrypt(enc, "another key", back));
    }
    // A short key behaves like the key padded with zero bytes; only 16 bytes
    // of a longer key count.
    Bytes plain = noisePayload(20);
    // The size 16 is given explicitly because a string built from the literal alone would stop at
    // the first zero byte and be just "abc".
    EXPECT_EQ(encrypt(plain, "abc"), encrypt(plain, std::string("abc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
    EXPECT_EQ(encrypt(plain, "0123456789abcdefXYZ"), encrypt(plain, "0123456789abcdef"));

    Bytes out;
    // The smallest frame is one data word and the length word, 8 bytes, so all of these are too
    // short.
    for (size_t n : {0u, 1u, 2u, 3u, 4u}) EXPECT_FALSE(decrypt(Bytes(n, 7), key, out)) << n;
}

TEST(Md5, RfcVectors) {
    struct Case {
        const char* text;
        const char* hex;
    };
    const Case cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        cairn::Data d;
        d.copy(reinterpret_cast<const unsigned char*>(c.text), static_cast<int64_t>(strlen(c.text)));
        EXPECT_EQ(cairn::utils::getDataMD5Hash(d), c.hex);
    }
    // Empty data gives an empty string here and not the MD5 of empty input, which is why the table
    // has no entry for "".
    EXPECT_EQ(cairn::utils::getDataMD5Hash(cairn::Data()), "");
}

TEST(Random, RangeAndSharedEngine) {
    // Compares addresses: both calls must return the same engine, or the reseeding below would not
    // affect the later draws.
    EXPECT_EQ(&cairn::RandomHelper::getEngine(), &cairn::RandomHelper::getEngine());
    for (int i = 0; i < 200; ++i) {
        float f = cairn::RandomHelper::random_real(-2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        // The upper bound is allowed for float but not for double, because rounding can reach it:
        // 4294967295 / 4294967296 becomes exactly 1.0 as a float.
        EXPECT_LE(f, 3.0f);
        double d = cairn::RandomHelper::random_real(10.0, 11.0);
        EXPECT_GE(d, 10.0);
        EXPECT_LT(d, 11.0);
    }
    // Reseeding makes the draws reproducible from raw engine output.
    cairn::RandomHelper::getEngine().seed(5489u);
    std::mt19937 ref(5489u);
    // The reference must draw in the same order as the helper: one output for the float, then two
    // for the double.
    uint32_t u = static_cast<uint32_t>(ref());
    EXPECT_FLOAT_EQ(cairn::RandomHelper::random_real(0.0f, 1.0f), static_cast<float>(u / 4294967296.0));
    // The first output is the low half: the 64-bit value is u0 + u1 * 2^32, divided by 2^64. The
    // declarations are evaluated from left to right, so u0 is drawn before u1.
    uint32_t u0 = static_cast<uint32_t>(ref()), u1 = static_cast<uint32_t>(ref());
    EXPECT_DOUBLE_EQ(cairn::RandomHelper::random_real(0.0, 1.0), (u0 + u1 * 4294967296.0) / 18446744073709551616.0);
}

}  // namespace
