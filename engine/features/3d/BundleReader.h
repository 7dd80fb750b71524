#pragma once
// A cursor over the bytes of a binary model file held in memory. Reads past
// the end copy what is left and report it; nothing reads outside the buffer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace cairn {

class BundleReader : public Ref {
public:
    BundleReader() = default;
    ~BundleReader() override = default;

    void init(char* buffer, int64_t length);

    // Elements read; a trailing partial element counts as one.
    size_t read(void* ptr, int64_t size, int64_t count);
    // Empty for a length of 0 or one past the bytes left.
    std::string readString();
    bool readMatrix(float* matrix);

    // Origin 0 start, 1 current position, 2 end.
    bool seek(int64_t offset, int origin);
    int64_t tell() const { return _position; }
    bool eof() const;
    // Bytes between the position and the end; 0 past the end.
    int64_t bytesLeft() const;

    template <typename T>
    bool read(T* value) {
        return read(value, sizeof(T), 1) == 1 && _lastReadWhole;
    }

private:
    int64_t _position = 0;
    int64_t _length = 0;
    char* _buffer = nullptr;
    bool _lastReadWhole = false;
};

}  // namespace cairn
