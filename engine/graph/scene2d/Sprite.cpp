/*
 * Draws a rectangle of a texture as a plain quad, a nine-slice mesh, a polygon or a slot in a
 * batch node's atlas. _renderMode decides how the setters respond, while _view picks the vertex
 * storage that triangles() exposes; a quad sprite may therefore still be viewed through its
 * polygon record. Size and rect changes store their values, then run computeStretchFactor and
 * rebuildGeometry, in that order. Outside a batch, draw hands the geometry to the Renderer. Inside
 * one, most changes mark the sprite dirty, and updateTransform later writes the transformed quad
 * to the shared atlas.
 */
#include "scene2d/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/ReadLate.h"
#include "base/StringUtils.h"
#include "image/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene2d/Animation.h"
#include "scene2d/AnimationCache.h"
#include "scene2d/Camera.h"
#include "scene2d/SceneHost.h"
#include "scene2d/SpriteBatchNode.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {

// Cache key of the generated white texture: setTexture looks here first when it is given null, so
// the 2 x 2 image is built only when the cache has no entry for it.
const char* const Sprite::WHITE_TEXTURE_KEY = "/cc_2x2_white_image";

namespace sprite_cpp {
// The two triangles of a quad's bl, br, tl, tr.
unsigned short quadIndices[] = {0, 1, 2, 3, 2, 1};
// Pixels per point. Rects and sizes are kept in points; setTextureCoords and getSpriteFrame
// multiply by this to reach pixels, and initWithPolygon divides by it.
float scale() { return SceneHost::get()->getContentScaleFactor(); }
// max(v, 0) where a NaN loses to the number.
float clampFactor(float v) { return std::fmax(v, 0.0f); }
// The triangles are the quad itself, with the indices the Renderer writes
// for a quad of its own.
bool isPlainQuad(const TrianglesCommand::Triangles& t, const V3F_C4B_T2F_Quad* quad) {
    // The first test compares addresses, not values: the mesh has to live in the sprite's own
    // _quad, because draw passes _quad itself to the Renderer once this returns true.
    return t.verts == reinterpret_cast<const V3F_C4B_T2F*>(quad) && t.vertCount == 4 && t.indexCount == 6 &&
           t.indices && t.indices[0] == 0 && t.indices[1] == 1 && t.indices[2] == 2 && t.indices[3] == 3 &&
           t.indices[4] == 2 && t.indices[5] == 1;
}
// Exact comparison without tolerance, so rects that differ by a rounding error count as different,
// and a rect holding a NaN is unequal even to itself.
bool sameRect(const Rect& a, const Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}
// Shared tail of the factories. A successful sprite comes back autoreleased, so a caller that
// wants to keep it must retain it or add it to a parent; a failed init gives null.
template <typename T>
T* finish(T* sprite, bool ok) {
    if (!ok) {
        // The count is still the one from construction: this deletes it.
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace sprite_cpp

// ------------------------------------------------------------ creation

Sprite* Sprite::create() {
    auto* s = new (std::nothrow) Sprite();
    return s ? sprite_cpp::finish(s, s->init()) : nullptr;
}

Sprite* Sprite::create(const std::string& filename) {
    auto* s = new (std::nothrow) Sprite();
    return s ? sprite_cpp::finish(s, s->initWithFile(filename)) : nullptr;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* s = new (std::nothrow) Sprite();
    return s ? sprite_cpp::finish(s, s->initWithFile(filename, rect)) : nullptr;
}

Sprite* Sprite::create(const PolygonInfo& info) {
    auto* s = new (std::nothrow) Sprite();
    return s ? sprite_cpp::finish(s, s->initWithPolygon(info)) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new (std::nothrow) Sprite();
    return s ? sprite_cpp::finish(s, s->initWithTexture(texture)) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new (std::nothrow) Sprite();
    return s ? sprite_cpp::finish(s, s->initWithTexture(texture, rect, rotated)) : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    // Checked before the allocation, so a null frame costs nothing; createWithSpriteFrameName
    // relies on it for a name whose lookup yields null.
    if (!spriteFrame) return nullptr;
    auto* s = new (std::nothrow) Sprite();
    return s ? sprite_cpp::finish(s, s->initWithSpriteFrame(spriteFrame)) : nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

Sprite::Sprite()
    : _flippedX(false),
      _flippedY(false),
      _opacityModifyRGB(false),
      _shouldBeHidden(false),
      _rectRotated(false),
      _stretchEnabled(true) {
    declareDrawnRect<Sprite>(DrawnRect::CONTENT);
}

Sprite::~Sprite() {
    // A batch lists the sprites it draws without owning them all (a script
    // can append a sprite that is not its child): it must not keep this one.
    if (SpriteBatchNode* batch = batchNode()) batch->removeSpriteFromAtlas(this);
    // The mesh arrays come from calloc and malloc, so they go back through free while the record
    // that holds their pointers still exists.
    freeSlice9Mesh();
    CC_SAFE_RELEASE(_spriteFrame);
    CC_SAFE_RELEASE(_texture);
    // The record owns its transform and one reference to the atlas. The batch node in it is a
    // plain pointer that setBatchNode stored without retaining, so it is not released here.
    if (_batch) {
        CC_SAFE_RELEASE(_batch->textureAtlas);
        delete _batch->transformToBatch;
        delete _batch;
    }
    delete _extras;
}

const std::string& Sprite::getResourceName() const {
    static const std::string sprite_cpp_noFile;
    return _extras ? _extras->fileName : sprite_cpp_noFile;
}

// Made on the first request, even for a const sprite. From then on showQuad and showSlice9Mesh
// repoint this record as well, so it follows later changes of geometry. takePolygon replaces the
// whole object, so the returned reference should not be held across that call.
const PolygonInfo& Sprite::getPolygonInfo() const {
    SpriteExtras& more = extras();
    if (!more.polygon) {
        more.polygon.reset(new PolygonInfo());
        // A sprite that never drew anything keeps the empty mesh of its own.
        if (triangles().verts || triangles().indices) more.polygon->setTriangles(triangles());
    }
    return *more.polygon;
}

// Returns pointers into the live storage, not a copy: updateColor, flipX and flipY write through
// them to change what is drawn. The const_cast exists for those writers.
TrianglesCommand::Triangles Sprite::triangles() const {
    TrianglesCommand::Triangles view;
    switch (_view) {
        case View::NONE:
            break;
        case View::QUAD:
            view.verts = reinterpret_cast<V3F_C4B_T2F*>(const_cast<V3F_C4B_T2F_Quad*>(&_quad));
            view.indices = sprite_cpp::quadIndices;
            view.vertCount = 4;
            view.indexCount = 6;
            break;
        case View::SLICE9:
            view = slice9Mesh();
            break;
        case View::POLYGON:
            view = _extras->polygon->triangles;
            break;
    }
    return view;
}

// An existing polygon record is pointed back at _quad and stays the view; otherwise it would go on
// describing the mesh shown before. Only a sprite without such a record uses the direct QUAD view.
void Sprite::showQuad() {
    if (_extras && _extras->polygon) {
        _extras->polygon->setQuad(&_quad);
        _view = View::POLYGON;
        return;
    }
    _view = View::QUAD;
}

// The mesh is a grid of 4 x 4 = 16 vertices whose 9 cells take 6 indices each, 54 in all. Needs
// _extras to exist; the arrays in it are allocated by setCenterRectNormalized.
TrianglesCommand::Triangles Sprite::slice9Mesh() const {
    TrianglesCommand::Triangles mesh;
    mesh.verts = _extras->trianglesVertex;
    mesh.indices = _extras->trianglesIndex;
    mesh.vertCount = 16;
    mesh.indexCount = 54;
    return mesh;
}

void Sprite::showSlice9Mesh() {
    if (_extras->polygon) {
        _extras->polygon->setTriangles(slice9Mesh());
        _view = View::POLYGON;
        return;
    }
    _view = View::SLICE9;
}

// Changes the view but not _renderMode, which the callers set to POLYGON themselves. The sprite
// draws from its own copy, so `info` may go away afterwards.
void Sprite::takePolygon(const PolygonInfo& info) {
    SpriteExtras& more = extras();
    // A command this sprite queued this frame may still point into the old
    // polygon's arrays (`info` may be that polygon: it is copied first).
    std::unique_ptr<PolygonInfo> polygon(new PolygonInfo(info));
    // After the swap the local pointer holds the previous polygon, or null the first time; the
    // previous one is handed on for late release instead of being deleted here.
    polygon.swap(more.polygon);
    if (polygon) releaseReadLate(std::move(polygon));
    _view = View::POLYGON;
}

// The common factors (1, 1) and (0, 0) are encoded in _stretch alone and answered from statics, so
// _extras is read only in the EXTRAS case, which setStretchFactor enters after making the record.
const Vec2& Sprite::getStretchFactor() const {
    static const Vec2 sprite_cpp_one(1, 1);
    static const Vec2 sprite_cpp_zero(0, 0);
    switch (_stretch) {
        case Stretch::ONE:
            return sprite_cpp_one;
        case Stretch::ZERO:
            return sprite_cpp_zero;
        case Stretch::EXTRAS:
            break;
    }
    return _extras->stretchFactor;
}

void Sprite::setStretchFactor(const Vec2& factor) {
    // Compared bit for bit: a -0 factor is kept as given.
    const auto is = [&factor](float v) {
        return !std::signbit(factor.x) && !std::signbit(factor.y) && factor.x == v && factor.y == v;
    };
    // Both components must match to use the short form: (1, 1) becomes ONE, while (1, 0.5) goes to
    // the record.
    if (is(1.0f)) {
        _stretch = Stretch::ONE;
    } else if (is(0.0f)) {
        _stretch = Stretch::ZERO;
    } else {
        extras().stretchFactor = factor;
        _stretch = Stretch::EXTRAS;
    }
}

const Vec2& Sprite::unflippedOffsetPositionFromCenter() const {
    return _extras ? _extras->unflippedOffsetPositionFromCenter : Vec2::ZERO;
}

void Sprite::setUnflippedOffsetPositionFromCenter(const Vec2& offset) {
    // A frame of an untrimmed image has none: most sprites never make the
    // record for it.
    if (!_extras && offset.x == 0 && offset.y == 0 && !std::signbit(offset.x) && !std::signbit(offset.y)) return;
    // An existing record is written even with zero, which clears the offset of an earlier frame.
    extras().unflippedOffsetPositionFromCenter = offset;
}

// Without a record the centre is the whole rect, which stands for no slicing at all. This form
// counts y from the bottom; the public getter converts it.
const Rect& Sprite::centerRectNormalized() const {
    static const Rect sprite_cpp_wholeRect(0, 0, 1, 1);
    return _extras ? _extras->centerRectNormalized : sprite_cpp_wholeRect;
}

// The atlas is kept alive while the sprite names it: a batch node can drop
// or replace its atlas (or die) while the sprite still writes its quad.
void Sprite::setTextureAtlas(TextureAtlas* textureAtlas) {
    // Leaving here when nothing changes also keeps a null atlas from creating a batch record for a
    // sprite that names none.
    if (textureAtlas == this->textureAtlas()) return;
    SpriteBatchState& batch = batchState();
    CC_SAFE_RETAIN(textureAtlas);
    CC_SAFE_RELEASE(batch.textureAtlas);
    batch.textureAtlas = textureAtlas;
}

// ----------------------------------------------------------- init forms

bool Sprite::init() {
    initWithTexture(nullptr, Rect::ZERO);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        // Drops the pointer before the setters below run; setBatchNode(nullptr) further down does
        // the full return to unbatched state.
        if (_batch) _batch->batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _flippedX = false;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        _quad = V3F_C4B_T2F_Quad{};
        // setTexture recolours the quad only when the texture changes the premultiplied setting,
        // which was just set to true. For a premultiplied texture it does not, so this white is
        // what stays.
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        // Returns a sprite that was batched or showed a polygon to quad mode, whatever it was
        // before; nine-slice mode is kept.
        setBatchNode(nullptr);
        result = true;
    }
    // With this flag set, markDirtyForBatch returns at once, so the transform setters of an
    // unbatched sprite never walk its children. For a sprite that joins a batch, the dirty state
    // makes its next updateTransform write the quad.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) return false;
    // Recorded before the load, so getResourceName names the file even if the load then fails.
    // fileType 0 marks an image file, 1 a sprite frame name.
    extras().fileName = filename;
    extras().fileType = 0;
    Texture2D* texture = SceneHost::get()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    Rect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) return false;
    extras().fileName = filename;
    extras().fileType = 0;
    Texture2D* texture = SceneHost::get()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    if (spriteFrameName.empty()) return false;
    extras().fileName = spriteFrameName;
    extras().fileType = 1;
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return false;
    const bool ok = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    // Has to follow initWithTexture, which resets the anchor and takes the trimmed rect as the
    // whole size. This call then applies the frame's offset, its original size and, where it has
    // them, its polygon, anchor and centre rect.
    setSpriteFrame(spriteFrame);
    return ok;
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
    Texture2D* texture = SceneHost::get()->getTextureCache()->addImage(info.getFilename());
    if (!texture || !initWithTexture(texture)) return false;
    // Comes after initWithTexture because that call ends by showing the plain quad, which would
    // replace the polygon as the geometry on view.
    takePolygon(info);
    _renderMode = RenderMode::POLYGON;
    const float f = sprite_cpp::scale();
    // The polygon's rect is in pixels: 200 pixels at a scale of 2 give a width of 100 points. The
    // Node setter is called directly, so no stretch factor is computed from the new size.
    Node::setContentSize(Size(info.getRect().size.width / f, info.getRect().size.height / f));
    return true;
}

std::string Sprite::getDescription() const {
    // A batch made without init has no atlas, and so no texture to name.
    const TextureAtlas* atlas = batchNode() ? batchNode()->getTextureAtlas() : nullptr;
    const Texture2D* texture =
        _renderMode == RenderMode::QUAD_BATCHNODE && batchNode() ? (atlas ? atlas->getTexture() : nullptr) : _texture;
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", _tag,
                               texture ? static_cast<int>(texture->getName()) : 0);
}

// ---------------------------------------------------- texture and rects

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = SceneHost::get()->getTextureCache()->addImage(filename);
    setTexture(texture);
    // The offset goes first because setTextureRect reads it when it places the vertices; the trim
    // offset of an earlier frame would otherwise shift the new image.
    setUnflippedOffsetPositionFromCenter(Vec2::ZERO);
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture) {
    // A program state set earlier, such as a custom shader, survives a change of texture; the
    // default is filled in only when there is none.
    if (!getGLProgramState())
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    if (!texture) {
        TextureCache* cache = SceneHost::get()->getTextureCache();
        texture = cache->getTextureForKey(WHITE_TEXTURE_KEY);
        if (!texture) {
            // 2 x 2 pixels of 4 bytes each make the 16 bytes; 0xFF in all of them gives opaque
            // white.
            unsigned char white[16];
            std::memset(white, 0xFF, sizeof(white));
            auto* image = new (std::nothrow) Image();
            if (image && image->initWithRawData(white, sizeof(white), 2, 2, 8))
                texture = cache->addImage(image, WHITE_TEXTURE_KEY);
            CC_SAFE_RELEASE(image);
        }
    }
    // A batched sprite draws from its atlas's texture, so _texture and the blend function stay
    // untouched here.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) return;
    if (_texture == texture) return;
    // Retained before the old one is released, so the new texture cannot die in between if the old
    // one held its last reference.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    updateBlendFunc();
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    // The Node setter avoids this class's setContentSize, which would rebuild from the old _rect.
    // Content size and original size end up equal here, so a quad with a non-zero size gets a
    // stretch of exactly 1.
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    computeStretchFactor();
    rebuildGeometry();
}

// _originalContentSize is left alone, and the gap between it and the new size is what stretches
// the image. A polygon sprite changes its content size only, since neither of the two calls below
// acts in that mode.
void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    computeStretchFactor();
    rebuildGeometry();
}

void Sprite::computeStretchFactor() {
    const Size size = getContentSize();
    Vec2 factor = getStretchFactor();
    if (_renderMode == RenderMode::QUAD) {
        // Example: an original width of 100 and a new width of 150 give 1.5. An empty sprite gives
        // 0 / 0, a NaN, which the clamp at the end turns into 0.
        factor = Vec2(size.width / _originalContentSize.width, size.height / _originalContentSize.height);
    } else if (_renderMode == RenderMode::SLICE9) {
        const Rect& c = centerRectNormalized();
        const float rw = _rect.size.width, rh = _rect.size.height;
        const float x1 = rw * c.origin.x, x2 = rw * c.size.width, x3 = rw * (1 - c.origin.x - c.size.width);
        const float y1 = rh * c.origin.y, y2 = rh * c.size.height, y3 = rh * (1 - c.origin.y - c.size.height);
        // Takes the trimmed border off the target size: with an original width of 40, a rect of 30
        // and a size of 100, 90 is left for the slices.
        const float adjustedWidth = size.width - (_originalContentSize.width - rw);
        const float adjustedHeight = size.height - (_originalContentSize.height - rh);
        // Corners keep their size and the middle takes the rest. An untrimmed 30 wide rect with
        // its centre in the middle third has x1 = x2 = x3 = 10; at a width of 100 the factor is
        // (100 - 20) / 10 = 8. At a width of 15 it is -0.5, which is clamped to 0.
        factor = Vec2((adjustedWidth - x1 - x3) / x2, (adjustedHeight - y1 - y3) / y2);
    } else {
        return;
    }
    setStretchFactor(Vec2(sprite_cpp::clampFactor(factor.x), sprite_cpp::clampFactor(factor.y)));
}

// Uses the stretch factor as it stands, so computeStretchFactor has to run first after a change of
// size or rect. In POLYGON mode it does nothing and the mesh keeps its vertices.
void Sprite::rebuildGeometry() {
    if (_renderMode == RenderMode::QUAD || _renderMode == RenderMode::QUAD_BATCHNODE) {
        Rect vertexRect;
        if (_stretchEnabled) {
            const Vec2& stretch = getStretchFactor();
            vertexRect = Rect(0, 0, _rect.size.width * stretch.x, _rect.size.height * stretch.y);
        } else {
            // With stretching off the image keeps its own size and is centred in the content: an
            // original width of 60 in a content width of 100 moves it by 20.
            vertexRect =
                Rect((_contentSize.width - _originalContentSize.width) * 0.5f,
                     (_contentSize.height - _originalContentSize.height) * 0.5f, _rect.size.width, _rect.size.height);
        }
        setTextureCoords(_rect, &_quad);
        setVertexCoords(vertexRect, &_quad);
        showQuad();
    } else if (_renderMode == RenderMode::SLICE9) {
        rebuildSlice9();
    }
}

void Sprite::setTextureCoords(const Rect& rect) { setTextureCoords(rect, &_quad); }

void Sprite::setTextureCoords(const Rect& rectInPoints, V3F_C4B_T2F_Quad* outQuad) {
    Texture2D* tex = _renderMode == RenderMode::QUAD_BATCHNODE
                         ? (textureAtlas() ? textureAtlas()->getTexture() : nullptr)
                         : _texture;
    // Without a texture there is no size to divide by, so the quad keeps the coordinates it had.
    if (!tex) return;
    const float f = sprite_cpp::scale();
    const Rect r(rectInPoints.origin.x * f, rectInPoints.origin.y * f, rectInPoints.size.width * f,
                 rectInPoints.size.height * f);
    const float atlasWidth = static_cast<float>(tex->getPixelsWide());
    const float atlasHeight = static_cast<float>(tex->getPixelsHigh());
    float left = r.origin.x / atlasWidth, top = r.origin.y / atlasHeight;
    float right, bottom;
    // The image lies turned a quarter in the atlas, so its width runs down the atlas and its
    // height runs across. Example at scale 1 in a 100 x 100 texture: a rect at (10, 20) of size 30
    // x 40 covers x 0.1 to 0.5 and y 0.2 to 0.5. A flip in the sprite's x therefore swaps top and
    // bottom, not left and right.
    if (_rectRotated) {
        right = (r.origin.x + r.size.height) / atlasWidth;
        bottom = (r.origin.y + r.size.width) / atlasHeight;
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        outQuad->bl.texCoords = Tex2F(left, top);
        outQuad->br.texCoords = Tex2F(left, bottom);
        outQuad->tl.texCoords = Tex2F(right, top);
        outQuad->tr.texCoords = Tex2F(right, bottom);
    } else {
        right = (r.origin.x + r.size.width) / atlasWidth;
        bottom = (r.origin.y + r.size.height) / atlasHeight;
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        // Texture y grows downwards while the sprite's y grows upwards, so the lower corners take
        // `bottom`.
        outQuad->bl.texCoords = Tex2F(left, bottom);
        outQuad->br.texCoords = Tex2F(right, bottom);
        outQuad->tl.texCoords = Tex2F(left, top);
        outQuad->tr.texCoords = Tex2F(right, top);
    }
}

void Sprite::setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad) {
    Vec2 rel = unflippedOffsetPositionFromCenter();
    // A mirrored image has its trimmed margins on the other side. With an original width of 100, a
    // rect of 80 and an offset of 5, the left margin is 5 + 10 = 15; flipped it is -5 + 10 = 5,
    // which was the right margin before.
    if (_flippedX) rel.x = -rel.x;
    if (_flippedY) rel.y = -rel.y;
    _offsetPosition = Vec2(rel.x + (_originalContentSize.width - _rect.size.width) * 0.5f,
                           rel.y + (_originalContentSize.height - _rect.size.height) * 0.5f);
    // In a batch only _offsetPosition is refreshed here. The corners need the transform to the
    // batch, so updateTransform works them out, and `outQuad` keeps its old ones.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        setDirty(true);
        return;
    }
    // The trimmed margin of a quad grows with the image; a nine-slice sprite keeps the margin
    // unscaled.
    if (_renderMode == RenderMode::QUAD) {
        const Vec2& stretch = getStretchFactor();
        _offsetPosition = Vec2(_offsetPosition.x * stretch.x, _offsetPosition.y * stretch.y);
    }
    const float x1 = _offsetPosition.x + rect.origin.x;
    const float y1 = _offsetPosition.y + rect.origin.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    outQuad->bl.vertices = Vec3(x1, y1, 0);
    outQuad->br.vertices = Vec3(x2, y1, 0);
    outQuad->tl.vertices = Vec3(x1, y2, 0);
    outQuad->tr.vertices = Vec3(x2, y2, 0);
}

// ----------------------------------------------------------- nine-slice

void Sprite::freeSlice9Mesh() {
    // Pointers are nulled, so a second call does no harm, but _view is not changed: a sprite that
    // stays alive has to stop showing the mesh before this runs.
    if (!_extras) return;
    std::free(_extras->trianglesVertex);
    std::free(_extras->trianglesIndex);
    _extras->trianglesVertex = nullptr;
    _extras->trianglesIndex = nullptr;
}

// Takes y from the top and stores it from the bottom: y = 0.2 with a height of 0.5 is stored as 1
// - 0.2 - 0.5 = 0.3. Polygon and batched sprites ignore the call.
void Sprite::setCenterRectNormalized(const Rect& rectTopLeft) {
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9) return;
    const Rect c(rectTopLeft.origin.x, 1 - rectTopLeft.origin.y - rectTopLeft.size.height, rectTopLeft.size.width,
                 rectTopLeft.size.height);
    if (sprite_cpp::sameRect(c, centerRectNormalized())) return;
    SpriteExtras& more = extras();
    more.centerRectNormalized = c;
    // A centre that covers everything leaves no borders, so the sprite goes back to the cheaper
    // single quad and gives up the mesh.
    if (sprite_cpp::sameRect(c, Rect(0, 0, 1, 1))) {
        _renderMode = RenderMode::QUAD;
        // The polygon info still points into the mesh; it is pointed back at
        // the quad by the rebuild below.
        showQuad();
        freeSlice9Mesh();
    } else if (_renderMode != RenderMode::SLICE9) {
        _renderMode = RenderMode::SLICE9;
        more.trianglesVertex = static_cast<V3F_C4B_T2F*>(std::calloc(16, sizeof(V3F_C4B_T2F)));
        more.trianglesIndex = static_cast<unsigned short*>(std::malloc(54 * sizeof(unsigned short)));
        // free accepts null, so one clean-up serves whichever array is missing. The sprite goes on
        // as a quad with the whole rect as its centre, keeping mode and centre in agreement.
        if (!more.trianglesVertex || !more.trianglesIndex) {
            log("Sprite: no memory for the nine-slice mesh");
            freeSlice9Mesh();
            _renderMode = RenderMode::QUAD;
            more.centerRectNormalized = Rect(0, 0, 1, 1);
        } else {
            for (int i = 0; i < 9; ++i) {
                // First vertex of cell i, its lower left, in rows of four. Integer division skips
                // the last column: cells 0, 1, 2 give 0, 1, 2, cells 3, 4, 5 give 4, 5, 6 and
                // cells 6, 7, 8 give 8, 9, 10. Cell 4 gets the indices 9, 5, 10, 6, 10, 5.
                const unsigned short b = static_cast<unsigned short>((4 * i) / 3);
                const unsigned short six[6] = {static_cast<unsigned short>(b + 4), b,
                                               static_cast<unsigned short>(b + 5), static_cast<unsigned short>(b + 1),
                                               static_cast<unsigned short>(b + 5), b};
                std::memcpy(&more.trianglesIndex[i * 6], six, sizeof(six));
            }
        }
    }
    computeStretchFactor();
    rebuildGeometry();
    updateColor();
}

Rect Sprite::getCenterRectNormalized() const {
    const Rect& c = centerRectNormalized();
    return Rect(c.origin.x, 1 - c.origin.y - c.size.height, c.size.width, c.size.height);
}

void Sprite::setCenterRect(const Rect& r) {
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9) return;
    // A sprite with no size in either direction has nothing to take fractions of.
    if (_originalContentSize.width == 0 && _originalContentSize.height == 0) return;
    const float w = _rect.size.width, h = _rect.size.height;
    // Points become fractions of the texture rect: an x of 10 in a rect 40 wide is 0.25. The y
    // stays counted from the top, as setCenterRectNormalized expects.
    setCenterRectNormalized(Rect(r.origin.x / w, r.origin.y / h, r.size.width / w, r.size.height / h));
}

Rect Sprite::getCenterRect() const {
    Rect r = getCenterRectNormalized();
    r.origin.x *= _rect.size.width;
    r.size.width *= _rect.size.width;
    r.origin.y *= _rect.size.height;
    r.size.height *= _rect.size.height;
    return r;
}

void Sprite::setStretchEnabled(bool enabled) {
    if (_stretchEnabled == enabled) return;
    _stretchEnabled = enabled;
    // Turning stretching off also drops any slicing. That call returns early when the centre
    // already is the whole rect, so the factor and the geometry are still recomputed below.
    if (!enabled) setCenterRectNormalized(Rect(0, 0, 1, 1));
    computeStretchFactor();
    rebuildGeometry();
}

void Sprite::rebuildSlice9() {
    if (!_extras || !_extras->trianglesVertex || !_extras->trianglesIndex) return;
    const Rect& c = centerRectNormalized();
    const float ox = _rect.origin.x, oy = _rect.origin.y, sw = _rect.size.width, sh = _rect.size.height;

    // Texture rectangles, in points as setTextureCoords takes them.
    float a1 = c.origin.x, b1 = c.origin.y, a2 = c.origin.x + c.size.width, b2 = c.origin.y + c.size.height;
    float w = sw, h = sh;
    // In a turned region the atlas x axis runs up the sprite and the atlas y axis runs along its
    // width, so the centre's fractions trade axes. b1 and b2 count from the region's lower edge,
    // which is the sprite's right side, hence the complements.
    if (_rectRotated) {
        a1 = c.origin.y;
        a2 = c.origin.y + c.size.height;
        b1 = 1 - (c.origin.x + c.size.width);
        b2 = 1 - c.origin.x;
        w = sh;
        h = sw;
    }
    const float ws[3] = {w * a1, w * (a2 - a1), w * (1 - a2)};
    const float hs[3] = {h * b1, h * (b2 - b1), h * (1 - b2)};
    const float s[3] = {ox, ox + ws[0], ox + ws[0] + ws[1]};
    float t[3];
    // Row 0 is the bottom row but texture y grows downwards, so the rows are stacked from index 2.
    // Heights of 10, 20 and 5 from oy = 0 give t[2] = 0, t[1] = 5 and t[0] = 25.
    t[2] = oy;
    t[1] = t[2] + hs[2];
    t[0] = t[1] + hs[1];
    Rect texRects[9];
    for (int i = 0; i < 9; ++i) {
        if (!_rectRotated) {
            const int row = i / 3, col = i % 3;
            texRects[i] = Rect(s[col], t[row], ws[col], hs[row]);
        } else {
            const int a = i / 3, b = i % 3;
            // The size is given as the sprite sees it, width first, because setTextureCoords
            // exchanges the two again for a rotated rect.
            texRects[i] = Rect(s[a], t[2 - b], hs[2 - b], ws[a]);
        }
    }

    // Vertex rectangles in the sprite's space.
    const Size size = _contentSize;
    const Vec2& stretch = getStretchFactor();
    float x0 = sw * c.origin.x, x1 = sw * c.size.width * stretch.x, x2 = sw * (1 - c.origin.x - c.size.width);
    float y0 = sh * c.origin.y, y1 = sh * c.size.height * stretch.y, y2 = sh * (1 - c.origin.y - c.size.height);
    // Borders wider than the sprite each shrink to half of it. With untrimmed borders of 10 and 10
    // at a width of 15, both become 7.5, and the middle is already 0 because its stretch factor
    // was clamped.
    if (size.width < x0 + x2) x0 = x2 = size.width * 0.5f;
    if (size.height < y0 + y2) y0 = y2 = size.height * 0.5f;
    const float colWidth[3] = {x0, x1, x2};
    const float rowHeight[3] = {y0, y1, y2};
    float X[3], Y[3];
    // A flip reverses the order of the columns while each keeps its width. Widths of 10, 80 and 20
    // start at 0, 10 and 90; flipped, column 2 starts at 0, column 1 at 20 and column 0 at 100.
    // setTextureCoords mirrors the image inside each cell.
    if (!_flippedX) {
        X[0] = 0;
        X[1] = x0;
        X[2] = x0 + x1;
    } else {
        X[2] = 0;
        X[1] = x2;
        X[0] = x2 + x1;
    }
    if (!_flippedY) {
        Y[0] = 0;
        Y[1] = y0;
        Y[2] = y0 + y1;
    } else {
        Y[2] = 0;
        Y[1] = y2;
        Y[0] = y2 + y1;
    }

    // A copy, so that the vertices take over the colours of _quad while _quad itself keeps its
    // geometry.
    V3F_C4B_T2F_Quad working = _quad;
    for (int i = 0; i < 9; ++i) {
        const int row = i / 3, col = i % 3;
        setTextureCoords(texRects[i], &working);
        setVertexCoords(Rect(X[col], Y[row], colWidth[col], rowHeight[row]), &working);
        storeCornerVertices(i, working);
    }
    showSlice9Mesh();
}

// The four corner cells touch all 16 vertices of the grid between them; the other five cells only
// share those, so storing them would add nothing.
void Sprite::storeCornerVertices(int quadIndex, const V3F_C4B_T2F_Quad& quad) {
    if (quadIndex != 0 && quadIndex != 2 && quadIndex != 6 && quadIndex != 8) return;
    int j = quadIndex;
    // A flipped column has moved to the other side, so its cell goes to the opposite slot. Flipped
    // in x, cell 0 becomes 2 and fills vertices 2, 3, 6 and 7, which keeps the grid running left
    // to right as the indices expect.
    if (_flippedX) j = (j % 3 == 0) ? j + 2 : j - 2;
    if (_flippedY) j = (j <= 2) ? j + 6 : j - 6;
    const int b = (4 * j) / 3;
    V3F_C4B_T2F* mesh = _extras->trianglesVertex;
    mesh[b] = quad.bl;
    mesh[b + 1] = quad.br;
    mesh[b + 4] = quad.tl;
    mesh[b + 5] = quad.tr;
}

// --------------------------------------------------------------- frames

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    if (spriteFrameName.empty()) return;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame named %s", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The same frame is not retained twice, but everything below still runs, so setting it again
    // restores its rect and offset.
    if (frame != _spriteFrame) {
        frame->retain();
        CC_SAFE_RELEASE(_spriteFrame);
        _spriteFrame = frame;
    }
    // Stored before setTextureRect, which reads it through setVertexCoords to place the trimmed
    // image.
    setUnflippedOffsetPositionFromCenter(frame->getOffset());
    Texture2D* texture = frame->getTexture();
    if (texture != _texture) setTexture(texture);
    _rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    if (frame->hasPolygonInfo()) {
        takePolygon(frame->getPolygonInfo());
        _renderMode = RenderMode::POLYGON;
        // The copied polygon is unflipped, so the flips in force are applied to it anew, and it
        // then takes the sprite's displayed colour in place of its own.
        if (_flippedX) flipX();
        if (_flippedY) flipY();
        updateColor();
    }
    if (frame->hasAnchorPoint()) setAnchorPoint(frame->getAnchorPoint());
    // A frame that also has a polygon gets no slicing: setCenterRect ignores the call in POLYGON
    // mode.
    if (frame->hasCenterRect()) setCenterRect(frame->getCenterRect());
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (_spriteFrame) return _spriteFrame;
    const float f = sprite_cpp::scale();
    // Describes the current state in pixels, the unit used for the rect, the offset and the
    // original size alike. The result is not kept in _spriteFrame, so each call builds another.
    return SpriteFrame::createWithTexture(
        _texture, Rect(_rect.origin.x * f, _rect.origin.y * f, _rect.size.width * f, _rect.size.height * f),
        _rectRotated, unflippedOffsetPositionFromCenter() * f,
        Size(_originalContentSize.width * f, _originalContentSize.height * f));
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    Texture2D* texture = frame->getTexture();
    // Compares contents rather than pointers: a different frame object with the same rect, offset
    // and GL texture name counts as displayed.
    return sprite_cpp::sameRect(frame->getRect(), _rect) && texture && _texture &&
           texture->getName() == _texture->getName() && frame->getOffset() == unflippedOffsetPositionFromCenter();
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex) {
    if (animationName.empty()) return;
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation) {
        log("Sprite: no animation named %s", animationName.c_str());
        return;
    }
    const auto& frames = animation->getFrames();
    // The index comes from the caller, so it is checked here before at() sees it; a bad one leaves
    // the current frame in place.
    if (frameIndex < 0 || frameIndex >= frames.size()) {
        log("Sprite: animation %s has no frame %zd", animationName.c_str(), frameIndex);
        return;
    }
    setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

// ------------------------------------------------------------ mirroring

void Sprite::setFlippedX(bool flippedX) {
    // More than a shortcut: flipX mirrors a polygon in place, so running it without a real change
    // of the flag would turn the image back.
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    flipX();
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    flipY();
}

void Sprite::flipX() {
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        setDirty(true);
    } else if (_renderMode == RenderMode::POLYGON) {
        // Mirrors the positions in the live mesh: at a content width of 100, x = 30 moves to 70.
        // Texture coordinates stay with their vertices, which is what flips the picture.
        const TrianglesCommand::Triangles& drawn = triangles();
        for (int i = 0; i < drawn.vertCount; ++i)
            drawn.verts[i].vertices.x = _contentSize.width - drawn.verts[i].vertices.x;
    } else {
        rebuildGeometry();
    }
}

void Sprite::flipY() {
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        setDirty(true);
    } else if (_renderMode == RenderMode::POLYGON) {
        const TrianglesCommand::Triangles& drawn = triangles();
        for (int i = 0; i < drawn.vertCount; ++i)
            drawn.verts[i].vertices.y = _contentSize.height - drawn.verts[i].vertices.y;
    } else {
        rebuildGeometry();
    }
}

void Sprite::setPolygonInfo(const PolygonInfo& info) {
    takePolygon(info);
    _renderMode = RenderMode::POLYGON;
}

// ------------------------------------------------------ colour and blend

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor() {
    Color4B c(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        // Premultiplied textures need the colour scaled by the opacity too: a red of 200 at an
        // opacity of 128 becomes about 100.
        const float k = _displayedOpacity / 255.0f;
        c.r = saturatingCast<uint8_t>(c.r * k);
        c.g = saturatingCast<uint8_t>(c.g * k);
        c.b = saturatingCast<uint8_t>(c.b * k);
    }
    const TrianglesCommand::Triangles& drawn = triangles();
    for (int i = 0; i < drawn.vertCount; ++i) drawn.verts[i].colors = c;
    // _quad is coloured even when another mesh is on view, because rebuildSlice9 copies its
    // colours from here.
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = c;
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        // A sprite that already has a slot updates it at once, as colour does not depend on the
        // transform; without a slot or an atlas the write waits for updateTransform.
        if (atlasIndex() != INDEX_NOT_INITIALIZED && textureAtlas())
            textureAtlas()->updateQuad(&_quad, atlasIndex());
        else
            setDirty(true);
    }
}

void Sprite::updateBlendFunc() {
    // Without a texture the sprite counts as not premultiplied. setOpacityModifyRGB recolours the
    // vertices only if the setting really changes.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// --------------------------------------------------------------- drawing

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (!_texture) return;
    _insideBounds = !(flags & FLAGS_OUTSIDE_VIEW);
    // _insideBounds is stored before this exit, so it also tells of a frame in which the sprite
    // was culled.
    if (!_insideBounds) return;
    // A plain quad goes straight into the Renderer's run of its material;
    // a command set apart from batching keeps drawing as itself.
    if (_renderMode == RenderMode::QUAD &&
        (_view == View::QUAD ||
         (_view == View::POLYGON && sprite_cpp::isPlainQuad(_extras->polygon->triangles, &_quad))) &&
        (!_extras || !_extras->command || !_extras->command->isSkipBatching()) &&
        renderer->addQuad(_globalZOrder, _texture, getGLProgramState(), _blendFunc, _quad, transform, flags))
        return;
    TrianglesCommand& command = trianglesCommand();
    // Carries pointers to the live vertices instead of copies, which is why takePolygon must not
    // delete the old polygon straight away.
    command.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, triangles(), transform, flags);
    renderer->addCommand(&command);
}

void Sprite::listVisitReads(std::vector<ReadSpan>* spans) const {
    addReadSpan(spans, this, sizeof(*this));
    addReadSpan(spans, _texture, sizeof(Texture2D));
}

// ------------------------------------------------------ batch-node mode

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode) {
    // A sprite that never joined a batch does not get a record just to store null.
    if (_batch || spriteBatchNode) batchState().batchNode = spriteBatchNode;
    noteDrawnBoundsChange();
    if (!spriteBatchNode) {
        // A batched or polygon sprite becomes a plain quad; only nine-slice mode outlives this
        // call.
        if (_renderMode != RenderMode::SLICE9) _renderMode = RenderMode::QUAD;
        if (_batch) _batch->atlasIndex = INDEX_NOT_INITIALIZED;
        setTextureAtlas(nullptr);
        _recursiveDirty = false;
        setDirty(false);
        // updateTransform left corners in the batch's space in _quad; these put them back into the
        // sprite's own space, at the unstretched size of the rect.
        const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
        _quad.bl.vertices = Vec3(x1, y1, 0);
        _quad.br.vertices = Vec3(x2, y1, 0);
        _quad.tl.vertices = Vec3(x1, y2, 0);
        _quad.tr.vertices = Vec3(x2, y2, 0);
        if (_renderMode == RenderMode::QUAD) showQuad();
    } else {
        _renderMode = RenderMode::QUAD_BATCHNODE;
        // The transform of an earlier batch means nothing in the new one. The record is sure to
        // exist, since a non-null node made it on the first line.
        if (_batch->transformToBatch) *_batch->transformToBatch = Mat4::IDENTITY;
        setTextureAtlas(spriteBatchNode->getTextureAtlas());
        showQuad();
    }
}

void Sprite::markDirtyForBatch() {
    // A set flag means the sprites below were marked along with this one, so the walk is skipped
    // until updateTransform clears it.
    if (_recursiveDirty) return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty()) setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
}

void Sprite::setReorderChildDirtyRecursively() {
    // Stops at a sprite that is already marked, which also ends the climb early. Ancestors up to
    // the batch node are marked because sortAllChildren passes over a node without the flag.
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    Node* node = _parent;
    while (node && node != batchNode()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite) break;
        sprite->setReorderChildDirtyRecursively();
        node = node->getParent();
    }
}

// This setter and those down to setRotationSkewY let Node store the value first and then mark the
// sprite. The atlas holds corners in the batch's space, so moving a parent outdates the quads of
// the sprites below it as well.
void Sprite::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    markDirtyForBatch();
}
void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markDirtyForBatch();
}
void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markDirtyForBatch();
}
void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    markDirtyForBatch();
}
void Sprite::setPosition(const Vec2& pos) {
    Node::setPosition(pos);
    markDirtyForBatch();
}
// The script's hottest setter: the flag sits on the line the node's part
// writes, and once set (as it stays for a sprite of no batch node) no call
// is made to find that out.
void Sprite::setPosition(float x, float y) {
    const bool marked = _recursiveDirty;
    Node::setPosition(x, y);
    if (!marked) markDirtyForBatch();
}
void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    markDirtyForBatch();
}
void Sprite::setSkewX(float sx) {
    Node::setSkewX(sx);
    markDirtyForBatch();
}
void Sprite::setSkewY(float sy) {
    Node::setSkewY(sy);
    markDirtyForBatch();
}
void Sprite::setAnchorPoint(const Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    markDirtyForBatch();
}
// Visibility counts as a transform change: updateTransform hides a batched sprite by collapsing
// its quad, and its child sprites have to follow.
void Sprite::setVisible(bool bVisible) {
    Node::setVisible(bVisible);
    markDirtyForBatch();
}
void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    markDirtyForBatch();
}
void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    markDirtyForBatch();
}
void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    markDirtyForBatch();
}
void Sprite::setIgnoreAnchorPointForPosition(bool value) { Node::setIgnoreAnchorPointForPosition(value); }

void Sprite::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    // In a batch the child needs a place in the shared atlas, which only a sprite can take.
    if (_renderMode == RenderMode::QUAD_BATCHNODE && batchNode()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!sprite) {
            log("Sprite: only sprites can be added to a sprite in a batch node");
            return;
        }
        // Asked before the child is attached: a refusal leaves it without a parent instead of in
        // the tree with no slot.
        if (!batchNode()->appendChild(sprite)) return;
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, tag);
}

void Sprite::addChild(Node* child, int zOrder, const std::string& name) {
    if (!child) return;
    if (_renderMode == RenderMode::QUAD_BATCHNODE && batchNode()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!sprite) {
            log("Sprite: only sprites can be added to a sprite in a batch node");
            return;
        }
        if (!batchNode()->appendChild(sprite)) return;
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, name);
}

void Sprite::reorderChild(Node* child, int zOrder) {
    // One request is enough until the next sort, so a sprite already marked does not notify the
    // batch again.
    if (_renderMode == RenderMode::QUAD_BATCHNODE && batchNode() && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        batchNode()->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    // Leaves the atlas first, because Node::removeChild may drop the last reference to the child.
    if (_renderMode == RenderMode::QUAD_BATCHNODE && batchNode())
        if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode()->removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    // The atlas slots are given up while _children still lists the sprites; after the Node call
    // there would be nothing left to walk.
    if (_renderMode == RenderMode::QUAD_BATCHNODE && batchNode())
        for (Node* child : _children)
            if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode()->removeSpriteFromAtlas(sprite);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), Node::drawsBefore);
    // In a batch the whole subtree shares one drawing order, so the children are sorted too; each
    // returns at once if nothing below it is marked.
    if (_renderMode == RenderMode::QUAD_BATCHNODE)
        for (Node* child : _children) child->sortAllChildren();
    _reorderChildDirty = false;
}

// Only a dirty sprite is recomputed. The parent has to be up to date first, because its hidden
// flag and its transform to the batch are read here.
void Sprite::updateTransform() {
    if (isDirty()) {
        auto* parentSprite = dynamic_cast<Sprite*>(_parent);
        const bool parentIsBatch = !_parent || _parent == static_cast<Node*>(batchNode());
        if (!_visible || (!parentIsBatch && parentSprite && parentSprite->_shouldBeHidden)) {
            // All four corners at one point cover no area, so the sprite vanishes while keeping
            // its atlas slot. _shouldBeHidden passes this on to its child sprites.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0, 0, 0);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            const Mat4* parentToBatch =
                parentSprite && parentSprite->_batch ? parentSprite->_batch->transformToBatch : nullptr;
            // A direct child of the batch uses its own transform; a deeper one is multiplied by
            // its parent's stored transform, which already leads to the batch.
            const Mat4 toBatch = (parentIsBatch || !parentSprite || !parentToBatch)
                                     ? getNodeToParentTransform()
                                     : *parentToBatch * getNodeToParentTransform();
            SpriteBatchState& batch = batchState();
            if (batch.transformToBatch)
                *batch.transformToBatch = toBatch;
            else
                batch.transformToBatch = new Mat4(toBatch);
            // Column-major matrix: m[12] and m[13] hold the translation. With a pure translation
            // of (50, 20), the corner (10, 0) lands at (60, 20).
            const float* m = batch.transformToBatch->m;
            const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
            auto corner = [&](float x, float y) {
                return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], positionZ());
            };
            _quad.bl.vertices = corner(x1, y1);
            _quad.br.vertices = corner(x2, y1);
            _quad.tr.vertices = corner(x2, y2);
            _quad.tl.vertices = corner(x1, y2);
            // Needed on each refresh, since a flip in a batch only marks the sprite dirty and
            // leaves the texture coordinates to this call.
            setTextureCoords(_rect);
        }
        if (textureAtlas()) textureAtlas()->updateQuad(&_quad, atlasIndex());
        // Cleared after the write, so the next setter marks the sprite and its children again.
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

}  // namespace cairn
