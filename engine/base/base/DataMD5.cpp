/*
 * Hashes a whole Data in a single MD5 pass and spells out the digest, returning early when there
 * are no bytes.
 */
#include "base/DataMD5.h"

#include <md5.h>

#include <cstdio>

namespace cairn {
namespace utils {

std::string getDataMD5Hash(const Data& data) {
    if (data.isNull()) return std::string();
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, data.getBytes(), static_cast<size_t>(data.getSize()));
    uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &ctx);
    static const char kHex[] = "0123456789abcdef";
    std::string out(2 * MD5_DIGEST_LENGTH, '0');
    for (int i = 0; i < MD5_DIGEST_LENGTH; ++i) {
        // The high four bits come first: 0x3f becomes '3', then 'f'.
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace utils
}  // namespace cairn
