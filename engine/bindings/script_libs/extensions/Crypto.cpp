/*
 * Gives scripts AES-256, XXTEA, base64 and MD5, with a wrapper for each that clears the Lua stack
 * and pushes a copy of a result held in native memory. The ciphers and base64 share one helper
 * that turns a failure and an empty result alike into nil, while the MD5 wrappers push a digest in
 * either case. Working buffers belong to a single call, and the only shared data are constant
 * tables, one of which is built on first use. The base64 decoder sizes its buffer and decodes from
 * the same count of leading alphabet characters, so the two steps have to see the same input.
 */
#include "script_libs/extensions/Crypto.h"

#include <md5.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/xxtea.h"
extern "C" {
#include "lua.h"
}

namespace cairn {

namespace crypto_cpp {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 64 for every byte outside the alphabet.
struct DecodeTable {
    unsigned char v[256];
    DecodeTable() {
        std::memset(v, 64, sizeof v);
        // Inverts the alphabet, so 'A' maps to 0 and '/' to 63. The cast keeps the subscript from
        // going negative where char is signed.
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<unsigned char>(i);
    }
};
const DecodeTable& decodeTable() {
    // Built on the first call; C++ runs the initialisation of a local static once, even when
    // threads arrive together.
    static const DecodeTable table;
    return table;
}

// Counts the leading characters whose table value is below 64, so "TWE=" gives 3. The input needs
// a zero byte or some other character outside the alphabet to end the scan.
int alphabetRun(const char* input) {
    const DecodeTable& t = decodeTable();
    int n = 0;
    while (input[n] && t.v[static_cast<unsigned char>(input[n])] < 64) ++n;
    return n;
}

// Lua copies the bytes, so the caller may free or reuse its buffer straight afterwards. A length
// of 0 also becomes nil, which means a script cannot tell an empty result from a failure.
void pushResultOrNil(lua_State* L, const unsigned char* bytes, long length) {
    if (bytes && length > 0)
        lua_pushlstring(L, reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    else
        lua_pushnil(L);
}

}  // namespace crypto_cpp

int Crypto::cryptAES256(bool decrypt, const unsigned char* input, int inputLength, unsigned char* output,
                        int outputLength, const unsigned char* key, int keyLength) {
    // Empty input may come with a null pointer. Encrypting it still yields one block of padding,
    // 16 bytes, while decrypting it fails in the final step, which needs a whole block.
    if (inputLength < 0 || !output || outputLength <= 0 || (inputLength > 0 && !input)) return 0;
    unsigned char keyBuffer[32] = {0};
    if (key && keyLength > 0) std::memcpy(keyBuffer, key, static_cast<size_t>(keyLength < 32 ? keyLength : 32));

    // Padding adds 1 to 16 bytes, so 16 spare bytes hold the largest result: 16 bytes of input
    // encrypt to 32. Because the cipher writes here, output stays untouched on failure and may
    // overlap input.
    std::vector<unsigned char> work(static_cast<size_t>(inputLength) + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int resultLength = 0;
    bool ok = ctx && EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, keyBuffer, nullptr, decrypt ? 0 : 1) == 1;
    int n = 0;
    if (ok) ok = EVP_CipherUpdate(ctx, work.data(), &n, input, inputLength) == 1;
    if (ok) {
        resultLength = n;
        // The final step writes behind what the update produced. When encrypting it emits the
        // padded last block; when decrypting it checks and strips the padding, so damaged data or
        // a wrong key usually shows up only here.
        ok = EVP_CipherFinal_ex(ctx, work.data() + resultLength, &n) == 1;
        resultLength += n;
    }
    // Freeing a null context does nothing, so this also covers a failed allocation.
    EVP_CIPHER_CTX_free(ctx);
    // A plain memset on a buffer that is not read again may be optimised away; OPENSSL_cleanse is
    // not.
    OPENSSL_cleanse(keyBuffer, sizeof keyBuffer);
    // The extra byte guarantees a zero behind the result: 32 bytes of ciphertext need an
    // outputLength of at least 33. The work buffer is wiped on this path too, since it can already
    // hold plaintext.
    if (!ok || outputLength < resultLength + 1) {
        OPENSSL_cleanse(work.data(), work.size());
        return 0;
    }
    std::memset(output + resultLength, 0, static_cast<size_t>(outputLength - resultLength));
    std::memcpy(output, work.data(), static_cast<size_t>(resultLength));
    OPENSSL_cleanse(work.data(), work.size());
    return resultLength;
}

void Crypto::cryptAES256Lua(lua_State* L, bool decrypt, const unsigned char* input, int inputLength,
                            const unsigned char* key, int keyLength) {
    lua_settop(L, 0);
    if (inputLength < 0) inputLength = 0;
    // Leaves room for up to 16 bytes of padding and the zero byte that cryptAES256 insists on: 16
    // input bytes need 33 and get 48.
    std::vector<unsigned char> out(static_cast<size_t>(inputLength) + 32);
    int n = cryptAES256(decrypt, input, inputLength, out.data(), static_cast<int>(out.size()), key, keyLength);
    crypto_cpp::pushResultOrNil(L, out.data(), n);
}

void Crypto::encryptXXTEALua(lua_State* L, const unsigned char* input, int inputLength, const unsigned char* key,
                             int keyLength) {
    lua_settop(L, 0);
    uint32_t n = 0;
    // No bytes still make a ciphertext: the length word alone.
    unsigned char* r = xxtea_encrypt_wrapper(input, static_cast<uint32_t>(inputLength > 0 ? inputLength : 0), key,
                                             static_cast<uint32_t>(keyLength > 0 ? keyLength : 0), &n);
    crypto_cpp::pushResultOrNil(L, r, r ? static_cast<long>(n) : 0);
    // The push has already copied the bytes, and free accepts the null of a failed call.
    std::free(r);
}

void Crypto::decryptXXTEALua(lua_State* L, const unsigned char* input, int inputLength, const unsigned char* key,
                             int keyLength) {
    lua_settop(L, 0);
    uint32_t n = 0;
    unsigned char* r = nullptr;
    // Empty or null input never reaches the cipher; r stays null and the script gets nil.
    if (inputLength > 0 && input)
        r = xxtea_decrypt_wrapper(input, static_cast<uint32_t>(inputLength), key,
                                  static_cast<uint32_t>(keyLength > 0 ? keyLength : 0), &n);
    crypto_cpp::pushResultOrNil(L, r, r ? static_cast<long>(n) : 0);
    std::free(r);
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes: "Man" is 0x4D616E, which
// gives 19, 22, 5, 46 and so "TWFu". The output needs encodeBase64Len(inputLength) bytes,
// including the zero byte.
int Crypto::encodeBase64(char* output, const unsigned char* input, int inputLength) {
    const char* a = crypto_cpp::kBase64Alphabet;
    int o = 0;
    int i = 0;
    for (; i + 2 < inputLength; i += 3) {
        unsigned v = (unsigned(input[i]) << 16) | (unsigned(input[i + 1]) << 8) | input[i + 2];
        output[o++] = a[(v >> 18) & 63];
        output[o++] = a[(v >> 12) & 63];
        output[o++] = a[(v >> 6) & 63];
        output[o++] = a[v & 63];
    }
    // The missing low bytes count as zero and '=' fills the group up to four: "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
    if (inputLength - i == 1) {
        unsigned v = unsigned(input[i]) << 16;
        output[o++] = a[(v >> 18) & 63];
        output[o++] = a[(v >> 12) & 63];
        output[o++] = '=';
        output[o++] = '=';
    } else if (inputLength - i == 2) {
        unsigned v = (unsigned(input[i]) << 16) | (unsigned(input[i + 1]) << 8);
        output[o++] = a[(v >> 18) & 63];
        output[o++] = a[(v >> 12) & 63];
        output[o++] = a[(v >> 6) & 63];
        output[o++] = '=';
    }
    output[o] = '\0';
    return o + 1;
}

// Rounds the run up to whole groups of four, three bytes each, plus the zero byte. "TWE=" has a
// run of 3 and gives 4, enough for its two bytes and the terminator.
int Crypto::decodeBase64Len(const char* input) { return (crypto_cpp::alphabetRun(input) + 3) / 4 * 3 + 1; }

int Crypto::decodeBase64(unsigned char* output, const char* input) {
    const auto& t = crypto_cpp::decodeTable().v;
    const int n = crypto_cpp::alphabetRun(input);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(input);
    int o = 0;
    int i = 0;
    for (; i + 3 < n; i += 4) {
        unsigned v =
            (unsigned(t[in[i]]) << 18) | (unsigned(t[in[i + 1]]) << 12) | (unsigned(t[in[i + 2]]) << 6) | t[in[i + 3]];
        output[o++] = static_cast<unsigned char>(v >> 16);
        output[o++] = static_cast<unsigned char>(v >> 8);
        output[o++] = static_cast<unsigned char>(v);
    }
    // A final lone character carries fewer than 8 bits: nothing.
    if (n - i >= 2) {
        // Two characters carry one byte and three carry two. "TWE" gives 19, 22 and 4, so v is
        // 0x4D6100 and the bytes 0x4D and 0x61 come out.
        unsigned v = (unsigned(t[in[i]]) << 18) | (unsigned(t[in[i + 1]]) << 12);
        if (n - i == 3) v |= unsigned(t[in[i + 2]]) << 6;
        output[o++] = static_cast<unsigned char>(v >> 16);
        if (n - i == 3) output[o++] = static_cast<unsigned char>(v >> 8);
    }
    output[o] = 0;
    return o;
}

void Crypto::encodingBase64Lua(lua_State* L, bool decoding, const char* input, int inputLength) {
    lua_settop(L, 0);
    if (!input) {
        lua_pushnil(L);
        return;
    }
    if (inputLength < 0) inputLength = 0;
    const int size = decoding ? decodeBase64Len(input) : encodeBase64Len(inputLength);
    std::vector<unsigned char> buffer(static_cast<size_t>(size));
    int n = 0;
    if (decoding) {
        n = decodeBase64(buffer.data(), input);
    } else {
        // encodeBase64 counts its zero byte in the return value, which must not reach the script,
        // hence the subtraction. Encoding no bytes leaves 0 here and pushes nil.
        n = encodeBase64(reinterpret_cast<char*>(buffer.data()), reinterpret_cast<const unsigned char*>(input),
                         inputLength) -
            1;
    }
    crypto_cpp::pushResultOrNil(L, buffer.data(), n);
}

void Crypto::MD5(const void* input, size_t inputLength, unsigned char output[16]) {
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, static_cast<const uint8_t*>(input), inputLength);
    MD5Final(output, &ctx);
}

bool Crypto::MD5File(const char* path, unsigned char output[16]) {
    // A digest reads the file whole, on the main thread: it is held to the
    // bound of a whole-file read, however much the file grows meanwhile,
    // and a failed read is no digest.
    const int fd = path ? os::openForReading(path, "Crypto.MD5File") : -1;
    if (fd < 0) return false;
    // A negative size skips the loop but not the close below, so the descriptor is released on
    // each path.
    bool ok = os::wholeFileSize(fd, path, "Crypto.MD5File") >= 0;
    MD5_CTX ctx;
    MD5Init(&ctx);
    unsigned char chunk[1024];
    int64_t total = 0;
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal can interrupt a read before any data arrives; that is no failure, so the read
        // is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        total += n;
        // Checked again on the bytes really read, because the file may have grown since its size
        // was taken. A total exactly at the limit still passes.
        ok = total <= os::kWholeFileReadLimit;
        MD5Update(&ctx, chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    // MD5Final is what fills output, so leaving before it keeps the caller's buffer as it was.
    // MD5FileLua relies on this for its all-zero digest.
    if (!ok) return false;
    MD5Final(output, &ctx);
    return true;
}

std::string Crypto::MD5String(const unsigned char digest[16]) {
    static const char hex[] = "0123456789abcdef";
    std::string s(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The high half of each byte comes first: 0x3f becomes "3f".
        s[size_t(i) * 2] = hex[digest[i] >> 4];
        s[size_t(i) * 2 + 1] = hex[digest[i] & 15];
    }
    return s;
}

void Crypto::MD5Lua(lua_State* L, const char* text, bool raw) {
    unsigned char digest[16];
    // A null text is digested as an empty one. The digest is taken before the stack is cleared.
    MD5(text ? text : "", text ? std::strlen(text) : 0, digest);
    lua_settop(L, 0);
    if (raw) {
        lua_pushlstring(L, reinterpret_cast<const char*>(digest), sizeof digest);
    } else {
        std::string hex = MD5String(digest);
        lua_pushlstring(L, hex.data(), hex.size());
    }
}

void Crypto::MD5FileLua(lua_State* L, const char* path) {
    // Scripts take the answer as a digest text whatever happened; a file
    // that cannot be read gives one no file has (all zeros), never nil.
    unsigned char digest[16] = {};
    lua_settop(L, 0);
    if (!MD5File(path, digest)) log("Crypto.MD5File: cannot read \"%s\"", path ? path : "");
    std::string hex = MD5String(digest);
    lua_pushlstring(L, hex.data(), hex.size());
}

}  // namespace cairn
