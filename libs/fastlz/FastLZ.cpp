/*
 * Compresses and expands byte blocks as a chain of literal runs and back references. The
 * compressor walks the input once, looks up three-byte groups in a hash table of earlier
 * positions, and hands pending literals and matches to a sink bounded by the capacity. The
 * decompressor reads the level from the first byte and replays the instructions, checking each one
 * against both buffers before it copies. Encoder and decoder share the same limits on distance and
 * length, so a change to one side needs the same change on the other.
 */
#include "fastlz/FastLZ.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fastlz {

namespace {

// A literal control byte stores the run minus one, so 32 bytes is coded as 31, the highest value
// below the match codes, which start at 32.
constexpr size_t kFastlzMaxLiteralRun = 32;
constexpr size_t kFastlzLevel1MaxDistance = 8192;
// One length byte holds at most 255 and counts from 9, hence 255 + 9 = 264.
constexpr size_t kFastlzLevel1MaxMatch = 264;
// Level 2 codes distances up to this one in 13 bits; further ones take the
// escape code and two more bytes.
constexpr size_t kFastlzLevel2NearDistance = 8191;
constexpr size_t kFastlzLevel2MaxDistance = kFastlzLevel2NearDistance + 65535;
constexpr int kFastlzHashBits = 13;
constexpr size_t kFastlzMinMatch = 3;
constexpr size_t kFastlzMinFarMatch = 5;

inline uint32_t fastlzRead3(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

// Keeps the top 13 bits of the 32-bit product, so the result is 0..8191 and indexes the table
// without a bounds check.
inline uint32_t fastlzHash(uint32_t v) { return (v * 2654435761u) >> (32 - kFastlzHashBits); }

// Writes into a fixed window; once a write would not fit it only records
// the overflow, so the caller checks once at the end.
struct FastlzSink {
    uint8_t* out;
    size_t capacity;
    size_t size = 0;
    bool overflow = false;

    void put(uint8_t b) {
        if (size >= capacity) {
            overflow = true;
            return;
        }
        out[size++] = b;
    }
    void literals(const uint8_t* p, size_t n) {
        while (n > 0) {
            const size_t run = n < kFastlzMaxLiteralRun ? n : kFastlzMaxLiteralRun;
            put(static_cast<uint8_t>(run - 1));
            // When put has just overflowed, size equals capacity, so this test stops the copy too.
            if (size + run > capacity) {
                overflow = true;
                return;
            }
            std::memcpy(out + size, p, run);
            size += run;
            p += run;
            n -= run;
        }
    }
};

// One match: `length` bytes from `distance` bytes back (distance >= 1).
void fastlzEmitMatch(FastlzSink& sink, int level, size_t length, size_t distance) {
    size_t code = length - 2;  // 1..6 fit the control byte, 7 says more follows
    const size_t d = distance - 1;
    if (level == 1) {
        const uint8_t high = static_cast<uint8_t>(d >> 8);
        if (code < 7) {
            sink.put(static_cast<uint8_t>((code << 5) | high));
        } else {
            sink.put(static_cast<uint8_t>((7 << 5) | high));
            sink.put(static_cast<uint8_t>(length - 9));
        }
        sink.put(static_cast<uint8_t>(d & 255));
        return;
    }
    // A near d of 8191 would be coded as 31 and 255, the pair reserved as the escape, so it goes
    // the far way with f = 0.
    const bool far = d >= kFastlzLevel2NearDistance;
    const uint8_t high = far ? 31 : static_cast<uint8_t>(d >> 8);
    if (code < 7) {
        sink.put(static_cast<uint8_t>((code << 5) | high));
    } else {
        sink.put(static_cast<uint8_t>((7 << 5) | high));
        size_t rest = length - 9;
        // A byte of 255 means another one follows, so a length of 264 leaves rest = 255 and is
        // written as 255, 0.
        while (rest >= 255) {
            sink.put(255);
            rest -= 255;
        }
        sink.put(static_cast<uint8_t>(rest));
    }
    if (far) {
        const size_t f = d - kFastlzLevel2NearDistance;
        sink.put(255);
        sink.put(static_cast<uint8_t>(f >> 8));
        sink.put(static_cast<uint8_t>(f & 255));
    } else {
        sink.put(static_cast<uint8_t>(d & 255));
    }
}

}  // namespace

// One control byte per started group of 32: 33 bytes need 33 + 2 = 35.
size_t maxOutputSize(size_t length) { return length + (length + kFastlzMaxLiteralRun - 1) / kFastlzMaxLiteralRun; }

size_t compressLevel(int level, const void* input, size_t length, void* output, size_t capacity) {
    if ((level != 1 && level != 2) || !input || !output || length == 0) return 0;
    const auto* in = static_cast<const uint8_t*>(input);
    FastlzSink sink{static_cast<uint8_t*>(output), capacity};
    const size_t maxDistance = level == 1 ? kFastlzLevel1MaxDistance : kFastlzLevel2MaxDistance;
    std::vector<size_t> table(size_t(1) << kFastlzHashBits, SIZE_MAX);

    size_t anchor = 0;  // first byte not yet written
    size_t ip = 0;
    // The first instruction must be a literal run: the stream's first byte
    // carries the level in its top bits.
    if (length >= kFastlzMinMatch) {
        table[fastlzHash(fastlzRead3(in))] = 0;
        ip = 1;
    } else {
        ip = length;
    }
    while (ip + kFastlzMinMatch <= length) {
        const uint32_t h = fastlzHash(fastlzRead3(in + ip));
        const size_t ref = table[h];
        table[h] = ip;
        // The empty slot is ruled out first, since ip - ref means nothing for it. The last test
        // compares the bytes because different groups can share a hash.
        if (ref == SIZE_MAX || ip - ref > maxDistance || fastlzRead3(in + ref) != fastlzRead3(in + ip)) {
            ++ip;
            continue;
        }
        size_t len = kFastlzMinMatch;
        const size_t limit = level == 1 ? kFastlzLevel1MaxMatch : length;
        while (ip + len < length && len < limit && in[ref + len] == in[ip + len]) ++len;
        // A far match costs two more bytes; shorter ones would make the
        // stream longer than its literals (maxOutputSize would not hold).
        if (level == 2 && ip - ref - 1 >= kFastlzLevel2NearDistance && len < kFastlzMinFarMatch) {
            ++ip;
            continue;
        }
        // After a match directly behind another one, anchor equals ip and no literal run is
        // written.
        sink.literals(in + anchor, ip - anchor);
        fastlzEmitMatch(sink, level, len, ip - ref);
        if (sink.overflow) return 0;
        // Index the bytes the match covered so later matches can reach them.
        const size_t end = ip + len;
        for (size_t p = ip + 1; p + kFastlzMinMatch <= length && p < end; ++p)
            table[fastlzHash(fastlzRead3(in + p))] = p;
        ip = end;
        anchor = ip;
    }
    sink.literals(in + anchor, length - anchor);
    if (sink.overflow || sink.size == 0) return 0;
    // The first byte is a literal control of 0..31, so bit 5 is free; setting it makes decompress
    // read (32 >> 5) + 1 = 2 or the same for 33..63.
    if (level == 2) sink.out[0] |= (1 << 5);
    return sink.size;
}

size_t compress(const void* input, size_t length, void* output, size_t capacity) {
    return compressLevel(length < 65536 ? 1 : 2, input, length, output, capacity);
}

size_t decompress(const void* input, size_t length, void* output, size_t capacity) {
    if (!input || !output || length == 0) return 0;
    const auto* ip = static_cast<const uint8_t*>(input);
    const uint8_t* const ipEnd = ip + length;
    auto* const outStart = static_cast<uint8_t*>(output);
    uint8_t* op = outStart;
    const size_t level = (*ip >> 5) + 1;
    if (level != 1 && level != 2) return 0;

    // The level bits are masked off, which makes the first instruction a literal run.
    size_t ctrl = *ip++ & 31;
    for (;;) {
        if (ctrl < 32) {
            const size_t run = ctrl + 1;
            if (static_cast<size_t>(ipEnd - ip) < run) return 0;
            if (capacity - static_cast<size_t>(op - outStart) < run) return 0;
            std::memcpy(op, ip, run);
            op += run;
            ip += run;
        } else {
            // A control byte of 0xE0 gives len 6, so more length follows; a next byte of 0 then
            // ends at 6 + 0 + 3 = 9, the inverse of fastlzEmitMatch.
            size_t len = (ctrl >> 5) - 1;
            size_t distance = ((ctrl & 31) << 8) + 1;
            if (len == 6) {
                if (level == 1) {
                    if (ip >= ipEnd) return 0;
                    len += *ip++;
                } else {
                    uint8_t code;
                    do {
                        if (ip >= ipEnd) return 0;
                        code = *ip++;
                        len += code;
                    } while (code == 255);
                }
            }
            if (ip >= ipEnd) return 0;
            const uint8_t low = *ip++;
            distance += low;
            if (level == 2 && low == 255 && (ctrl & 31) == 31) {
                if (ipEnd - ip < 2) return 0;
                // Adding 8192 undoes the encoder's two subtractions, of 1 and of 8191.
                distance = ((static_cast<size_t>(ip[0]) << 8) | ip[1]) + kFastlzLevel2NearDistance + 1;
                ip += 2;
            }
            len += 3;
            const size_t produced = static_cast<size_t>(op - outStart);
            if (distance > produced) return 0;
            // produced never exceeds capacity, so the subtraction cannot wrap.
            if (capacity - produced < len) return 0;
            const uint8_t* ref = op - distance;
            // Byte by byte: a match may overlap the bytes it produces.
            for (size_t i = 0; i < len; ++i) op[i] = ref[i];
            op += len;
        }
        if (ip >= ipEnd) break;
        ctrl = *ip++;
    }
    return static_cast<size_t>(op - outStart);
}

}  // namespace fastlz
