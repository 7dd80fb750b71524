#pragma once
#include <cstdint>

// XXTEA (corrected block TEA) with a length word appended to the data.
// Keys shorter than 16 bytes are padded with zero bytes; only the first 16
// bytes of a longer key count. Results are malloc'ed (the caller frees
// them) and followed by one zero byte that *retLength does not count; null
// with *retLength 0 on failure.
unsigned char* xxtea_encrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* retLength);
unsigned char* xxtea_decrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* retLength);

namespace cairn {

// The entries the file utilities, the packed store and the script layer
// call.
unsigned char* xxtea_encrypt_wrapper(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                                     uint32_t keyLength, uint32_t* retLength);
unsigned char* xxtea_decrypt_wrapper(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                                     uint32_t keyLength, uint32_t* retLength);

// The raw block cipher on n words (n >= 2; a single word stays as it is).
void xxteaEncryptBlock(uint32_t* v, uint32_t n, const uint32_t k[4]);
void xxteaDecryptBlock(uint32_t* v, uint32_t n, const uint32_t k[4]);

}  // namespace cairn
