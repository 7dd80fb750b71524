#pragma once
// The per-frame pools both skeleton batches hand out: vertices, indices and
// commands, all reused after "director_after_draw". Growing a pool moves its
// data, so the commands already handed out are pointed at the new place.
//
// Traits gives the command's own triangles, mutable:
//   static auto& triangles(Command*)  (with `verts` and `indices` members)
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "spine-runtime/Spine.h"

namespace spine {

template <typename Vertex, typename Command, typename Traits>
class SkeletonPools {
public:
    // Valid until the next allocation that grows the pool; commands already
    // added follow their vertices when it grows.
    Vertex* allocateVertices(uint32_t count) {
        if (_vertices.size() - _numVertices < count) {
            Vertex* oldData = _vertices.data();
            _vertices.resize((_vertices.size() + count) * 2 + 1);
            Vertex* newData = _vertices.data();
            for (uint32_t i = 0; i < _nextFreeCommand; ++i) {
                auto& t = Traits::triangles(_commandsPool[i]);
                if (t.verts >= oldData && t.verts < oldData + _numVertices) t.verts = newData + (t.verts - oldData);
            }
        }
        Vertex* out = _vertices.data() + _numVertices;
        _numVertices += count;
        return out;
    }

    void deallocateVertices(uint32_t count) { _numVertices = count > _numVertices ? 0 : _numVertices - count; }

    uint16_t* allocateIndices(uint32_t count) {
        int n = static_cast<int>(count);
        if (_indices->capacity - _indices->size < n) {
            uint16_t* oldData = _indices->items;
            int oldSize = _indices->size;
            spUnsignedShortArray_ensureCapacity(_indices, _indices->size + n);
            uint16_t* newData = _indices->items;
            for (uint32_t i = 0; i < _nextFreeCommand; ++i) {
                auto& t = Traits::triangles(_commandsPool[i]);
                if (t.indices >= oldData && t.indices < oldData + oldSize) t.indices = newData + (t.indices - oldData);
            }
        }
        uint16_t* out = _indices->items + _indices->size;
        _indices->size += n;
        return out;
    }

    uint32_t getNumVertices() const { return _numVertices; }
    uint32_t getNumCommands() const { return _nextFreeCommand; }
    size_t getVertexCapacity() const { return _vertices.size(); }
    size_t getCommandPoolSize() const { return _commandsPool.size(); }
    const spUnsignedShortArray* getIndices() const { return _indices; }

    SkeletonPools(const SkeletonPools&) = delete;
    SkeletonPools& operator=(const SkeletonPools&) = delete;

protected:
    // The pool starts with room for 10000 commands; each is made the first
    // time its place is handed out, since most programs draw a handful and
    // making them all costs the first skeleton's frame milliseconds.
    SkeletonPools() : _commandsPool(10000, nullptr) { _indices = spUnsignedShortArray_create(8); }
    ~SkeletonPools() {
        for (auto* c : _commandsPool) delete c;
        spUnsignedShortArray_dispose(_indices);
    }

    void resetPools() {
        _nextFreeCommand = 0;
        _numVertices = 0;
        _indices->size = 0;
    }

    Command* nextFreeCommand() {
        if (_nextFreeCommand >= _commandsPool.size()) _commandsPool.resize(_commandsPool.size() * 2 + 1, nullptr);
        Command*& command = _commandsPool[_nextFreeCommand++];
        if (!command) command = new Command();
        return command;
    }

    // Calls reset after every drawn frame of the running Director. A Director
    // made afresh (tests, a restarted engine) dropped the listener with its
    // dispatcher: this listens again and answers true; false when already
    // listening or there is no Director to listen to.
    template <typename Reset>
    bool listenForFrameEnd(Reset reset) {
        if (_listening) return false;
        auto* director = cairn::Director::getInstance();
        if (!director || !director->getEventDispatcher()) return false;
        reset();
        // The guard lives in the callback: freeing the listener clears the flag.
        struct Guard {
            bool* flag;
            ~Guard() { *flag = false; }
        };
        std::shared_ptr<Guard> guard(new Guard{&_listening});
        director->getEventDispatcher()->addCustomEventListener(
            cairn::Director::EVENT_AFTER_DRAW, [reset, guard](cairn::EventCustom*) mutable { reset(); });
        _listening = true;
        return true;
    }

    std::vector<Command*> _commandsPool;
    uint32_t _nextFreeCommand = 0;
    std::vector<Vertex> _vertices;
    uint32_t _numVertices = 0;
    spUnsignedShortArray* _indices = nullptr;

private:
    bool _listening = false;  // cleared when the dispatcher frees our listener
};

}  // namespace spine
