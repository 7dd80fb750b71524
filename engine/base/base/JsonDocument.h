#pragma once

// RapidJSON documents, readers, writers and string buffers whose working
// stack is allocated when it is made and never handed back while in use.
//
// The library's own stack starts out with no memory and tests "top + size >
// end" on its first push, an offset added to a null pointer, undefined
// behaviour that the sanitizers stop on. Every engine reader and writer of
// JSON uses these types so that never happens. Values are the library's
// own: a JsonDocument's values are rapidjson::Value.

#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace cairn {

// The stack allocator that selects the eager stack below; otherwise the
// library's heap allocator.
class JsonStackAllocator : public rapidjson::CrtAllocator {};

}  // namespace cairn

RAPIDJSON_NAMESPACE_BEGIN
namespace internal {

template <>
class Stack<cairn::JsonStackAllocator> {
public:
    using Allocator = cairn::JsonStackAllocator;

    Stack(Allocator* allocator, size_t stackCapacity) : _allocator(allocator) {
        if (!_allocator) _allocator = _ownAllocator = new Allocator();
        _initialCapacity = stackCapacity ? stackCapacity : kMinimumCapacity;
        grow(_initialCapacity);
    }

    Stack(Stack&& rhs) noexcept { take(rhs); }
    Stack& operator=(Stack&& rhs) noexcept {
        if (&rhs != this) {
            destroy();
            take(rhs);
        }
        return *this;
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() { destroy(); }

    void Swap(Stack& rhs) RAPIDJSON_NOEXCEPT {
        internal::Swap(_allocator, rhs._allocator);
        internal::Swap(_ownAllocator, rhs._ownAllocator);
        internal::Swap(_bottom, rhs._bottom);
        internal::Swap(_size, rhs._size);
        internal::Swap(_capacity, rhs._capacity);
        internal::Swap(_initialCapacity, rhs._initialCapacity);
    }

    void Clear() { _size = 0; }
    // The memory is kept: a document parsed again reuses it, and an empty
    // stack must never be left without any.
    void ShrinkToFit() {}

    template <typename T>
    RAPIDJSON_FORCEINLINE void Reserve(size_t count = 1) {
        if (sizeof(T) * count > _capacity - _size) grow(_size + sizeof(T) * count);
    }

    template <typename T>
    RAPIDJSON_FORCEINLINE T* Push(size_t count = 1) {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }

    template <typename T>
    RAPIDJSON_FORCEINLINE T* PushUnsafe(size_t count = 1) {
        RAPIDJSON_ASSERT(_size + sizeof(T) * count <= _capacity);
        T* ret = reinterpret_cast<T*>(_bottom + _size);
        _size += sizeof(T) * count;
        return ret;
    }

    template <typename T>
    T* Pop(size_t count) {
        RAPIDJSON_ASSERT(_size >= count * sizeof(T));
        _size -= count * sizeof(T);
        return reinterpret_cast<T*>(_bottom + _size);
    }

    template <typename T>
    T* Top() {
        RAPIDJSON_ASSERT(_size >= sizeof(T));
        return reinterpret_cast<T*>(_bottom + _size - sizeof(T));
    }
    template <typename T>
    const T* Top() const {
        RAPIDJSON_ASSERT(_size >= sizeof(T));
        return reinterpret_cast<const T*>(_bottom + _size - sizeof(T));
    }
    template <typename T>
    T* End() {
        return reinterpret_cast<T*>(_bottom + _size);
    }
    template <typename T>
    const T* End() const {
        return reinterpret_cast<const T*>(_bottom + _size);
    }
    template <typename T>
    T* Bottom() {
        return reinterpret_cast<T*>(_bottom);
    }
    template <typename T>
    const T* Bottom() const {
        return reinterpret_cast<const T*>(_bottom);
    }

    bool HasAllocator() const { return _allocator != nullptr; }
    Allocator& GetAllocator() {
        RAPIDJSON_ASSERT(_allocator);
        return *_allocator;
    }
    bool Empty() const { return _size == 0; }
    size_t GetSize() const { return _size; }
    size_t GetCapacity() const { return _capacity; }

private:
    static constexpr size_t kMinimumCapacity = 64;

    // Grows by half again at least, like the library's own stack. A failed
    // allocation is what the library's stack does with one: there is no
    // way to report it through this interface.
    void grow(size_t needed) {
        size_t capacity = _capacity ? _capacity + (_capacity + 1) / 2 : _initialCapacity;
        if (capacity < needed) capacity = needed;
        void* memory = _allocator->Realloc(_bottom, _capacity, capacity);
        if (!memory) std::abort();
        _bottom = static_cast<char*>(memory);
        _capacity = capacity;
    }

    void take(Stack& rhs) {
        _allocator = rhs._allocator;
        _ownAllocator = rhs._ownAllocator;
        _bottom = rhs._bottom;
        _size = rhs._size;
        _capacity = rhs._capacity;
        _initialCapacity = rhs._initialCapacity;
        rhs._allocator = rhs._ownAllocator = nullptr;
        rhs._bottom = nullptr;
        rhs._size = rhs._capacity = 0;
    }

    void destroy() {
        Allocator::Free(_bottom);
        delete _ownAllocator;
        _bottom = nullptr;
        _ownAllocator = nullptr;
    }

    Allocator* _allocator = nullptr;
    Allocator* _ownAllocator = nullptr;
    char* _bottom = nullptr;
    size_t _size = 0;
    size_t _capacity = 0;
    size_t _initialCapacity = kMinimumCapacity;
};

}  // namespace internal
RAPIDJSON_NAMESPACE_END

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace cairn {

using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, JsonStackAllocator>;
using JsonReader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonStackAllocator>;
using JsonStringBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonStackAllocator>;
template <typename Output>
using JsonWriter = rapidjson::Writer<Output, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonStackAllocator>;
template <typename Output>
using JsonPrettyWriter = rapidjson::PrettyWriter<Output, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonStackAllocator>;

}  // namespace cairn
