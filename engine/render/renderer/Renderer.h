#pragma once
// Turns the render commands that nodes queue during a visit into GL draw
// calls. Commands land in render queues (queue 0 is the main one, group
// commands own the others); each queue keeps five sub-queues drawn in a
// fixed order with their own depth, blend and cull set-up. Triangles
// commands are gathered into one CPU-side vertex and index buffer, positions
// transformed on the CPU, and every run of equal material ids is drawn with
// one glDrawElements. Every other command first flushes what is pending.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "base/Geometry.h"
#include "base/Mat4.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "platform/GL.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

class GLProgram;
class GLProgramState;
class GroupCommandManager;
class MeshCommand;
class RenderCommand;
class Texture2D;
class TrianglesCommand;

class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBALZ_NEG = 0,     // global order < 0, sorted ascending
        OPAQUE_3D = 1,       // order 0, 3D, opaque; queuing order
        TRANSPARENT_3D = 2,  // order 0, 3D, transparent; farthest first
        GLOBALZ_ZERO = 3,    // order 0, 2D; scene-graph order
        GLOBALZ_POS = 4,     // global order > 0, sorted ascending
        QUEUE_COUNT = 5,
    };

    RenderQueue();
    void push_back(RenderCommand* command);
    // Stable sorts of the negative, positive and transparent sub-queues.
    void sort();
    // Empties every sub-queue but keeps its storage.
    void clear();
    std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) { return _commands[group]; }
    ssize_t getSubQueueSize(QUEUE_GROUP group) const { return static_cast<ssize_t>(_commands[group].size()); }

    // Cull face, depth test and depth writes, saved in the GL state record
    // before the queue is drawn and put back through it afterwards.
    void saveRenderState();
    void restoreRenderState();

protected:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    glstate::Saved _saved;
};

class Renderer {
public:
    // Vertices and indices one flush can hold.
    static const int VBO_SIZE = 65536;
    static const int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static const int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Called when the Director receives its GL view: creates the batch
    // buffers; rendering is allowed from then on.
    void initGLView();
    bool isGLViewAssigned() const { return _glViewAssigned; }

    // Into the queue on top of the group stack.
    void addCommand(RenderCommand* command);
    // The draw of a plain 2D quad (indices 0, 1, 2, 3, 2, 1) without a
    // command of the caller's: the quad is transformed now and joins the
    // run of quads of the same material, global order and queue that was
    // queued last, or opens a run of its own, which stands in the queue
    // where the caller's command would have. A run draws exactly as its
    // quads' commands would have, one after the other: the same batches,
    // bytes and flushes, each batch given the model-view of its last quad
    // when its program reads one. Answers false, having queued nothing,
    // for what a run could order differently (3D, a global order that is
    // not a number), during a render (a command's function), or when memory
    // runs out: the caller then queues its own command.
    // Limits: as for triangles commands (the batch buffers), a run being
    // drawn in parts where they fill; the run storage holds up to 2^30
    // vertices a frame.
    bool addQuad(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, const BlendFunc& blendFunc,
                 const V3F_C4B_T2F_Quad& quad, const Mat4& transform, uint32_t flags);
    void pushGroup(int renderQueueID);
    void popGroup();
    int createRenderQueue();
    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Draws everything queued (when a GL view is assigned) and empties all
    // queues. A render asked for from inside one (a command's function)
    // draws nothing and leaves the queues to the render under way, which
    // is drawing them; it logs once per render. A queue is never drawn
    // from inside its own drawing: a group command reached again inside
    // the queue it stands for (a group queued into itself, or two groups
    // into each other) is skipped with a log line, once per render, and
    // the rest of the queue is drawn as usual.
    void render();
    // Clears colour and depth of the current frame buffer.
    void clear();
    void clean();
    // Keeps `object` alive until the queues are next emptied.
    void holdUntilRendered(Ref* object);
    // Nothing queued and nothing held.
    bool isIdle() const { return !_hasQueued && _heldUntilRendered.empty(); }
    // What a renderer may still read lives until it has read it: an object
    // of a kind that commands read or own (a ReadLateRef, base/ReadLate.h:
    // nodes; program states and programs; textures and atlases; materials,
    // techniques, passes and state blocks; vertex bindings, buffers, vertex
    // data and primitives; in the tiers above meshes, their layouts and
    // skins, 3D particle renders, navigation meshes and 3D physics worlds)
    // whose last reference goes while a renderer of this thread has
    // commands queued (a child a handler removes during the visit, a
    // sprite's program state or texture or a model's material replaced
    // after it queued its draw, a label's old text or the quads its atlas
    // had before it grew, a scene replaced after
    // an update drew it into a render texture) is held by every such
    // renderer, through the Ref hook the Director installs, and deleted
    // when their queues are emptied. With nothing queued (between frames,
    // where most objects go) it is deleted at once, after one test of a
    // thread-local flag. False (and nothing held) when nothing is queued.
    static bool holdIfQueued(Ref* object);

    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setDepthTest(bool enable);
    bool isDepthTest() const { return _isDepthTestFor2D; }

    // Told of every command before it runs, and with null at the end of each
    // queue group: a batch that gathers geometry across its own commands
    // draws it there, before anything else reaches the screen.
    void setCommandObserver(std::function<void(RenderCommand*)> observer) { _commandObserver = std::move(observer); }

    void addDrawnBatches(size_t number) { _drawnBatches += number; }
    size_t getDrawnBatches() const { return _drawnBatches; }
    void addDrawnVertices(size_t number) { _drawnVertices += number; }
    size_t getDrawnVertices() const { return _drawnVertices; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

protected:
    std::vector<Ref*> _heldUntilRendered;
    // The renderers whose queues hold commands, linked through
    // _nextQueued; rarely more than the Director's. Plain pointers, so a
    // renderer that goes during the program's exit finds them intact. Main
    // thread only, like all of the renderer.
    static Renderer* s_firstQueued;
    // Whether s_firstQueued is set, for the thread that reads it: the Ref
    // hook runs wherever an object goes, loader threads too, and must not
    // read the list from there.
    static thread_local bool s_queuedHere;
    void noteQueued() {
        if (_hasQueued) return;
        _hasQueued = true;
        _nextQueued = s_firstQueued;
        s_firstQueued = this;
        s_queuedHere = true;
    }
    void forgetQueued();
    Renderer* _nextQueued = nullptr;
    bool _hasQueued = false;
    // One draw call of a flush.
    struct TriBatchToDraw {
        TrianglesCommand* cmd;
        GLsizei indicesToDraw;
        GLsizei offset;
        // Every vertex of the batch is opaque white.
        bool untinted;
    };

    void setupBuffer();
    void visitRenderQueue(int queueID);
    void processRenderCommand(RenderCommand* command);
    void queueTrianglesCommand(TrianglesCommand* cmd);
    struct QuadRun;
    void queueQuadRun(QuadRun* run);
    QuadRun* openQuadRun(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                         const BlendFunc& blendFunc);
    // The run a quad of this material and order joins, found in its queue
    // or opened, with room for the quad; null when the quad cannot be taken.
    QuadRun* findQuadRun(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                         const BlendFunc& blendFunc);
    // addQuad where the open run does not take the quad.
    bool addQuadToFoundRun(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                           const BlendFunc& blendFunc, const V3F_C4B_T2F_Quad& quad, const Mat4& transform);
    void appendQuad(QuadRun* run, const Texture2D* texture, const V3F_C4B_T2F_Quad& quad, const Mat4& transform);
    // Joins the batch list as a command of `indexCount` indices would.
    void addToBatches(TrianglesCommand* cmd, int indexCount, bool untinted);
    // Pending vertices that still sit in the runs' storage move to the
    // batch buffer, so more can be written after them.
    void settlePendingVertices();
    void drawBatchedTriangles();
    // A command larger than the batch buffers, drawn by itself; only its
    // first VBO_SIZE vertices are uploaded, as 16-bit indices reach no
    // further.
    void drawOversizedTriangles(TrianglesCommand* cmd);
    // Both answer whether every vertex copied is opaque white.
    bool fillVertices(const TrianglesCommand* cmd, int count);
    bool fillVerticesAndIndices(const TrianglesCommand* cmd);
    // Binds the batch's material and program; a batch of the sprite or the
    // plain text program whose vertices are all opaque white draws with
    // that program's untinted twin, which gives the same pixels for less
    // work a pixel.
    void useBatchMaterial(const TriBatchToDraw& batch);
    GLProgram* untintedProgram(int twin, const GLProgram* tinted);
    void uploadVertices(const V3F_C4B_T2F* vertices, int count);
    // The pending indices into the index buffer (null: the quad pattern).
    void uploadIndices(const GLushort* indices, int count);
    // Writes `bytes` at the start of the bound buffer, first growing its
    // storage when it holds fewer.
    static void refillBuffer(GLenum target, GLsizeiptr& capacity, GLsizeiptr bytes, const void* data);
    void unbindBatchBuffers();
    void flush();
    void flush2D();
    void flush3D();
    void apply2DState();
    void apply3DState(bool opaque);
    bool useVAOAndMapBuffer() const;

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::deque<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;
    // The queues given a command since the last clean, each once: a queue
    // id is kept for its group's life, so most queues (one a layout of a
    // long list) stay empty in a frame, and a render sorts and empties only
    // these.
    std::vector<int> _filledQueues;
    std::vector<bool> _queueFilled;
    void noteQueueFilled(int queueID) {
        if (_queueFilled[static_cast<size_t>(queueID)]) return;
        _queueFilled[static_cast<size_t>(queueID)] = true;
        _filledQueues.push_back(queueID);
        noteQueued();
    }
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;

    V3F_C4B_T2F _verts[VBO_SIZE];
    GLushort _indices[INDEX_VBO_SIZE];
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};  // vertices, indices
    // The storage each batch buffer has, kept from flush to flush: a batch
    // is written over the last one instead of into a new allocation.
    GLsizeiptr _buffersBytes[2] = {0, 0};
    // How many indices of the quad pattern the index buffer holds from its
    // start; a batch of quads that needs no more uploads none.
    int _indexBufferPattern = 0;

    int _triBatchesToDrawCapacity = 500;
    TriBatchToDraw* _triBatchesToDraw = nullptr;
    // The batches of the queued triangles, built as each is queued: the
    // last entry, and what decides whether the next command joins it.
    int _batchesTotal = 0;
    uint32_t _previousMaterialID = 0;
    bool _previousBatchable = false;
    // Set when the batch list could not grow: the flush draws nothing.
    bool _batchesDropped = false;

    int _filledVertex = 0;
    int _filledIndex = 0;
    // Where the pending vertices are: the batch buffer, or (non-null) the
    // runs' storage, when they are one stretch of it and were not copied.
    const V3F_C4B_T2F* _pendingVertices = nullptr;
    // The pending indices are those of as many quads, each four vertices
    // after the last, and were never written to the batch buffer: the
    // upload reads them from a pattern made once.
    bool _indicesInPattern = false;

    // The quads of this frame's runs, world space, in the order they were
    // added; kept for the next frame. Each run is a stretch of it. Vertex i
    // is in chunk i / VBO_SIZE: a chunk holds what one batch buffer does,
    // so a frame of runs alone is drawn straight from the chunks, and
    // growing the storage never moves what is already in it. Every chunk
    // but the last is full size; the last is cut to what the frame needed
    // once a frame has grown it, as the vertices are dead by then.
    bool makeRunRoom();
    bool resizeLastRunChunk(int capacity, int keep);
    void trimRunStorage();
    std::vector<V3F_C4B_T2F*> _runChunks;
    int _runLastChunkCapacity = 0;
    int _runVertexCount = 0;
    // Where the next quad goes, and the vertices its chunk still holds.
    V3F_C4B_T2F* _runWrite = nullptr;
    int _runRoom = 0;
    bool _runStorageGrew = false;
    std::vector<Mat4> _runModelViews;
    // The runs of this frame come first; the rest wait for a later one.
    std::vector<std::unique_ptr<QuadRun>> _quadRuns;
    size_t _quadRunsUsed = 0;
    // The run the last quad joined, for as long as it is known to still end
    // its sub-queue of the queue on top of the group stack and the run
    // storage: a quad of its material and order then joins it without the
    // queue being read. Null from whatever could end that (a command
    // queued anywhere, a group pushed or popped, a render) until the next
    // quad finds its run.
    QuadRun* _openRun = nullptr;
    // Renders under way (a command's function may render again).
    int _renderDepth = 0;
    // The queues being drawn, outermost first; a handful deep.
    std::vector<int> _queuesDrawing;
    bool _reentryLogged = false;

    // Each untinted twin, the GL name of the program it was built beside (a
    // rebuilt program, in a new context, has it built again) and the
    // locations of the uniform it takes over from that program, if any.
    struct Untinted {
        GLProgram* program = nullptr;
        GLuint beside = 0;
        GLint from = -1;
        GLint to = -1;
    };
    Untinted _untinted[2];

    bool _glViewAssigned = false;
    size_t _drawnBatches = 0;
    std::function<void(RenderCommand*)> _commandObserver;
    size_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;

    GroupCommandManager* _groupCommandManager = nullptr;
};

}  // namespace cairn
