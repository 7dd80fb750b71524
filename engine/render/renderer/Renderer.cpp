#include "renderer/Renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "core/Configuration.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/ccGLStateCache.h"
#include "renderer/ccShaders.h"
#include "base/MathBase.h"

namespace cairn {

namespace {

bool rendererCompare3DCommand(RenderCommand* a, RenderCommand* b) { return a->getDepth() > b->getDepth(); }

bool rendererCompareRenderCommand(RenderCommand* a, RenderCommand* b) {
    return a->getGlobalOrder() < b->getGlobalOrder();
}

typedef float QuadLanes __attribute__((vector_size(16)));

typedef uint32_t QuadBits __attribute__((vector_size(16)));

// A matrix column.
QuadLanes rendererLanes(const float* m) {
    QuadLanes c;
    std::memcpy(&c, m, sizeof(c));
    return c;
}

// A vertex's position and the four bytes after it.
QuadBits rendererBits(const V3F_C4B_T2F* vertex) {
    QuadBits c;
    std::memcpy(&c, vertex, sizeof(c));
    return c;
}

// The indices of the quads of a full batch buffer, each four vertices
// after the last.
const GLushort* rendererQuadIndices() {
    // Nothing to destroy: a render late in the program's exit still finds it.
    struct Pattern {
        GLushort indices[Renderer::VBO_SIZE / 4 * 6];
        Pattern() {
            static const GLushort corners[6] = {0, 1, 2, 3, 2, 1};
            for (int quad = 0; quad < Renderer::VBO_SIZE / 4; ++quad)
                for (int i = 0; i < 6; ++i) indices[quad * 6 + i] = static_cast<GLushort>(quad * 4 + corners[i]);
        }
    };
    static const Pattern pattern;
    return pattern.indices;
}

// The sub-queue RenderQueue::push_back puts a 2D command of this order in.
RenderQueue::QUEUE_GROUP rendererGroupOf2D(float globalOrder) {
    if (globalOrder < 0) return RenderQueue::GLOBALZ_NEG;
    if (globalOrder > 0) return RenderQueue::GLOBALZ_POS;
    return RenderQueue::GLOBALZ_ZERO;
}

}  // namespace

// A run of quads added by addQuad: a triangles command whose geometry is a
// stretch of the Renderer's run storage, in world space.
struct Renderer::QuadRun : public TrianglesCommand {
    QuadRun() { _quadRun = true; }

    void open(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, const BlendFunc& blendFunc,
              int first, int firstMV, bool modelViews) {
        // The material id is hashed as any command's.
        init(globalOrder, texture, glProgramState, blendFunc, Triangles(), Mat4::IDENTITY, 0);
        firstVertex = first;
        firstModelView = firstMV;
        keepsModelViews = modelViews;
        quads = 0;
        untinted = true;
    }
    bool sameMaterial(GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendFunc) const {
        return _textureID == textureID && _glProgramState == glProgramState && _blendType.src == blendFunc.src &&
               _blendType.dst == blendFunc.dst;
    }
    // A batch of equal materials is drawn with its last command's alpha
    // texture and model-view; a run's are those of the last of its quads in
    // the batch.
    void setAlphaTextureID(GLuint name) { _alphaTextureID = name; }
    void setModelView(const Mat4& mv) { _mv = mv; }

    int firstVertex = 0;
    int quads = 0;
    // Each quad's model-view, kept only for a program that is given one.
    int firstModelView = 0;
    bool keepsModelViews = false;
    // Every vertex opaque white.
    bool untinted = true;
};

// ---------------------------------------------------------------- RenderQueue

RenderQueue::RenderQueue() {}

void RenderQueue::push_back(RenderCommand* command) {
    const float z = command->getGlobalOrder();
    if (z < 0) {
        _commands[GLOBALZ_NEG].push_back(command);
    } else if (z > 0) {
        _commands[GLOBALZ_POS].push_back(command);
    } else if (command->is3D()) {
        if (command->isTransparent())
            _commands[TRANSPARENT_3D].push_back(command);
        else
            _commands[OPAQUE_3D].push_back(command);
    } else {
        // Also a global order that is not a number.
        _commands[GLOBALZ_ZERO].push_back(command);
    }
}

void RenderQueue::sort() {
    std::stable_sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(), rendererCompare3DCommand);
    std::stable_sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), rendererCompareRenderCommand);
    std::stable_sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), rendererCompareRenderCommand);
}

void RenderQueue::clear() {
    for (auto& list : _commands) list.clear();
}

void RenderQueue::saveRenderState() {
    _saved = glstate::save(glstate::kDepthTest | glstate::kCullFace | glstate::kDepthWrite);
}

void RenderQueue::restoreRenderState() { glstate::restore(_saved); }

// ------------------------------------------------------------------- Renderer

Renderer::Renderer() {
    _groupCommandManager = new (std::nothrow) GroupCommandManager(this);
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _queueFilled.push_back(false);
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    std::memset(_indices, 0, sizeof(_indices));
    _triBatchesToDraw = static_cast<TriBatchToDraw*>(
        std::malloc(sizeof(TriBatchToDraw) * static_cast<size_t>(_triBatchesToDrawCapacity)));
    if (!_triBatchesToDraw) _triBatchesToDrawCapacity = 0;
}

Renderer::~Renderer() {
    _renderGroups.clear();
    forgetQueued();
    std::vector<Ref*> held;
    held.swap(_heldUntilRendered);
    for (Ref* object : held) object->release();
    if (_groupCommandManager) _groupCommandManager->forgetRenderer();
    CC_SAFE_RELEASE_NULL(_groupCommandManager);
    std::free(_triBatchesToDraw);
    _triBatchesToDraw = nullptr;
    for (V3F_C4B_T2F* chunk : _runChunks) ::operator delete(chunk);
    _runChunks.clear();
    for (Untinted& twin : _untinted) {
        if (!twin.program) continue;
        if (!_glViewAssigned) twin.program->reset();
        twin.program->release();
        twin.program = nullptr;
    }
    // Without a GL view no GL object was made, and a context may not exist.
    if (_glViewAssigned) {
        glDeleteBuffers(2, _buffersVBO);
        if (Configuration::getInstance()->supportsShareableVAO() && _buffersVAO) {
            glDeleteVertexArraysOES(1, &_buffersVAO);
            glstate::bindVAO(0);
        }
    }
}

void Renderer::initGLView() {
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer() {
    _buffersBytes[0] = _buffersBytes[1] = 0;
    _indexBufferPattern = 0;
    if (Configuration::getInstance()->supportsShareableVAO() && gl::hasVertexArrays()) {
        glGenVertexArraysOES(1, &_buffersVAO);
        glstate::bindVAO(_buffersVAO);
        glGenBuffers(2, _buffersVBO);

        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glstate::enableVertexAttribsOfBoundVAO(0x7);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));

        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);

        glstate::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        glGenBuffers(2, _buffersVBO);
    }
}

bool Renderer::useVAOAndMapBuffer() const {
    Configuration* configuration = Configuration::getInstance();
    return _buffersVAO != 0 && configuration->supportsShareableVAO() && configuration->supportsMapBuffer();
}

void Renderer::addCommand(RenderCommand* command) {
    if (!command) return;
    const int queueID = _commandGroupStack.back();
    if (queueID < 0 || queueID >= static_cast<int>(_renderGroups.size())) {
        log("Renderer: no render queue %d; command dropped", queueID);
        return;
    }
    _openRun = nullptr;
    _renderGroups[static_cast<size_t>(queueID)].push_back(command);
    noteQueueFilled(queueID);
}

Renderer::QuadRun* Renderer::openQuadRun(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                                         const BlendFunc& blendFunc) {
    // The program the batch is drawn with, or its untinted twin, is given
    // the model-view of the batch's last command: a run keeps each quad's
    // when that matters.
    const GLProgram* program = glProgramState ? glProgramState->getGLProgram() : nullptr;
    const bool modelViews =
        program && (program->readsModelView() ||
                    GLProgramCache::isSharedBuiltIn(program, GLProgramCache::kShaderType_LabelNormal));
    if (_quadRunsUsed == _quadRuns.size()) {
        std::unique_ptr<QuadRun> run(new (std::nothrow) QuadRun());
        if (!run) return nullptr;
        _quadRuns.push_back(std::move(run));
    }
    QuadRun* run = _quadRuns[_quadRunsUsed++].get();
    run->open(globalOrder, texture, glProgramState, blendFunc, _runVertexCount, static_cast<int>(_runModelViews.size()),
              modelViews);
    return run;
}

Renderer::QuadRun* Renderer::findQuadRun(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                                         const BlendFunc& blendFunc) {
    // An order that is not a number never equals the run's.
    if (globalOrder != globalOrder) return nullptr;
    // A draw from inside a render (a custom command's function) would move
    // the storage that the batch being filled points into.
    if (_renderDepth > 0) return nullptr;
    const int queueID = _commandGroupStack.back();
    if (queueID < 0 || queueID >= static_cast<int>(_renderGroups.size())) return nullptr;
    if (_runRoom < 4 && !makeRunRoom()) return nullptr;

    // The queues are sorted stably by global order, so the quads of one
    // run, queued one after the other in one sub-queue with one order,
    // would have stayed neighbours: a run stands for them where it stands.
    std::vector<RenderCommand*>& list =
        _renderGroups[static_cast<size_t>(queueID)].getSubQueue(rendererGroupOf2D(globalOrder));
    const GLuint textureID = texture ? texture->getName() : 0;
    if (!list.empty() && list.back()->getType() == RenderCommand::Type::TRIANGLES &&
        static_cast<TrianglesCommand*>(list.back())->isQuadRun()) {
        auto* last = static_cast<QuadRun*>(list.back());
        // Its quads must also end the storage: a run queued elsewhere since
        // has written after them.
        if (last->firstVertex + 4 * last->quads == _runVertexCount && last->getGlobalOrder() == globalOrder &&
            last->sameMaterial(textureID, glProgramState, blendFunc))
            return last;
    }
    QuadRun* run = openQuadRun(globalOrder, texture, glProgramState, blendFunc);
    if (run) {
        list.push_back(run);
        noteQueueFilled(queueID);
    }
    return run;
}

bool Renderer::addQuad(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                       const BlendFunc& blendFunc, const V3F_C4B_T2F_Quad& quad, const Mat4& transform,
                       uint32_t flags) {
    // A 3D command takes its depth from the camera and may be sorted by it.
    if (flags & RenderCommand::FLAGS_RENDER_AS_3D) return false;
    // The open run still ends its sub-queue and the storage, and the queue
    // and render state it was found under hold: what the search would
    // check again could only answer the same.
    QuadRun* run = _openRun;
    if (!run || _runRoom < 4 || run->getGlobalOrder() != globalOrder ||
        !run->sameMaterial(texture ? texture->getName() : 0, glProgramState, blendFunc))
        return addQuadToFoundRun(globalOrder, texture, glProgramState, blendFunc, quad, transform);
    appendQuad(run, texture, quad, transform);
    return true;
}

bool Renderer::addQuadToFoundRun(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                                 const BlendFunc& blendFunc, const V3F_C4B_T2F_Quad& quad, const Mat4& transform) {
    QuadRun* run = findQuadRun(globalOrder, texture, glProgramState, blendFunc);
    if (!run) return false;
    _openRun = run;
    appendQuad(run, texture, quad, transform);
    return true;
}

inline void Renderer::appendQuad(QuadRun* run, const Texture2D* texture, const V3F_C4B_T2F_Quad& quad,
                                 const Mat4& transform) {
    run->setAlphaTextureID(texture ? texture->getAlphaTextureName() : 0);
    if (run->keepsModelViews) _runModelViews.push_back(transform);

    // As the batch fill transforms: the point (x, y, z, 1), no division by w.
    // A lane of the column products sums what the batch fill sums for that
    // coordinate, in its order, so the vertices are bit for bit the same.
    // The positions are read before the first store, which could alias the
    // matrix or the quad for all the compiler knows.
    const QuadLanes c0 = rendererLanes(transform.m), c1 = rendererLanes(transform.m + 4),
                    c2 = rendererLanes(transform.m + 8), c3 = rendererLanes(transform.m + 12);
    const V3F_C4B_T2F* in = &quad.tl;
    QuadLanes position[4];
    for (int i = 0; i < 4; ++i) {
        // x, y, z and the colour's bytes, spread over the lanes as bits: a
        // shuffle of whole words copies as it moves.
        const QuadBits v = rendererBits(&in[i]);
        const auto x = reinterpret_cast<QuadLanes>(__builtin_shufflevector(v, v, 0, 0, 0, 0));
        const auto y = reinterpret_cast<QuadLanes>(__builtin_shufflevector(v, v, 1, 1, 1, 1));
        const auto z = reinterpret_cast<QuadLanes>(__builtin_shufflevector(v, v, 2, 2, 2, 2));
        position[i] = c0 * x + c1 * y + c2 * z + c3;
    }
    V3F_C4B_T2F* out = _runWrite;
    uint32_t colors = 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) {
        // The fourth lane lands on the colour, written next.
        std::memcpy(static_cast<void*>(&out[i]), &position[i], sizeof(position[i]));
        uint32_t color;
        std::memcpy(&color, &in[i].colors, sizeof(color));
        std::memcpy(static_cast<void*>(&out[i].colors), &color, sizeof(color));
        out[i].texCoords = in[i].texCoords;
        colors &= color;
    }
    run->untinted = run->untinted && colors == 0xFFFFFFFFu;
    ++run->quads;
    _runVertexCount += 4;
    _runWrite += 4;
    _runRoom -= 4;
}

bool Renderer::makeRunRoom() {
    // The limit falls on a chunk's end, so room given never passes it.
    if (_runVertexCount + 4 > (1 << 30)) return false;
    // Every chunk before the last is full size, so only the last can lack
    // room; a quad never straddles two, as four divides a chunk.
    const size_t chunk = static_cast<size_t>(_runVertexCount / VBO_SIZE);
    const int offset = _runVertexCount % VBO_SIZE;
    if (chunk == _runChunks.size()) {
        auto* fresh = static_cast<V3F_C4B_T2F*>(
            ::operator new(sizeof(V3F_C4B_T2F) * static_cast<size_t>(VBO_SIZE), std::nothrow));
        if (!fresh) return false;
        _runChunks.push_back(fresh);
        _runLastChunkCapacity = VBO_SIZE;
        _runStorageGrew = true;
    } else if (chunk + 1 == _runChunks.size() && offset + 4 > _runLastChunkCapacity) {
        if (!resizeLastRunChunk(VBO_SIZE, offset)) return false;
        _runStorageGrew = true;
    }
    const int capacity = chunk + 1 == _runChunks.size() ? _runLastChunkCapacity : VBO_SIZE;
    _runWrite = _runChunks[chunk] + offset;
    _runRoom = capacity - offset;
    return true;
}

bool Renderer::resizeLastRunChunk(int capacity, int keep) {
    // Plain storage: every vertex is written before it is read.
    auto* resized = static_cast<V3F_C4B_T2F*>(
        ::operator new(sizeof(V3F_C4B_T2F) * static_cast<size_t>(capacity), std::nothrow));
    if (!resized) return false;
    if (keep > 0)
        std::memcpy(static_cast<void*>(resized), _runChunks.back(), sizeof(V3F_C4B_T2F) * static_cast<size_t>(keep));
    ::operator delete(_runChunks.back());
    _runChunks.back() = resized;
    _runLastChunkCapacity = capacity;
    return true;
}

void Renderer::trimRunStorage() {
    // A render inside a render must leave alone the chunks that the outer
    // one's pending batch may point into.
    if (!_runStorageGrew || _renderDepth > 0) return;
    _runStorageGrew = false;
    if (_runVertexCount == 0) return;
    // A frame that grew the storage reached its last chunk; what it left
    // unused there is given back, in steps of a thousand quads so that a
    // count that wobbles does not allocate every frame.
    const int used = (_runVertexCount - 1) % VBO_SIZE + 1;
    constexpr int kStep = 4096;
    const int fit = (used + kStep - 1) / kStep * kStep;
    if (fit < _runLastChunkCapacity) resizeLastRunChunk(fit, 0);
}

void Renderer::pushGroup(int renderQueueID) {
    _openRun = nullptr;
    _commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup() {
    _openRun = nullptr;
    // The main queue stays at the bottom; an unmatched pop would leave
    // addCommand without a queue.
    if (_commandGroupStack.size() > 1) _commandGroupStack.pop_back();
}

int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    _queueFilled.push_back(false);
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::clear() {
    glstate::setDepthWrite(true);
    glstate::setClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glstate::clearThenStopDepthWrites(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::setDepthTest(bool enable) {
    if (enable) {
        glstate::setClearDepth(1.0f);
        glstate::setDepthTest(true);
        glstate::setDepthFunc(GL_LEQUAL);
    } else {
        glstate::setDepthTest(false);
    }
    _isDepthTestFor2D = enable;
}

void Renderer::render() {
    if (_renderDepth > 0) {
        // Drawing queue 0 again from its start would run the command that
        // asked again, and emptying the queues would pull them from under
        // the render that is walking them.
        if (!_reentryLogged) log("Renderer: a render inside a render is left to the render under way");
        _reentryLogged = true;
        return;
    }
    _reentryLogged = false;
    // The queues are sorted and drawn, and a quad drawn meanwhile is not
    // taken.
    _openRun = nullptr;
    if (_glViewAssigned) {
        for (const int queueID : _filledQueues) _renderGroups[static_cast<size_t>(queueID)].sort();
        ++_renderDepth;
        visitRenderQueue(0);
        --_renderDepth;
    }
    clean();
}

void Renderer::holdUntilRendered(Ref* object) {
    if (!object) return;
    object->retain();
    _heldUntilRendered.push_back(object);
}

Renderer* Renderer::s_firstQueued = nullptr;
thread_local bool Renderer::s_queuedHere = false;

bool Renderer::holdIfQueued(Ref* object) {
    if (!s_queuedHere || !object) return false;
    for (Renderer* renderer = s_firstQueued; renderer; renderer = renderer->_nextQueued)
        renderer->holdUntilRendered(object);
    return true;
}

void Renderer::forgetQueued() {
    if (!_hasQueued) return;
    _hasQueued = false;
    for (Renderer** link = &s_firstQueued; *link; link = &(*link)->_nextQueued)
        if (*link == this) {
            *link = _nextQueued;
            break;
        }
    _nextQueued = nullptr;
    s_queuedHere = s_firstQueued != nullptr;
}

void Renderer::clean() {
    for (const int queueID : _filledQueues) {
        _renderGroups[static_cast<size_t>(queueID)].clear();
        _queueFilled[static_cast<size_t>(queueID)] = false;
    }
    _filledQueues.clear();
    forgetQueued();
    // Released after the queues are empty: a node that dies here may queue
    // nothing more, and one that does finds the list already taken.
    std::vector<Ref*> held;
    held.swap(_heldUntilRendered);
    for (Ref* object : held) object->release();
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _pendingVertices = nullptr;
    trimRunStorage();
    _runVertexCount = 0;
    _runWrite = nullptr;
    _runRoom = 0;
    _runModelViews.clear();
    _quadRunsUsed = 0;
    _openRun = nullptr;
    _batchesDropped = false;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::apply2DState() {
    // With the depth test on, what this queue draws writes depth; the
    // record forgets the window's depth itself.
    glstate::setDepthTest(_isDepthTestFor2D);
    glstate::setDepthWrite(_isDepthTestFor2D);
    glstate::setBlendEnabled(true);
    glstate::setCullFace(false);
}

void Renderer::apply3DState(bool opaque) {
    glstate::setDepthTest(true);
    glstate::setDepthWrite(opaque);
    glstate::setBlendEnabled(!opaque);
    glstate::setCullFace(true);
}

namespace {
constexpr size_t kRenderPrefetchAhead = 16;
}

void Renderer::visitRenderQueue(int queueID) {
    if (queueID < 0 || queueID >= static_cast<int>(_renderGroups.size())) return;
    // A group queued inside its own queue (or groups inside each other's)
    // would be walked for ever.
    if (std::find(_queuesDrawing.begin(), _queuesDrawing.end(), queueID) != _queuesDrawing.end()) {
        if (!_reentryLogged) log("Renderer: render queue %d reached again while it is drawn; skipped", queueID);
        _reentryLogged = true;
        return;
    }
    _queuesDrawing.push_back(queueID);
    _renderGroups[static_cast<size_t>(queueID)].saveRenderState();

    static const RenderQueue::QUEUE_GROUP order[] = {RenderQueue::GLOBALZ_NEG, RenderQueue::OPAQUE_3D,
                                                     RenderQueue::TRANSPARENT_3D, RenderQueue::GLOBALZ_ZERO,
                                                     RenderQueue::GLOBALZ_POS};
    for (RenderQueue::QUEUE_GROUP group : order) {
        // Indexed afresh on every step: a command may queue more commands or
        // create a queue while it runs, which moves the storage.
        if (_renderGroups[static_cast<size_t>(queueID)].getSubQueueSize(group) == 0) continue;
        if (group == RenderQueue::OPAQUE_3D)
            apply3DState(true);
        else if (group == RenderQueue::TRANSPARENT_3D)
            apply3DState(false);
        else
            apply2DState();
        for (size_t i = 0; i < _renderGroups[static_cast<size_t>(queueID)].getSubQueue(group).size(); ++i) {
            const auto& commands = _renderGroups[static_cast<size_t>(queueID)].getSubQueue(group);
            // Past the caches' size each command, and the vertices it
            // points at, come from memory: fetched a few commands ahead.
            if (i + kRenderPrefetchAhead < commands.size()) {
                const char* next = reinterpret_cast<const char*>(commands[i + kRenderPrefetchAhead]);
                for (size_t offset = 0; offset < sizeof(TrianglesCommand); offset += 64) __builtin_prefetch(next + offset);
            }
            if (i + kRenderPrefetchAhead / 2 < commands.size()) {
                RenderCommand* near = commands[i + kRenderPrefetchAhead / 2];
                if (near->getType() == RenderCommand::Type::TRIANGLES) {
                    const auto* verts =
                        reinterpret_cast<const char*>(static_cast<TrianglesCommand*>(near)->getVertices());
                    // Up to a quad's worth, whatever its alignment.
                    if (verts) {
                        __builtin_prefetch(verts);
                        __builtin_prefetch(verts + 64);
                        __builtin_prefetch(verts + sizeof(V3F_C4B_T2F_Quad) - 1);
                    }
                }
            }
            processRenderCommand(commands[i]);
        }
        if (_commandObserver) _commandObserver(nullptr);
        flush();
    }

    _renderGroups[static_cast<size_t>(queueID)].restoreRenderState();
    _queuesDrawing.pop_back();
}

void Renderer::processRenderCommand(RenderCommand* command) {
    if (_commandObserver) _commandObserver(command);
    switch (command->getType()) {
        case RenderCommand::Type::TRIANGLES:
            flush3D();
            if (static_cast<TrianglesCommand*>(command)->isQuadRun())
                queueQuadRun(static_cast<QuadRun*>(command));
            else
                queueTrianglesCommand(static_cast<TrianglesCommand*>(command));
            break;
        case RenderCommand::Type::MESH: {
            flush2D();
            auto* cmd = static_cast<MeshCommand*>(command);
            if (!cmd->isSkipBatching() && _lastBatchedMeshCommand &&
                _lastBatchedMeshCommand->getMaterialID() == cmd->getMaterialID()) {
                cmd->batchDraw();
            } else {
                flush3D();
                if (cmd->isSkipBatching()) {
                    cmd->execute();
                } else {
                    cmd->preBatchDraw();
                    cmd->batchDraw();
                    _lastBatchedMeshCommand = cmd;
                }
            }
            break;
        }
        case RenderCommand::Type::GROUP:
            flush();
            visitRenderQueue(static_cast<GroupCommand*>(command)->getRenderQueueID());
            break;
        case RenderCommand::Type::CUSTOM:
            flush();
            // The engine's own functions set GL through the record, and
            // what reaches GL behind it (a script's gl rows, a GL node's
            // handler) forgets what it may have changed itself.
            static_cast<CustomCommand*>(command)->execute();
            break;
        case RenderCommand::Type::BATCH:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            break;
        case RenderCommand::Type::PRIMITIVE:
            flush();
            static_cast<PrimitiveCommand*>(command)->execute();
            break;
        default:
            break;
    }
}

void Renderer::queueTrianglesCommand(TrianglesCommand* cmd) {
    const int vertexCount = cmd->getVertexCount();
    const int indexCount = cmd->getIndexCount();
    // Geometry that cannot be read is never copied.
    if (vertexCount < 0 || indexCount < 0 || (vertexCount > 0 && !cmd->getVertices()) ||
        (indexCount > 0 && !cmd->getIndices()))
        return;

    if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
        drawBatchedTriangles();
        drawOversizedTriangles(cmd);
        return;
    }
    if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE) drawBatchedTriangles();

    // Copied now, while the command's lines are still in the cache from the
    // read of its type: a second pass at the flush would fetch every
    // command and its vertices again, from memory once there are more of
    // them than the caches hold.
    if (!_triBatchesToDraw || _batchesDropped) {
        // Counted all the same, so the flushes fall where they would.
        _queuedTriangleCommands.push_back(cmd);
        _filledVertex += vertexCount;
        _filledIndex += indexCount;
        return;
    }
    settlePendingVertices();
    const bool firstCommand = _queuedTriangleCommands.empty();
    const bool untinted = fillVerticesAndIndices(cmd);
    if (firstCommand) _batchesTotal = -1;
    addToBatches(cmd, indexCount, untinted);
}

void Renderer::addToBatches(TrianglesCommand* cmd, int indexCount, bool untinted) {
    const uint32_t materialID = cmd->getMaterialID();
    const bool batchable = !cmd->isSkipBatching();
    if (_batchesTotal < 0) {
        _triBatchesToDraw[0] = {cmd, indexCount, 0, untinted};
        _batchesTotal = 0;
    } else if (batchable && _previousBatchable && _previousMaterialID == materialID) {
        _triBatchesToDraw[_batchesTotal].indicesToDraw += indexCount;
        _triBatchesToDraw[_batchesTotal].cmd = cmd;
        _triBatchesToDraw[_batchesTotal].untinted &= untinted;
    } else {
        const TriBatchToDraw& last = _triBatchesToDraw[_batchesTotal];
        const GLsizei offset = last.offset + last.indicesToDraw;
        ++_batchesTotal;
        _triBatchesToDraw[_batchesTotal] = {cmd, indexCount, offset, untinted};
    }
    _previousBatchable = batchable;
    _previousMaterialID = materialID;
    _queuedTriangleCommands.push_back(cmd);

    if (_batchesTotal + 1 >= _triBatchesToDrawCapacity) {
        const int capacity = saturatingCast<int>(_triBatchesToDrawCapacity * 1.4);
        auto* grown = static_cast<TriBatchToDraw*>(
            std::realloc(_triBatchesToDraw, sizeof(TriBatchToDraw) * static_cast<size_t>(capacity)));
        if (!grown) {
            // Drawing the rest would need entries that do not exist.
            log("Renderer: out of memory for %d batches; the frame's triangles are dropped", capacity);
            _batchesDropped = true;
            return;
        }
        _triBatchesToDraw = grown;
        _triBatchesToDrawCapacity = capacity;
    }
}

void Renderer::settlePendingVertices() {
    if (!_pendingVertices) return;
    std::memcpy(static_cast<void*>(_verts), _pendingVertices, sizeof(V3F_C4B_T2F) * static_cast<size_t>(_filledVertex));
    _pendingVertices = nullptr;
}

void Renderer::queueQuadRun(QuadRun* run) {
    // Quad by quad as the commands it stands for: the pending batch is
    // drawn where the next quad would not fit, and the quads join the batch
    // list as their commands would have (equal materials merge).
    int done = 0;
    while (done < run->quads) {
        const int room = std::min((VBO_SIZE - _filledVertex) / 4, (INDEX_VBO_SIZE - _filledIndex) / 6);
        if (room <= 0) {
            drawBatchedTriangles();
            // Full with nothing queued cannot be; never loop on it.
            _filledVertex = 0;
            _filledIndex = 0;
            continue;
        }
        // A part also ends where the run's chunk does.
        const int first = run->firstVertex + 4 * done;
        const int inChunk = (VBO_SIZE - first % VBO_SIZE) / 4;
        const int count = std::min(std::min(room, run->quads - done), inChunk);
        const V3F_C4B_T2F* source = _runChunks[static_cast<size_t>(first / VBO_SIZE)] + first % VBO_SIZE;
        done += count;
        if (!_triBatchesToDraw || _batchesDropped) {
            _queuedTriangleCommands.push_back(run);
            _filledVertex += 4 * count;
            _filledIndex += 6 * count;
            continue;
        }
        // What follows the pending vertices in the run storage needs no
        // copy: the upload reads it from there.
        if (_filledVertex == 0) {
            _pendingVertices = source;
        } else if (!_pendingVertices || _pendingVertices + _filledVertex != source) {
            settlePendingVertices();
            std::memcpy(static_cast<void*>(_verts + _filledVertex), source,
                        sizeof(V3F_C4B_T2F) * static_cast<size_t>(4 * count));
        }
        // A batch of nothing but quads uploads its indices straight from
        // the pattern; after anything else they are written out.
        if (_filledIndex == 0) _indicesInPattern = true;
        if (!_indicesInPattern) {
            GLushort* out = _indices + _filledIndex;
            if (_filledVertex % 4 == 0) {
                std::memcpy(out, rendererQuadIndices() + _filledVertex / 4 * 6,
                            sizeof(GLushort) * 6 * static_cast<size_t>(count));
            } else {
                auto base = static_cast<GLushort>(_filledVertex);
                for (int i = 0; i < count; ++i, out += 6, base = static_cast<GLushort>(base + 4)) {
                    out[0] = base;
                    out[1] = static_cast<GLushort>(base + 1);
                    out[2] = static_cast<GLushort>(base + 2);
                    out[3] = static_cast<GLushort>(base + 3);
                    out[4] = static_cast<GLushort>(base + 2);
                    out[5] = static_cast<GLushort>(base + 1);
                }
            }
        }
        if (_queuedTriangleCommands.empty()) _batchesTotal = -1;
        _filledVertex += 4 * count;
        _filledIndex += 6 * count;
        if (run->keepsModelViews)
            run->setModelView(_runModelViews[static_cast<size_t>(run->firstModelView + done - 1)]);
        // A run cut by a flush or a chunk: each part is white or not by
        // itself.
        bool untinted = run->untinted;
        if (!untinted && count < run->quads) {
            uint32_t colors = 0xFFFFFFFFu;
            for (int i = 0; i < 4 * count; ++i) {
                uint32_t color;
                std::memcpy(&color, &source[i].colors, sizeof(color));
                colors &= color;
            }
            untinted = colors == 0xFFFFFFFFu;
        }
        addToBatches(run, 6 * count, untinted);
    }
}

void Renderer::flush() {
    flush2D();
    flush3D();
}

void Renderer::flush2D() { drawBatchedTriangles(); }

void Renderer::flush3D() {
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

bool Renderer::fillVertices(const TrianglesCommand* cmd, int count) {
    // The point (x, y, z, 1) through the model-view, without the division
    // by w; colours and texture coordinates unchanged. One pass, so the
    // caller's vertices are read once and never written.
    const V3F_C4B_T2F* in = cmd->getVertices();
    V3F_C4B_T2F* out = _verts + _filledVertex;
    const float* m = cmd->getModelView().m;
    uint32_t colors = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        const float x = in[i].vertices.x, y = in[i].vertices.y, z = in[i].vertices.z;
        out[i].vertices.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        out[i].vertices.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        out[i].vertices.z = m[2] * x + m[6] * y + m[10] * z + m[14];
        out[i].colors = in[i].colors;
        out[i].texCoords = in[i].texCoords;
        uint32_t color;
        std::memcpy(&color, &in[i].colors, sizeof(color));
        colors &= color;
    }
    return colors == 0xFFFFFFFFu;
}

bool Renderer::fillVerticesAndIndices(const TrianglesCommand* cmd) {
    const int vertexCount = cmd->getVertexCount();
    const int indexCount = cmd->getIndexCount();
    const bool untinted = fillVertices(cmd, vertexCount);

    if (_indicesInPattern) {
        std::memcpy(_indices, rendererQuadIndices(), sizeof(GLushort) * static_cast<size_t>(_filledIndex));
        _indicesInPattern = false;
    }
    const GLushort* in = cmd->getIndices();
    GLushort* out = _indices + _filledIndex;
    const auto base = static_cast<GLushort>(_filledVertex);
    for (int i = 0; i < indexCount; ++i) out[i] = static_cast<GLushort>(base + in[i]);

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
    return untinted;
}

namespace {

// Twins of the sprite program and of the plain text program without their
// vertex colour: the same position, and what the colour 1.0 times the rest
// gives, exactly. They save the colour's fetch, its interpolation and the
// multiply, which on a software rasterizer are a good part of the cost of a
// triangle's setup and of its pixels.
// The sources are reached through pointers because they are defined in
// another file.
struct TwinSource {
    GLProgramCache::BuiltInType tinted;
    const char* const* vertex;
    const char* const* fragment;
    // A vec4 uniform the twin takes over from the tinted program, or null.
    const char* uniform;
};

const TwinSource kTwins[] = {
    {GLProgramCache::kShaderType_PositionTextureColor_noMVP, &shaders::positionTextureNoMVPVert, &shaders::textureFrag,
     nullptr},
    {GLProgramCache::kShaderType_LabelNormal, &shaders::positionTextureVert, &shaders::labelNormalNoColorFrag,
     "u_textColor"},
};

}  // namespace

GLProgram* Renderer::untintedProgram(int index, const GLProgram* tinted) {
    Untinted& twin = _untinted[index];
    const GLuint tintedName = tinted->getProgram();
    if (twin.beside == tintedName) return twin.program;
    if (twin.program) {
        // Built in a context that is gone: its name is not ours to delete.
        twin.program->reset();
        twin.program->release();
        twin.program = nullptr;
    }
    // Tried once per program: a twin that does not build leaves the batches
    // to the program itself.
    twin.beside = tintedName;
    const TwinSource& source = kTwins[index];
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    if (!program->initWithByteArrays(*source.vertex, *source.fragment) || !program->link()) {
        log("Renderer: the untinted twin of \"%s\" does not build; its white batches draw with it",
            GLProgramCache::getBuiltInKey(source.tinted));
        program->release();
        return nullptr;
    }
    program->updateUniforms();
    twin.from = source.uniform ? tinted->getUniformLocation(source.uniform) : -1;
    twin.to = source.uniform ? program->getUniformLocation(source.uniform) : -1;
    twin.program = program;
    return program;
}

void Renderer::useBatchMaterial(const TriBatchToDraw& batch) {
    const TrianglesCommand* cmd = batch.cmd;
    cmd->useMaterial();
    if (!batch.untinted || cmd->getAlphaTextureID() > 0) return;
    const GLProgramState* state = cmd->getGLProgramState();
    const GLProgram* tinted = state ? state->getGLProgram() : nullptr;
    for (int i = 0; i < static_cast<int>(sizeof(kTwins) / sizeof(kTwins[0])); ++i) {
        if (!GLProgramCache::isSharedBuiltIn(tinted, kTwins[i].tinted)) continue;
        GLProgram* untinted = untintedProgram(i, tinted);
        if (!untinted) return;
        const Untinted& twin = _untinted[i];
        float value[4];
        // The value the material has just given the tinted program; one it
        // never sent there is not known, and the tinted program draws.
        if (kTwins[i].uniform && !tinted->getSentUniform(twin.from, value, sizeof(value))) return;
        untinted->use();
        untinted->setUniformsForBuiltins(cmd->getModelView());
        if (kTwins[i].uniform) untinted->setUniformLocationWith4fv(twin.to, value, 1);
        return;
    }
}

void Renderer::refillBuffer(GLenum target, GLsizeiptr& capacity, GLsizeiptr bytes, const void* data) {
    if (bytes > capacity) {
        // Doubling, up to what a full batch needs: a scene that grows a
        // little each frame does not reallocate at each one.
        const GLsizeiptr full = static_cast<GLsizeiptr>(target == GL_ARRAY_BUFFER ? sizeof(V3F_C4B_T2F) * VBO_SIZE
                                                                                  : sizeof(GLushort) * INDEX_VBO_SIZE);
        capacity = std::max(bytes, std::min(capacity * 2, full));
        if (capacity == bytes) {
            glBufferData(target, bytes, data, GL_DYNAMIC_DRAW);
            return;
        }
        glBufferData(target, capacity, nullptr, GL_DYNAMIC_DRAW);
    }
    // Into the storage the buffer has: new storage at every flush costs the
    // driver an allocation and its page faults, and while the frame before
    // is in flight, the peak holds both.
    glBufferSubData(target, 0, bytes, data);
}

void Renderer::uploadVertices(const V3F_C4B_T2F* vertices, int count) {
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F)) * count;
    if (useVAOAndMapBuffer()) {
        glstate::bindVAO(_buffersVAO);
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        refillBuffer(GL_ARRAY_BUFFER, _buffersBytes[0], bytes, vertices);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        refillBuffer(GL_ARRAY_BUFFER, _buffersBytes[0], bytes, vertices);
        glstate::enableVertexAttribs(0x7);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V3F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));
    }
}

void Renderer::uploadIndices(const GLushort* indices, int count) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    if (!indices) {
        if (count <= _indexBufferPattern) return;
        indices = rendererQuadIndices();
    }
    refillBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersBytes[1], static_cast<GLsizeiptr>(sizeof(GLushort)) * count, indices);
    _indexBufferPattern = indices == rendererQuadIndices() ? count : 0;
}

void Renderer::unbindBatchBuffers() {
    if (useVAOAndMapBuffer()) {
        glstate::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void Renderer::drawBatchedTriangles() {
    if (_queuedTriangleCommands.empty()) return;
    if (!_triBatchesToDraw || _batchesDropped) {
        _queuedTriangleCommands.clear();
        _filledVertex = 0;
        _filledIndex = 0;
        _pendingVertices = nullptr;
        _batchesDropped = false;
        return;
    }

    uploadVertices(_pendingVertices ? _pendingVertices : _verts, _filledVertex);
    uploadIndices(_indicesInPattern ? nullptr : _indices, _filledIndex);

    for (int i = 0; i <= _batchesTotal; ++i) {
        const TriBatchToDraw& batch = _triBatchesToDraw[i];
        useBatchMaterial(batch);
        glDrawElements(GL_TRIANGLES, batch.indicesToDraw, GL_UNSIGNED_SHORT,
                       reinterpret_cast<GLvoid*>(static_cast<uintptr_t>(batch.offset) * sizeof(_indices[0])));
        _drawnBatches++;
        _drawnVertices += static_cast<size_t>(batch.indicesToDraw);
    }

    unbindBatchBuffers();

    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _pendingVertices = nullptr;
}

void Renderer::drawOversizedTriangles(TrianglesCommand* cmd) {
    // 16-bit indices reach no vertex past the batch buffer, so the vertices
    // beyond it are never drawn; the indices go to GL straight from the
    // command, as they need no offset when the command stands alone.
    const int vertexCount = std::min(cmd->getVertexCount(), static_cast<int>(VBO_SIZE));
    _filledVertex = 0;
    fillVertices(cmd, vertexCount);
    uploadVertices(_verts, vertexCount);
    uploadIndices(cmd->getIndices(), cmd->getIndexCount());
    cmd->useMaterial();
    glDrawElements(GL_TRIANGLES, cmd->getIndexCount(), GL_UNSIGNED_SHORT, nullptr);
    _drawnBatches++;
    _drawnVertices += static_cast<size_t>(cmd->getIndexCount());
    unbindBatchBuffers();
    _filledVertex = 0;
    _filledIndex = 0;
}

}  // namespace cairn
