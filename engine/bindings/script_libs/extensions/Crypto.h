#pragma once
// Digests, ciphers and base64 for the scripts ("cc.Crypto").
//
// The AES here is AES-256 in ECB mode with PKCS#7 padding and a key cut or
// zero-padded to 32 bytes, because that is what the scripts' stored data was
// written with. ECB shows equal plaintext blocks as equal cipher blocks and
// a zero-padded short key is weak: it keeps the scripts' data readable and
// proves nothing about it. Engine code must not use it. Nothing here logs a
// key, a plaintext or a result.
//
// Every "...Lua" function empties the given Lua stack and pushes exactly
// one value: a string, or nil on failure.
#include <cstddef>
#include <string>

struct lua_State;

namespace cairn {

class Crypto {
public:
    static int getAES256KeyLength() { return 32; }

    // One AES-256 ECB/PKCS#7 pass. Writes the result and zeroes the rest of
    // `output`; returns the result length, 0 on failure (bad padding or
    // block count, or `outputLength` below result length + 1).
    static int cryptAES256(bool decrypt, const unsigned char* input, int inputLength, unsigned char* output,
                           int outputLength, const unsigned char* key, int keyLength);
    static void cryptAES256Lua(lua_State* L, bool decrypt, const unsigned char* input, int inputLength,
                               const unsigned char* key, int keyLength);

    static void encryptXXTEALua(lua_State* L, const unsigned char* input, int inputLength, const unsigned char* key,
                                int keyLength);
    static void decryptXXTEALua(lua_State* L, const unsigned char* input, int inputLength, const unsigned char* key,
                                int keyLength);

    // Base64 of the standard alphabet, no line breaks. The decoder reads the
    // leading run of alphabet characters and stops at anything else ('=', a
    // line break, a zero byte); base/base64.h, which skips such bytes, is
    // the reader for the engine's own files.
    static int encodeBase64Len(int inputLength) { return (inputLength + 2) / 3 * 4 + 1; }
    // Writes the text and a zero byte; returns the text length + 1.
    static int encodeBase64(char* output, const unsigned char* input, int inputLength);
    static int decodeBase64Len(const char* input);
    // Writes the bytes and a zero byte; returns the number of bytes.
    static int decodeBase64(unsigned char* output, const char* input);
    // Decoding reads `input` up to its first zero byte; the length is used
    // only for encoding.
    static void encodingBase64Lua(lua_State* L, bool decoding, const char* input, int inputLength);

    // MD5 (RFC 1321).
    static void MD5(const void* input, size_t inputLength, unsigned char output[16]);
    // False when the file cannot be opened (the digest is then not filled).
    static bool MD5File(const char* path, unsigned char output[16]);
    // 32 lower-case hex digits.
    static std::string MD5String(const unsigned char digest[16]);
    // Digests `text` up to its first zero byte.
    static void MD5Lua(lua_State* L, const char* text, bool raw);
    // Pushes nil when the file cannot be opened.
    static void MD5FileLua(lua_State* L, const char* path);
};

}  // namespace cairn
