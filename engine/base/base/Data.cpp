/*
 * Owns one malloc'ed buffer: copying duplicates it, while moving and takeBuffer pass it on and
 * leave the source empty, so one object at a time frees it.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

namespace cairn {

const Data Data::Null;

// The members start out null, so the clear inside copy frees nothing here.
Data::Data(const Data& other) { copy(other._bytes, other._size); }

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, int64_t size) {
    // Allocate before freeing: the source may lie inside our own buffer.
    unsigned char* fresh = nullptr;
    if (size > 0 && bytes != nullptr) {
        fresh = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
        if (fresh) memcpy(fresh, bytes, static_cast<size_t>(size));
    }
    clear();
    // When malloc fails the old content is already gone and the Data stays empty, so a caller has
    // to check the result.
    if (fresh) {
        _bytes = fresh;
        _size = size;
    }
}

void Data::fastSet(unsigned char* bytes, int64_t size) {
    _bytes = bytes;
    // A null buffer forces the size to 0, whatever the caller passed.
    _size = bytes ? size : 0;
}

void Data::clear() {
    free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

unsigned char* Data::takeBuffer(int64_t* size) {
    unsigned char* b = _bytes;
    if (size) *size = _size;
    _bytes = nullptr;
    _size = 0;
    return b;
}

}  // namespace cairn
