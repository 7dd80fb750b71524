/*
 * Hands out vertices, indices and triangles commands from pools that grow but do not shrink.
 * Allocating advances a counter, and reset() rewinds all three counters without freeing memory.
 * Commands point into the vertex and index arrays, so growing either array also rewrites those
 * pointers in the commands handed out since the last reset. Each getInstance() call checks that
 * the after-draw reset is still registered.
 */
#include "editor-support/spine/SkeletonBatch.h"

#include <memory>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "renderer/Renderer.h"

namespace spine {

SkeletonBatch* SkeletonBatch::getInstance() {
    static SkeletonBatch* instance = new SkeletonBatch();
    instance->listenToDirector();
    return instance;
}

SkeletonBatch::SkeletonBatch() {
    for (int i = 0; i < 10000; ++i) _commandsPool.push_back(new cairn::TrianglesCommand());
    // reset() writes to _indices, so the array has to exist first.
    _indices = spUnsignedShortArray_create(8);
    reset();
}

void SkeletonBatch::listenToDirector() {
    // A Director made afresh dropped our listener with its dispatcher.
    if (_listening) return;
    auto* director = cairn::Director::getInstance();
    if (!director || !director->getEventDispatcher()) return;
    // The listener that would have rewound the pools is absent here, so counts left from before
    // are cleared by hand.
    reset();
    // The guard lives in the callback: freeing the listener clears the flag.
    struct Guard {
        bool* flag;
        ~Guard() { *flag = false; }
    };
    // The callback's copy keeps the guard alive after this function returns; once the last copy
    // goes, the next getInstance() registers again.
    std::shared_ptr<Guard> guard(new Guard{&_listening});
    director->getEventDispatcher()->addCustomEventListener(cairn::Director::EVENT_AFTER_DRAW,
                                                           [this, guard](cairn::EventCustom*) { reset(); });
    _listening = true;
}

SkeletonBatch::~SkeletonBatch() {
    for (auto* c : _commandsPool) delete c;
    spUnsignedShortArray_dispose(_indices);
}

void SkeletonBatch::reset() {
    _nextFreeCommand = 0;
    _numVertices = 0;
    _indices->size = 0;
}

cairn::V3F_C4B_T2F* SkeletonBatch::allocateVertices(uint32_t count) {
    // The vector's size serves as capacity and _numVertices as the used part. Asking an empty pool
    // for 4 resizes it to (0 + 4) * 2 + 1 = 9.
    if (_vertices.size() - _numVertices < count) {
        cairn::V3F_C4B_T2F* oldData = _vertices.data();
        _vertices.resize((_vertices.size() + count) * 2 + 1);
        cairn::V3F_C4B_T2F* newData = _vertices.data();
        for (uint32_t i = 0; i < _nextFreeCommand; ++i) {
            auto& t = const_cast<cairn::TrianglesCommand::Triangles&>(_commandsPool[i]->getTriangles());
            // Only pointers into the used part of the old block move, keeping their offset;
            // vertices stored elsewhere are left alone.
            if (t.verts >= oldData && t.verts < oldData + _numVertices) t.verts = newData + (t.verts - oldData);
        }
    }
    cairn::V3F_C4B_T2F* out = _vertices.data() + _numVertices;
    _numVertices += count;
    return out;
}

// Takes vertices off the end, so it suits only the latest allocation. A count above the used
// number stops at 0 instead of wrapping around.
void SkeletonBatch::deallocateVertices(uint32_t count) {
    _numVertices = count > _numVertices ? 0 : _numVertices - count;
}

uint16_t* SkeletonBatch::allocateIndices(uint32_t count) {
    int n = static_cast<int>(count);
    if (_indices->capacity - _indices->size < n) {
        uint16_t* oldData = _indices->items;
        int oldSize = _indices->size;
        spUnsignedShortArray_ensureCapacity(_indices, _indices->size + n);
        uint16_t* newData = _indices->items;
        for (uint32_t i = 0; i < _nextFreeCommand; ++i) {
            auto& t = const_cast<cairn::TrianglesCommand::Triangles&>(_commandsPool[i]->getTriangles());
            if (t.indices >= oldData && t.indices < oldData + oldSize) t.indices = newData + (t.indices - oldData);
        }
    }
    uint16_t* out = _indices->items + _indices->size;
    _indices->size += n;
    return out;
}

cairn::TrianglesCommand* SkeletonBatch::nextFreeCommand() {
    // A full pool of 10000 grows to 20001. It stores pointers, so commands already handed out keep
    // their addresses.
    if (_nextFreeCommand >= _commandsPool.size()) {
        size_t target = _commandsPool.size() * 2 + 1;
        while (_commandsPool.size() < target) _commandsPool.push_back(new cairn::TrianglesCommand());
    }
    return _commandsPool[_nextFreeCommand++];
}

cairn::TrianglesCommand* SkeletonBatch::addCommand(cairn::Renderer* renderer, float globalOrder,
                                                   cairn::Texture2D* texture, cairn::GLProgramState* glProgramState,
                                                   cairn::BlendFunc blendType,
                                                   const cairn::TrianglesCommand::Triangles& triangles,
                                                   const cairn::Mat4& mv, uint32_t flags) {
    cairn::TrianglesCommand* command = nextFreeCommand();
    command->init(globalOrder, texture, glProgramState, blendType, triangles, mv, flags);
    renderer->addCommand(command);
    return command;
}

}  // namespace spine
