#pragma once
#include <sys/types.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/ccRandom.h"

namespace cairn {

// A sequence of engine objects that keeps every element alive: an object is
// retained when it goes in and released when it comes out or the Vector
// dies. T is a pointer to a Ref subclass.
template <class T>
class Vector {
    static_assert(std::is_convertible<T, Ref*>::value, "Vector<T>: T must be a pointer to a Ref subclass");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(ssize_t capacity) { reserve(capacity); }
    Vector(std::initializer_list<T> list) {
        for (T obj : list) pushBack(obj);
    }
    Vector(const Vector& other) : _data(other._data) { addRefForAll(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    void reserve(ssize_t n) {
        if (n > 0) _data.reserve(static_cast<size_t>(n));
    }
    ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }
    ssize_t max_size() const { return static_cast<ssize_t>(_data.max_size()); }

    // Index of the first occurrence, or -1.
    ssize_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<ssize_t>(it - _data.begin());
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }

    // Out-of-range indexes are the caller's fault, as with std::vector.
    T at(ssize_t index) const { return _data[static_cast<size_t>(index)]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    T getRandomObject() const {
        if (_data.empty()) return nullptr;
        return _data[static_cast<size_t>(RandomHelper::random_int(0, static_cast<int>(_data.size()) - 1))];
    }
    bool contains(T object) const { return find(object) != _data.end(); }
    bool equals(const Vector& other) const { return _data == other._data; }

    void pushBack(T object) {
        if (!object) return;
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other) {
        // Copy first: `other` may be this very Vector.
        std::vector<T> add(other._data);
        for (T obj : add) {
            _data.push_back(obj);
            obj->retain();
        }
    }
    void insert(ssize_t index, T object) {
        if (!object || index < 0 || index > size()) return;
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    void popBack() {
        if (_data.empty()) return;
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Removes the first occurrence, or every occurrence when asked.
    void eraseObject(T object, bool removeAll = false) {
        if (!object) return;
        if (removeAll) {
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object) {
                    it = _data.erase(it);
                    object->release();
                } else {
                    ++it;
                }
            }
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) {
                _data.erase(it);
                object->release();
            }
        }
    }
    iterator erase(iterator position) {
        T obj = *position;
        auto next = _data.erase(position);
        obj->release();
        return next;
    }
    iterator erase(iterator first, iterator last) {
        std::vector<T> gone(first, last);
        auto next = _data.erase(first, last);
        for (T obj : gone) obj->release();
        return next;
    }
    iterator erase(ssize_t index) {
        if (index < 0 || index >= size()) return _data.end();
        return erase(_data.begin() + index);
    }
    void clear() {
        // Detach first so that a release that re-enters this Vector sees it
        // empty.
        std::vector<T> gone;
        gone.swap(_data);
        for (T obj : gone) obj->release();
    }

    void swap(T a, T b) {
        ssize_t i = getIndex(a), j = getIndex(b);
        if (i >= 0 && j >= 0) std::swap(_data[static_cast<size_t>(i)], _data[static_cast<size_t>(j)]);
    }
    void swap(ssize_t i, ssize_t j) {
        if (i < 0 || j < 0 || i >= size() || j >= size()) return;
        std::swap(_data[static_cast<size_t>(i)], _data[static_cast<size_t>(j)]);
    }
    void swap(Vector& other) noexcept { _data.swap(other._data); }
    void replace(ssize_t index, T object) {
        if (!object || index < 0 || index >= size()) return;
        object->retain();
        T old = _data[static_cast<size_t>(index)];
        _data[static_cast<size_t>(index)] = object;
        old->release();
    }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

private:
    void addRefForAll() {
        for (T obj : _data) obj->retain();
    }

    std::vector<T> _data;
};

}  // namespace cairn
