#pragma once
// A node that draws one textured image: a rectangle of a texture (usually a
// sprite frame of a sheet), possibly trimmed, stored rotated, mirrored,
// stretched to its content size, cut into nine slices around a centre
// rectangle, or drawn as a polygon mesh. A plain quad is handed to the
// Renderer's run of its material (Renderer::addQuad), anything else is drawn
// with one triangles command, so that neighbours of equal material batch;
// below a SpriteBatchNode it draws nothing itself and keeps its quad in the
// batch node's atlas.
#include <memory>
#include <string>

#include "base/Geometry.h"
#include "base/Types.h"
#include "base/WeakPtr.h"
#include "core/Protocols.h"
#include "renderer/TrianglesCommand.h"
#include "scene2d/Node.h"
#include "scene2d/PolygonInfo.h"

namespace cairn {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    Sprite();
    static constexpr int INDEX_NOT_INITIALIZED = -1;

    enum class RenderMode : uint8_t { QUAD = 0, POLYGON = 1, SLICE9 = 2, QUAD_BATCHNODE = 3 };

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* create(const PolygonInfo& info);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    std::string getDescription() const override;

    // ---- batch-node mode
    virtual SpriteBatchNode* getBatchNode() const { return batchNode(); }
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);

    // ---- texture
    virtual void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }

    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }

    // ---- nine-slice (normalised rectangles have their origin at the top left)
    // A sliced sprite draws 16 vertices and 54 indices: the borders keep
    // their size and the centre stretches.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    virtual void setCenterRect(const Rect& rect);
    virtual Rect getCenterRect() const;

    // ---- frames
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- the quad in its batch node's atlas
    V3F_C4B_T2F_Quad getQuad() const { return _quad; }
    ssize_t getAtlasIndex() const { return atlasIndex(); }
    void setAtlasIndex(ssize_t atlasIndex) {
        if (_batch || atlasIndex != INDEX_NOT_INITIALIZED) batchState().atlasIndex = atlasIndex;
    }
    TextureAtlas* getTextureAtlas() const { return textureAtlas(); }
    void setTextureAtlas(TextureAtlas* textureAtlas);

    bool isTextureRectRotated() const { return _rectRotated; }
    const Rect& getTextureRect() const { return _rect; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    bool isFlippedX() const { return _flippedX; }
    void setFlippedX(bool flippedX);
    bool isFlippedY() const { return _flippedY; }
    void setFlippedY(bool flippedY);

    void setStretchEnabled(bool enabled);
    bool isStretchEnabled() const { return _stretchEnabled; }

    // Copies the mesh; the sprite then draws it.
    void setPolygonInfo(const PolygonInfo& info);
    const PolygonInfo& getPolygonInfo() const;
    RenderMode getRenderMode() const { return _renderMode; }
    const Vec2& getStretchFactor() const;

    const std::string& getResourceName() const;
    int getResourceType() const { return _extras ? _extras->fileType : 0; }

    // ---- Node overrides (the transform setters mark the batch quad dirty)
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& pos) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float sx) override;
    void setSkewY(float sy) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool bVisible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setIgnoreAnchorPointForPosition(bool value) override;
    void ignoreAnchorPointForPosition(bool value) override { setIgnoreAnchorPointForPosition(value); }

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // One in a batch is drawn by the batch, from what its visit writes.
    bool visitChangesNothing() const override { return Node::visitChangesNothing() && !batchNode(); }
    void listVisitReads(std::vector<ReadSpan>* spans) const override;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    bool init() override;
    void updateColor() override;

    // ---- init forms
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    // The key of the shared 2 x 2 white texture that stands in for none.
    static const char* const WHITE_TEXTURE_KEY;

protected:
    ~Sprite() override;

    virtual void setTextureCoords(const Rect& rect);
    virtual void setTextureCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void updateBlendFunc();
    virtual void flipX();
    virtual void flipY();

    void computeStretchFactor();
    void rebuildGeometry();
    void rebuildSlice9();
    void storeCornerVertices(int quadIndex, const V3F_C4B_T2F_Quad& quad);
    void freeSlice9Mesh();
    // What the batch node needs after a transform change.
    void markDirtyForBatch();

    // What few sprites set, made on the first write: the file a sprite
    // was made from, the nine-slice state and the mesh as a value, what
    // draws anything but a plain quad, and the frame geometry that is not
    // the usual.
    struct SpriteExtras {
        std::string fileName;
        int fileType = 0;
        Rect centerRectNormalized{0, 0, 1, 1};
        V3F_C4B_T2F* trianglesVertex = nullptr;
        unsigned short* trianglesIndex = nullptr;
        // Made by a mesh given to the sprite or by the first request for
        // it; from then on kept showing what the sprite draws.
        std::unique_ptr<PolygonInfo> polygon;
        // The command a draw queues when the Renderer does not take the
        // quad itself (Renderer::addQuad), made on the first such draw.
        std::unique_ptr<TrianglesCommand> command;
        // Read only where _stretch says so.
        Vec2 stretchFactor{1, 1};
        Vec2 unflippedOffsetPositionFromCenter;
    };
    SpriteExtras& extras() const {
        if (!_extras) _extras = new SpriteExtras();
        return *_extras;
    }
    const Rect& centerRectNormalized() const;
    // What the sprite draws: its quad, its nine-slice mesh, or a mesh of
    // its own (copied into the mesh record).
    void showQuad();
    void showSlice9Mesh();
    // A view of the nine-slice mesh in the extras.
    TrianglesCommand::Triangles slice9Mesh() const;
    void takePolygon(const PolygonInfo& info);

    // What a sprite under a batch node (or one handed an atlas) keeps, made
    // on the first write: most sprites draw themselves.
    struct SpriteBatchState {
        // Retained.
        TextureAtlas* textureAtlas = nullptr;
        ssize_t atlasIndex = INDEX_NOT_INITIALIZED;
        // Not retained (the batch holds the sprite), null once the batch is gone.
        WeakPtr<SpriteBatchNode> batchNode;
        // Null stands for the identity.
        Mat4* transformToBatch = nullptr;
    };
    SpriteBatchState& batchState() {
        if (!_batch) _batch = new SpriteBatchState();
        return *_batch;
    }
    TextureAtlas* textureAtlas() const { return _batch ? _batch->textureAtlas : nullptr; }
    ssize_t atlasIndex() const { return _batch ? _batch->atlasIndex : INDEX_NOT_INITIALIZED; }
    SpriteBatchNode* batchNode() const { return _batch ? _batch->batchNode.get() : nullptr; }
    // The drawn triangles: a view of the quad, of the nine-slice mesh or of
    // the mesh record's arrays, made from _view.
    TrianglesCommand::Triangles triangles() const;
    // Made on the first draw that queues a command: most sprites never
    // need one.
    TrianglesCommand& trianglesCommand() {
        SpriteExtras& more = extras();
        if (!more.command) more.command.reset(new TrianglesCommand());
        return *more.command;
    }
    void setStretchFactor(const Vec2& factor);
    const Vec2& unflippedOffsetPositionFromCenter() const;
    void setUnflippedOffsetPositionFromCenter(const Vec2& offset);

    // The fields a frame touches come first, beside the end of the node's
    // own: the flags the draw reads, then what it hands to the Renderer
    // (the flag a transform setter reads is the node's _recursiveDirty).
    bool _dirty = false;
    bool _insideBounds = true;
    // What the drawn triangles are: none (a sprite never given geometry),
    // the quad with the indices the Renderer writes for one, the nine-slice
    // mesh, or the mesh record's, which also stands for the quad or the
    // nine-slice mesh once the record exists.
    enum class View : uint8_t { NONE, QUAD, SLICE9, POLYGON };
    View _view = View::NONE;
    // The stretch factor: (1, 1), (0, 0) (a sprite of no size), or the
    // extras' value.
    enum class Stretch : uint8_t { ONE, ZERO, EXTRAS };
    Stretch _stretch = Stretch::ONE;
    RenderMode _renderMode = RenderMode::QUAD;
    // The flags set with the frame or the look share a byte, set in the
    // constructor: with them, a sprite fills a whole number of heap blocks.
    bool _flippedX : 1;
    bool _flippedY : 1;
    bool _opacityModifyRGB : 1;
    bool _shouldBeHidden : 1;
    bool _rectRotated : 1;
    bool _stretchEnabled : 1;
    Texture2D* _texture = nullptr;
    // Null until a rarely used field is written.
    mutable SpriteExtras* _extras = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad _quad{};
    // Null until the sprite joins a batch node or is given an atlas.
    SpriteBatchState* _batch = nullptr;
    SpriteFrame* _spriteFrame = nullptr;
    Rect _rect;
    Size _originalContentSize;
    Vec2 _offsetPosition;
};

}  // namespace cairn
