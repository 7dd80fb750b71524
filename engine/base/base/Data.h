#pragma once
#include <cstddef>
#include <cstdint>

namespace cairn {

// An owned byte buffer. The bytes come from malloc and go back with free,
// so buffers can be handed to and taken from C libraries without copying.
class Data {
public:
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    int64_t getSize() const { return _size; }

    // Replaces the content with a copy of `size` bytes; a size of 0 or less
    // leaves the Data empty.
    void copy(const unsigned char* bytes, int64_t size);

    // Adopts a malloc'ed buffer without copying. The current buffer is not
    // freed: use it only on an empty Data.
    void fastSet(unsigned char* bytes, int64_t size);

    void clear();
    bool isNull() const { return _bytes == nullptr || _size == 0; }

    // Hands the buffer to the caller (who frees it) and leaves the Data empty.
    unsigned char* takeBuffer(int64_t* size = nullptr);

private:
    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
};

}  // namespace cairn
