/*
 * Wraps an unordered_map whose stored pointers each own one reference to their object. Insertion
 * and copying retain, removal releases, and moving hands the references over without touching the
 * counts. Removing methods take the entry out of the table before they release, because a release
 * can run a destructor that reaches back into the map.
 */
#pragma once
#include <sys/types.h>

#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/ccRandom.h"

namespace cairn {

// A hash map from keys to engine objects that keeps every value alive: a
// value is retained on insertion and released when it is replaced, erased
// or the Map dies. V is a pointer to a Ref subclass.
template <class K, class V>
class Map {
    // A pointer to an incomplete type does not convert to Ref*, so the full class of V must be
    // known where the Map is instantiated.
    static_assert(std::is_convertible<V, Ref*>::value, "Map<K, V>: V must be a pointer to a Ref subclass");

public:
    using RefMap = std::unordered_map<K, V>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() = default;
    explicit Map(ssize_t capacity) { reserve(capacity); }
    Map(const Map& other) : _data(other._data) { addRefForAll(); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Map() { clear(); }

    // The copy retains the new values before the old ones are released by its destructor, so an
    // object held by both maps never drops to zero in between.
    Map& operator=(const Map& other) {
        if (this != &other) {
            Map copy(other);
            _data.swap(copy._data);
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            // A moved-from container has unspecified contents. Clearing it makes sure that the
            // references just taken over are not released a second time by the source.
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

    void reserve(ssize_t capacity) {
        // A negative capacity would turn into a huge size_t, so it is ignored.
        if (capacity > 0) _data.reserve(static_cast<size_t>(capacity));
    }
    ssize_t bucketCount() const { return static_cast<ssize_t>(_data.bucket_count()); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    std::vector<K> keys() const {
        std::vector<K> out;
        out.reserve(_data.size());
        for (const auto& e : _data) out.push_back(e.first);
        return out;
    }
    // Every key under which `object` is stored.
    std::vector<K> keys(V object) const {
        // Scans the whole table, since there is no index from values to keys.
        std::vector<K> out;
        for (const auto& e : _data)
            if (e.second == object) out.push_back(e.first);
        return out;
    }

    // The value under the key, or null.
    V at(const K& key) const {
        // Null can only mean an absent key, because insert stores no null.
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return _data.find(key); }
    iterator find(const K& key) { return _data.find(key); }

    // Stores `object` under the key, replacing (and releasing) what was there.
    void insert(const K& key, V object) {
        // A null object leaves an existing entry as it was; it does not erase it.
        if (!object) return;
        // Retaining before the release below matters when the same object is stored again: a count
        // of 1 goes to 2 and back to 1 instead of reaching zero.
        object->retain();
        auto it = _data.find(key);
        if (it != _data.end()) {
            V old = it->second;
            it->second = object;
            old->release();
        } else {
            _data.emplace(key, object);
        }
    }

    iterator erase(const_iterator position) {
        // Read before the erase, which invalidates the position. The position must not be end().
        V obj = position->second;
        auto next = _data.erase(position);
        obj->release();
        return next;
    }
    size_t erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) return 0;
        V obj = it->second;
        _data.erase(it);
        obj->release();
        return 1;
    }
    void erase(const std::vector<K>& keys) {
        for (const auto& k : keys) erase(k);
    }
    void clear() {
        // The values are released from a local table, so a destructor that looks into this map
        // finds it empty.
        RefMap gone;
        gone.swap(_data);
        for (auto& e : gone) e.second->release();
    }

    V getRandomObject() const {
        if (_data.empty()) return nullptr;
        auto it = _data.begin();
        // Map iterators only step forward, so the cost grows with the index. Three entries give an
        // index range of 0 to 2.
        std::advance(it, RandomHelper::random_int(0, static_cast<int>(_data.size()) - 1));
        return it->second;
    }

private:
    void addRefForAll() {
        for (auto& e : _data) e.second->retain();
    }

    RefMap _data;
};

}  // namespace cairn
