#include "base/xxtea.h"

#include <cstdlib>
#include <cstring>

namespace cairn {

namespace xxtea_detail {

const uint32_t kDelta = 0x9E3779B9u;

inline uint32_t mx(uint32_t sum, uint32_t y, uint32_t z, uint32_t p, uint32_t e, const uint32_t* k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void keyWords(const unsigned char* key, uint32_t keyLength, uint32_t k[4]) {
    unsigned char padded[16] = {0};
    if (key) memcpy(padded, key, keyLength < 16 ? keyLength : 16);
    for (int i = 0; i < 4; ++i)
        k[i] = static_cast<uint32_t>(padded[i * 4]) | (static_cast<uint32_t>(padded[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(padded[i * 4 + 2]) << 16) | (static_cast<uint32_t>(padded[i * 4 + 3]) << 24);
}

// Little-endian packing, independent of the host's byte order.
void toWords(const unsigned char* data, uint32_t length, uint32_t* words) {
    uint32_t n = (length + 3) / 4;
    memset(words, 0, n * sizeof(uint32_t));
    for (uint32_t i = 0; i < length; ++i) words[i >> 2] |= static_cast<uint32_t>(data[i]) << ((i & 3) << 3);
}

void fromWords(const uint32_t* words, uint32_t length, unsigned char* out) {
    for (uint32_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(words[i >> 2] >> ((i & 3) << 3));
}

}  // namespace xxtea_detail

void xxteaEncryptBlock(uint32_t* v, uint32_t n, const uint32_t k[4]) {
    if (n < 2) return;
    uint32_t z = v[n - 1], y, sum = 0, e, p;
    uint32_t q = 6 + 52 / n;
    while (q-- > 0) {
        sum += xxtea_detail::kDelta;
        e = (sum >> 2) & 3;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += xxtea_detail::mx(sum, y, z, p, e, k);
        }
        y = v[0];
        z = v[n - 1] += xxtea_detail::mx(sum, y, z, p, e, k);
    }
}

void xxteaDecryptBlock(uint32_t* v, uint32_t n, const uint32_t k[4]) {
    if (n < 2) return;
    uint32_t z, y = v[0], e, p;
    uint32_t q = 6 + 52 / n;
    uint32_t sum = q * xxtea_detail::kDelta;
    while (sum != 0) {
        e = (sum >> 2) & 3;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= xxtea_detail::mx(sum, y, z, p, e, k);
        }
        z = v[n - 1];
        y = v[0] -= xxtea_detail::mx(sum, y, z, p, e, k);
        sum -= xxtea_detail::kDelta;
    }
}

}  // namespace cairn

unsigned char* xxtea_encrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* retLength) {
    if (retLength) *retLength = 0;
    if (!data && dataLength > 0) return nullptr;
    // ceil(L / 4) data words plus the length word; keep the byte count of
    // the result within 32 bits.
    if (dataLength > 0xFFFFFFFFu - 8) return nullptr;
    uint32_t n = (dataLength + 3) / 4 + 1;
    uint32_t* v = static_cast<uint32_t*>(malloc(static_cast<size_t>(n) * sizeof(uint32_t)));
    if (!v) return nullptr;
    cairn::xxtea_detail::toWords(data, dataLength, v);
    v[n - 1] = dataLength;
    uint32_t k[4];
    cairn::xxtea_detail::keyWords(key, keyLength, k);
    cairn::xxteaEncryptBlock(v, n, k);
    size_t outLen = static_cast<size_t>(n) * 4;
    unsigned char* out = static_cast<unsigned char*>(malloc(outLen + 1));
    if (out) {
        cairn::xxtea_detail::fromWords(v, static_cast<uint32_t>(outLen), out);
        out[outLen] = 0;
        if (retLength) *retLength = static_cast<uint32_t>(outLen);
    }
    free(v);
    return out;
}

unsigned char* xxtea_decrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* retLength) {
    if (retLength) *retLength = 0;
    if (!data || dataLength == 0 || dataLength > 0xFFFFFFFFu - 8) return nullptr;
    uint32_t n = dataLength / 4 + ((dataLength & 3) ? 1 : 0);
    uint32_t* v = static_cast<uint32_t*>(malloc(static_cast<size_t>(n) * sizeof(uint32_t)));
    if (!v) return nullptr;
    cairn::xxtea_detail::toWords(data, dataLength, v);
    uint32_t k[4];
    cairn::xxtea_detail::keyWords(key, keyLength, k);
    cairn::xxteaDecryptBlock(v, n, k);
    uint32_t m = v[n - 1];
    // The bounds are compared as unsigned 32-bit numbers, so a single word
    // (where 4n - 7 wraps around) never passes.
    uint32_t lo = 4 * n - 7, hi = 4 * n - 4;
    if (m < lo || m > hi) {
        free(v);
        return nullptr;
    }
    unsigned char* out = static_cast<unsigned char*>(malloc(static_cast<size_t>(m) + 1));
    if (out) {
        cairn::xxtea_detail::fromWords(v, m, out);
        out[m] = 0;
        if (retLength) *retLength = m;
    }
    free(v);
    return out;
}

namespace cairn {

unsigned char* xxtea_encrypt_wrapper(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                                     uint32_t keyLength, uint32_t* retLength) {
    return xxtea_encrypt(data, dataLength, key, keyLength, retLength);
}

unsigned char* xxtea_decrypt_wrapper(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                                     uint32_t keyLength, uint32_t* retLength) {
    return xxtea_decrypt(data, dataLength, key, keyLength, retLength);
}

}  // namespace cairn
