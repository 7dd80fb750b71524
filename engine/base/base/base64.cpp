#include "base/base64.h"

#include <cstdlib>

#include "base/Log.h"

namespace cairn {

namespace base64_detail {

int symbolValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace base64_detail

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!in && inLength > 0) return 0;
    size_t capacity = (static_cast<size_t>(inLength) / 4) * 3 + 1;
    unsigned char* buf = static_cast<unsigned char*>(malloc(capacity));
    if (!buf) return 0;

    size_t written = 0;
    unsigned int acc = 0;
    int pending = 0;
    bool sawPad = false;
    int errors = 0;
    for (unsigned int i = 0; i < inLength; ++i) {
        unsigned char c = in[i];
        if (c == '=') {
            sawPad = true;
            break;
        }
        int v = base64_detail::symbolValue(c);
        if (v < 0) continue;
        acc = (acc << 6) | static_cast<unsigned int>(v);
        if (++pending == 4) {
            buf[written++] = static_cast<unsigned char>(acc >> 16);
            buf[written++] = static_cast<unsigned char>(acc >> 8);
            buf[written++] = static_cast<unsigned char>(acc);
            acc = 0;
            pending = 0;
        }
    }
    if (sawPad) {
        switch (pending) {
            case 1:
                log("base64Decode: encoding incomplete: at least 2 bits missing");
                ++errors;
                break;
            case 2:
                buf[written++] = static_cast<unsigned char>(acc >> 4);
                break;
            case 3:
                buf[written++] = static_cast<unsigned char>(acc >> 10);
                buf[written++] = static_cast<unsigned char>(acc >> 2);
                break;
            default:
                break;
        }
    }
    if (errors) {
        log("Base64Utils: error decoding");
        free(buf);
        return 0;
    }
    *out = buf;
    return static_cast<int>(written);
}

}  // namespace cairn
