#pragma once
// One texture and a growable array of quads that all use it, with their
// index pattern and GL copies of both. The CPU-side quads are the truth;
// the GL vertex buffer is refreshed from them only when marked dirty.
#include <cstdint>
#include <string>

#include "base/ReadLate.h"
#include "base/Types.h"
#include "platform/GL.h"

namespace cairn {

class Texture2D;

class TextureAtlas : public ReadLateRef {
public:
    // The quads one 16-bit index range reaches; larger atlases draw in
    // chunks of this many.
    static constexpr int64_t kQuadsPerChunk = 16384;

    // Autoreleased; null when the arrays cannot be allocated.
    static TextureAtlas* createWithTexture(Texture2D* texture, int64_t capacity);

    TextureAtlas();
    ~TextureAtlas() override;
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    virtual std::string getDescription() const;

    bool initWithTexture(Texture2D* texture, int64_t capacity);

    int64_t getTotalQuads() const { return _totalQuads; }
    int64_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);

    // For writing: marks the atlas dirty. A command may point into the
    // array: the one a resize replaces lives until the render that reads it.
    V3F_C4B_T2F_Quad* getQuads();
    const unsigned short* getIndices() const { return _indices; }
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

    void updateQuad(const V3F_C4B_T2F_Quad* quad, int64_t index);
    void insertQuad(const V3F_C4B_T2F_Quad* quad, int64_t index);
    void removeQuadAtIndex(int64_t index);
    void removeQuadsAtIndex(int64_t index, int64_t amount);
    void removeAllQuads();
    // On failure the atlas keeps its previous arrays, capacity and quads.
    bool resizeCapacity(int64_t newCapacity);
    void increaseTotalQuadsWith(int64_t amount);
    void moveQuadsFromIndex(int64_t oldIndex, int64_t amount, int64_t newIndex);
    void moveQuadsFromIndex(int64_t index, int64_t newIndex);
    void fillWithEmptyQuadsFromIndex(int64_t index, int64_t amount);

    void drawQuads();
    void drawNumberOfQuads(int64_t numberOfQuads, int64_t start = 0);

    // Whether this atlas draws through a vertex-array object.
    bool usesVAO() const { return _useVAO; }

private:
    void setupIndices();
    void setupVBOandVAO();
    void setupVBO();
    void mapBuffers();

    ReadLateArray<unsigned short> _indices;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    int64_t _totalQuads = 0;
    int64_t _capacity = 0;
    Texture2D* _texture = nullptr;
    ReadLateArray<V3F_C4B_T2F_Quad> _quads;
    bool _useVAO = false;
};

}  // namespace cairn
