/*
 * Moves a cursor through a block of memory that the caller supplies, copying bytes out and
 * advancing by the amount copied. Value, string and matrix reads all go through the sized read,
 * whose whole-read flag separates a full result from one cut short. init has to come first,
 * because without a buffer reads return nothing, and the block is not freed here.
 */
#include "3d/BundleReader.h"

#include <cstring>

namespace cairn {

void BundleReader::init(char* buffer, int64_t length) {
    _buffer = buffer;
    _length = buffer ? length : 0;
    _position = 0;
}

int64_t BundleReader::bytesLeft() const {
    if (!_buffer || _position < 0 || _position >= _length) return 0;
    return _length - _position;
}

bool BundleReader::eof() const { return !_buffer || _position >= _length; }

size_t BundleReader::read(void* ptr, int64_t size, int64_t count) {
    _lastReadWhole = false;
    if (!_buffer || eof() || _position < 0 || size <= 0 || count <= 0) return 0;
    int64_t remaining = _length - _position;
    // Compared by division, so a huge count cannot overflow the product.
    if (count <= remaining / size) {
        int64_t needed = size * count;
        std::memcpy(ptr, _buffer + _position, static_cast<size_t>(needed));
        _position += needed;
        _lastReadWhole = true;
        return static_cast<size_t>(count);
    }
    // Too few bytes are left. With 10 bytes left and three 4-byte elements asked for, whole is 2,
    // all 10 bytes are copied and the result is 3. That equals the count of a full read, so only
    // _lastReadWhole tells the two apart.
    int64_t whole = remaining / size;
    std::memcpy(ptr, _buffer + _position, static_cast<size_t>(remaining));
    _position = _length;
    return static_cast<size_t>(whole + (remaining > whole * size ? 1 : 0));
}

std::string BundleReader::readString() {
    uint32_t length = 0;
    if (!read(&length)) return std::string();
    if (length == 0 || static_cast<int64_t>(length) > bytesLeft()) return std::string();
    std::string out(length, '\0');
    if (read(&out[0], 1, length) != length) return std::string();
    return out;
}

bool BundleReader::readMatrix(float* matrix) { return read(matrix, sizeof(float), 16) == 16 && _lastReadWhole; }

bool BundleReader::seek(int64_t offset, int origin) {
    if (!_buffer) return false;
    switch (origin) {
        case 0:
            _position = offset;
            return true;
        case 1:
            _position += offset;
            return true;
        case 2:
            _position = _length + offset;
            return true;
        default:
            return false;
    }
}

}  // namespace cairn
