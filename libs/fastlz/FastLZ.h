#pragma once
// The FastLZ block format: byte-oriented LZ77 with two levels. Level 1
// reaches back 8,192 bytes with matches of up to 264 bytes; level 2 reaches
// back 73,727 bytes with matches of any length and is what larger inputs
// use. The level is written into the top three bits of the first byte, so
// the decompressor reads it back from the stream.
//
// Both directions are bounded: nothing is read outside the input and
// nothing is written past the capacity given.
#include <cstddef>

namespace fastlz {

// Output capacity that always holds a compressed stream of `length` bytes
// (every byte a literal, one control byte per 32 of them).
size_t maxOutputSize(size_t length);

// Compresses with level 1 below 64 KiB and level 2 from there. Returns the
// compressed size; 0 when the input is empty or the stream does not fit in
// `capacity` (a capacity of maxOutputSize(length) always fits).
size_t compress(const void* input, size_t length, void* output, size_t capacity);
// The same with the level chosen (1 or 2; any other level gives 0).
size_t compressLevel(int level, const void* input, size_t length, void* output, size_t capacity);

// Returns the decompressed size, or 0 when the stream is empty, corrupt
// (an unknown level, a match reaching before the start of the output, a
// truncated instruction) or decompresses to more than `capacity` bytes.
size_t decompress(const void* input, size_t length, void* output, size_t capacity);

}  // namespace fastlz
