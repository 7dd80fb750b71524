/*
 * Loads a Spine skeleton and turns its posed slots into triangles commands whenever the node is
 * drawn. A successful init ends in setUpFromData, which creates the skeleton and then has
 * initialize make the clipper, pick the shader program and size the scratch buffer. Drawing walks
 * the slots in draw order, writes world vertices into pools shared with other skeleton nodes,
 * clips and colours them, and queues commands in the plain or the two-colour batch; the node's
 * program state alone decides which. Debug drawing and the bounding box compute their vertices
 * afresh in _worldVertices, which must therefore fit the largest attachment.
 */
#include "editor-support/spine/SkeletonRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Log.h"
#include "base/MathBase.h"
#include "core/ScriptSupport.h"
#include "director/Director.h"
#include "editor-support/spine/SkeletonBatch.h"
#include "editor-support/spine/SkeletonTwoColorBatch.h"
#include "files/FileUtils.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/DrawNode.h"

namespace spine {

CAIRN_DRAWN_RECT_UNKNOWN(SkeletonRenderer, "draws its attachments where its skeleton's bones put them");

namespace skeleton_renderer {

// A premultiplied colour already carries its alpha, so its source factor is GL_ONE; multiplying by
// GL_SRC_ALPHA as well would darken it twice. Red 255 at alpha 0.2 adds 51 either way: stored as
// 51 and taken whole, or stored as 255 and scaled by 0.2. Multiply and screen use the same factors
// in both cases.
cairn::BlendFunc slotBlend(spBlendMode mode, bool premultiplied) {
    switch (mode) {
        case SP_BLEND_MODE_ADDITIVE:
            return {static_cast<GLenum>(premultiplied ? GL_ONE : GL_SRC_ALPHA), GL_ONE};
        case SP_BLEND_MODE_MULTIPLY:
            return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
        case SP_BLEND_MODE_SCREEN:
            return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
        default:
            return {static_cast<GLenum>(premultiplied ? GL_ONE : GL_SRC_ALPHA), GL_ONE_MINUS_SRC_ALPHA};
    }
}

// Tints above 1 can push a channel past 255, so it is clamped rather than left to wrap: 300 gives
// 255 and -4 gives 0.
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(cairn::saturatingCast<int>(v), 0, 255)); }

}  // namespace skeleton_renderer

SkeletonRenderer* SkeletonRenderer::create() {
    auto* node = new SkeletonRenderer();
    node->init();
    node->autorelease();
    return node;
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                   float scale) {
    auto* node = new SkeletonRenderer();
    if (!node->initWithJsonFile(skeletonDataFile, atlasFile, scale)) {
        // The node is not in the autorelease pool yet, so a failed load can delete it directly;
        // autorelease follows only on success.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonRenderer::SkeletonRenderer() = default;

// A constructor cannot report failure, so a failed load just leaves the node without a skeleton.
// Virtual calls made from here, such as initialize, also stop at this class and do not reach a
// derived override.
SkeletonRenderer::SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
    initWithJsonFile(skeletonDataFile, atlasFile, scale);
}

SkeletonRenderer::~SkeletonRenderer() {
    // The data is reached through _skeleton, so it has to go before the skeleton itself. Data
    // passed to initWithData without ownership stays with the caller.
    if (_ownsSkeletonData && _skeleton) spSkeletonData_dispose(_skeleton->data);
    spSkeleton_dispose(_skeleton);
    spAtlas_dispose(_atlas);
    spAttachmentLoader_dispose(_attachmentLoader);
    spSkeletonClipping_dispose(_clipper);
    // Only a path given through setPngFilePath makes the node drop a texture from the cache. The
    // Director or its cache may already be gone when the engine shuts down, hence the checks.
    if (!_pngFilePath.empty())
        if (auto* director = cairn::Director::getInstance())
            if (auto* cache = director->getTextureCache())
                cache->removeTextureForKey(cairn::FileUtils::getInstance()->fullPathForFilename(_pngFilePath));
}

// Runs after the skeleton exists, since sizing the scratch buffer reads its skins. It also puts
// the plain program back, so a two-colour tint has to be switched on after loading.
void SkeletonRenderer::initialize() {
    // Disposing the old clipper first lets initialize run again without leaking it.
    spSkeletonClipping_dispose(_clipper);
    _clipper = spSkeletonClipping_create();
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setOpacityModifyRGB(true);
    setGLProgramState(cairn::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    sizeWorldVertices();
}

void SkeletonRenderer::sizeWorldVertices() {
    // Eight floats hold the x and y of a region's four corners, the least the buffer must offer
    // even when no skin has a larger attachment.
    size_t most = 8;
    if (_skeleton)
        for (const spSkin* skin : _skeleton->data->skins)
            for (const auto& e : skin->entries)
                if (e.attachment->type != SP_ATTACHMENT_REGION && e.attachment->type != SP_ATTACHMENT_POINT)
                    most = std::max(
                        most, static_cast<size_t>(static_cast<spVertexAttachment*>(e.attachment)->worldVerticesLength));
    // Counted in floats, two per vertex: a mesh of 30 vertices has a worldVerticesLength of 60.
    // Code that writes here must use a stride of 2, as a wider one would overrun the buffer.
    _worldVertices.assign(most, 0);
}

// initialize is virtual, so a derived class sets up its own state here as well, with _skeleton
// already in place.
bool SkeletonRenderer::setUpFromData(spSkeletonData* data) {
    _skeleton = spSkeleton_create(data);
    initialize();
    return true;
}

// Ownership passes to the node only on success. After a false return the flag is unchanged and the
// caller still has to free the data.
bool SkeletonRenderer::initWithData(spSkeletonData* skeletonData, bool ownsSkeletonData) {
    if (_skeleton) {
        cairn::log("Spine: the node already holds a skeleton");
        return false;
    }
    if (!skeletonData) {
        cairn::log("Spine: no skeleton data");
        return false;
    }
    // A program state that is already set is taken as the sign that the node needs no Node::init.
    if (!getGLProgramState() && !Node::init()) return false;
    _ownsSkeletonData = ownsSkeletonData;
    return setUpFromData(skeletonData);
}

bool SkeletonRenderer::initWithJsonFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                        float scale) {
    return initWithFile(skeletonDataFile, atlasFile, scale, false);
}

bool SkeletonRenderer::initWithJsonFile(const std::string& skeletonDataFile, spAtlas* atlas, float scale) {
    return initWithFile(skeletonDataFile, atlas, scale, false);
}

bool SkeletonRenderer::initWithBinaryFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                          float scale) {
    return initWithFile(skeletonDataFile, atlasFile, scale, true);
}

bool SkeletonRenderer::initWithBinaryFile(const std::string& skeletonDataFile, spAtlas* atlas, float scale) {
    return initWithFile(skeletonDataFile, atlas, scale, true);
}

bool SkeletonRenderer::initWithFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale,
                                    bool binary) {
    // The atlas made here is handed straight to the overload below, which takes charge of it
    // whether or not the skeleton loads.
    spAtlas* atlas = spAtlas_createFromFile(atlasFile.c_str(), nullptr);
    if (!atlas) {
        cairn::log("Spine: cannot load atlas %s", atlasFile.c_str());
        return false;
    }
    return initWithFile(skeletonDataFile, atlas, scale, binary);
}

// Takes ownership of the atlas in every case: it is disposed at once when the node already holds a
// skeleton, and otherwise kept in _atlas until the destructor. Callers must not free it
// themselves, nor use it after a refusal.
bool SkeletonRenderer::initWithFile(const std::string& skeletonDataFile, spAtlas* atlas, float scale, bool binary) {
    if (!atlas || _skeleton) {
        spAtlas_dispose(atlas);
        cairn::log("Spine: cannot load %s", skeletonDataFile.c_str());
        return false;
    }
    // Both are stored before reading starts, so that a failed read leaves them to the destructor.
    // The loader resolves attachments against this atlas, which therefore has to outlive it.
    _atlas = atlas;
    _attachmentLoader = CairnAttachmentLoader_create(atlas);
    spSkeletonData* data = nullptr;
    std::string error;
    if (binary) {
        spSkeletonBinary* reader = spSkeletonBinary_create(_attachmentLoader);
        // The scale is applied while the data is read, so it must be set before the read call;
        // changing it later has no effect on loaded data.
        reader->scale = scale;
        data = spSkeletonBinary_readSkeletonDataFile(reader, skeletonDataFile.c_str());
        // Copied out before the reader is disposed, because the log line below still needs the
        // text.
        error = reader->error;
        spSkeletonBinary_dispose(reader);
    } else {
        spSkeletonJson* reader = spSkeletonJson_create(_attachmentLoader);
        reader->scale = scale;
        data = spSkeletonJson_readSkeletonDataFile(reader, skeletonDataFile.c_str());
        error = reader->error;
        spSkeletonJson_dispose(reader);
    }
    if (!data) {
        cairn::log("Spine: cannot load skeleton %s: %s", skeletonDataFile.c_str(), error.c_str());
        return false;
    }
    // Data read from a file belongs to this node alone, so the destructor frees it.
    _ownsSkeletonData = true;
    if (!getGLProgramState()) Node::init();
    return setUpFromData(data);
}

// Only the skeleton's own clock is scaled: with a _timeScale of 0.5, a deltaTime of 0.1 advances
// the skeleton by 0.05 while Node::update still gets 0.1. No bone is posed here.
void SkeletonRenderer::update(float deltaTime) {
    Node::update(deltaTime);
    if (_skeleton) spSkeleton_update(_skeleton, deltaTime * _timeScale);
}

// A script that handles the event replaces the native part: neither Node::onEnter nor
// scheduleUpdate runs then.
void SkeletonRenderer::onEnter() {
    if (_scriptType == cairn::kScriptTypeJavascript && cairn::ScriptEngineManager::sendNodeEventToScript(this, 0))
        return;
    Node::onEnter();
    scheduleUpdate();
}

// Mirrors onEnter: when a script handles the event, the node's own exit and the unscheduling are
// both skipped.
void SkeletonRenderer::onExit() {
    if (_scriptType == cairn::kScriptTypeJavascript && cairn::ScriptEngineManager::sendNodeEventToScript(this, 1))
        return;
    Node::onExit();
    unscheduleUpdate();
}

// Each slot is resolved to its prepared vertices, posed, tested against the screen, coloured,
// clipped if a clip is open, and queued. From the vertex lookup on, every early continue first
// calls spSkeletonClipping_clipEnd; otherwise a clip due to end at a skipped slot would go on
// cutting the slots after it.
void SkeletonRenderer::draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) {
    using namespace skeleton_renderer;
    if (!_skeleton) return;
    SkeletonBatch* plainBatch = SkeletonBatch::getInstance();
    SkeletonTwoColorBatch* twoColorBatch = SkeletonTwoColorBatch::getInstance();
    const bool twoColor = isTwoColorTint();
    const float nr = getDisplayedColor().r / 255.0f, ng = getDisplayedColor().g / 255.0f,
                nb = getDisplayedColor().b / 255.0f, na = getDisplayedOpacity() / 255.0f;
    TwoColorTrianglesCommand* lastTwoColorCommand = nullptr;
    // Floats per vertex. The plain layout has 3 for position, 1 for the four colour bytes and 2
    // for texture coordinates, 6 in all; the two-colour layout has one more for its second colour.
    const int stride = twoColor ? 7 : 6;
    // An attachment off screen is left out, as a sprite is, where the
    // skeleton lies in the screen's plane and draws through its own
    // programs, which only place the vertices; anything else draws. The
    // program is looked up only once something would be left out.
    const bool judged = positionZ() == 0.0f;
    // -1 means not looked up yet; afterwards 1 or 0 keeps the answer for the remaining slots of
    // this draw.
    int ownProgram = -1;
    const auto drawsThroughOwnProgram = [&] {
        if (ownProgram < 0) {
            const cairn::GLProgramState* own =
                twoColor ? twoColorBatch->getTwoColorTintProgramState()
                         : cairn::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
            ownProgram = getGLProgramState() == own ? 1 : 0;
        }
        return ownProgram == 1;
    };

    // Draw order, not the order of _skeleton->slots: later slots cover earlier ones, and clips
    // open and close along this sequence.
    for (spSlot* slot : _skeleton->drawOrder) {
        spAttachment* attachment = slot->attachment;
        // An empty slot neither draws nor ends a clip.
        if (!attachment) continue;
        if (attachment->type == SP_ATTACHMENT_CLIPPING) {
            // The clip's own slot is not tested against its end: a clip that
            // ends at its own slot clips everything drawn after it.
            spSkeletonClipping_clipStart(_clipper, slot, static_cast<spClippingAttachment*>(attachment));
            continue;
        }
        // Bounding boxes, paths and points are not drawn and end no clip.
        if (attachment->type != SP_ATTACHMENT_REGION && attachment->type != SP_ATTACHMENT_MESH &&
            attachment->type != SP_ATTACHMENT_LINKED_MESH)
            continue;
        AttachmentVertices* av = nullptr;
        spColor attachmentColor;
        cairn::TrianglesCommand::Triangles plain;
        TwoColorTriangles dual;
        float* floats = nullptr;
        if (attachment->type == SP_ATTACHMENT_REGION) {
            auto* region = static_cast<spRegionAttachment*>(attachment);
            av = getAttachmentVertices(region);
            attachmentColor = region->color;
        } else if (attachment->type == SP_ATTACHMENT_MESH || attachment->type == SP_ATTACHMENT_LINKED_MESH) {
            auto* mesh = static_cast<spMeshAttachment*>(attachment);
            av = getAttachmentVertices(mesh);
            attachmentColor = mesh->color;
        }
        // Without prepared vertices or a texture there is nothing to draw, but the slot may still
        // be the end of a clip.
        if (!av || !av->_texture) {
            spSkeletonClipping_clipEnd(_clipper, slot);
            continue;
        }
        const int vertCount = av->_triangles->vertCount;
        if (!twoColor) {
            plain.verts = plainBatch->allocateVertices(static_cast<uint32_t>(vertCount));
            // The indices stay in the attachment's own array and are not copied; only clipping,
            // which changes the triangles, needs indices from the pool.
            plain.indices = av->_triangles->indices;
            plain.vertCount = vertCount;
            plain.indexCount = av->_triangles->indexCount;
            // The attachment's vertices are shared by everything that uses it, so the pose is
            // written to a copy in the pool. The copy also brings the texture coordinates along.
            std::copy(av->_triangles->verts, av->_triangles->verts + vertCount, plain.verts);
            floats = reinterpret_cast<float*>(plain.verts);
        } else {
            dual.verts = twoColorBatch->allocateVertices(static_cast<uint32_t>(vertCount));
            dual.indices = av->_triangles->indices;
            dual.vertCount = vertCount;
            dual.indexCount = av->_triangles->indexCount;
            for (int i = 0; i < vertCount; ++i) dual.verts[i].texCoords = av->_triangles->verts[i].texCoords;
            floats = reinterpret_cast<float*>(dual.verts);
        }
        // Only x and y are written, at the start of each vertex, so the texture coordinates copied
        // above survive. With a stride of 6 the second vertex starts at float 6.
        if (attachment->type == SP_ATTACHMENT_REGION)
            spRegionAttachment_computeWorldVertices(static_cast<spRegionAttachment*>(attachment), slot->bone, floats, 0,
                                                    stride);
        else
            spVertexAttachment_computeWorldVertices(static_cast<spVertexAttachment*>(attachment), slot, 0,
                                                    vertCount * stride, floats, 0, stride);
        // Giving the vertices back just lowers the pool's count, which works because they were the
        // last ones handed out. Allocating anything from the same pool between the two steps would
        // release the wrong vertices.
        if (judged && !cairn::CullView::showsPoints(transform, floats, vertCount, stride, _globalZOrder) &&
            drawsThroughOwnProgram()) {
            // What a clip would keep of it lies off screen as well.
            if (twoColor)
                twoColorBatch->deallocateVertices(static_cast<uint32_t>(vertCount));
            else
                plainBatch->deallocateVertices(static_cast<uint32_t>(vertCount));
            spSkeletonClipping_clipEnd(_clipper, slot);
            continue;
        }

        const spColor& sk = _skeleton->color;
        // Node opacity, skeleton, slot and attachment alpha multiply, then scale to 0 to 255. With
        // an attachment alpha of 0.2 and the rest at 1 the result is 51.
        const float alpha = na * sk.a * slot->color.a * 255 * attachmentColor.a;
        if (alpha == 0) {
            spSkeletonClipping_clipEnd(_clipper, slot);
            continue;
        }
        // Premultiplied colours are scaled by the alpha itself: at alpha 51 a full red channel
        // becomes 51, against 255 for straight alpha. This has to agree with the factors slotBlend
        // picks from the same flag.
        const float multiplier = _premultipliedAlpha ? alpha : 255;
        const cairn::Color4B color(byte(attachmentColor.r * nr * sk.r * slot->color.r * multiplier),
                                   byte(attachmentColor.g * ng * sk.g * slot->color.g * multiplier),
                                   byte(attachmentColor.b * nb * sk.b * slot->color.b * multiplier), byte(alpha));
        // A slot without a dark colour gets black, so the second colour is defined for every
        // two-colour vertex.
        cairn::Color4B dark(0, 0, 0, 1);
        if (slot->darkColor)
            dark = cairn::Color4B(byte(slot->darkColor->r * 255), byte(slot->darkColor->g * 255),
                                  byte(slot->darkColor->b * 255), 1);
        const cairn::BlendFunc blend = slotBlend(slot->data->blendMode, _premultipliedAlpha);
        const bool clipping = spSkeletonClipping_isClipping(_clipper);
        if (clipping) {
            // Texture coordinates start at float 4 in the plain layout and float 5 in the
            // two-colour one, after the position and the colours. The clipper reads them there to
            // interpolate new ones where it cuts an edge.
            spSkeletonClipping_clipTriangles(
                _clipper, floats, vertCount * stride, twoColor ? dual.indices : plain.indices,
                twoColor ? dual.indexCount : plain.indexCount, floats + (twoColor ? 5 : 4), stride);
            // The clipped result lives in the clipper's own vectors, so the unclipped vertices can
            // go back to the pool. Their number may differ from the clipped one, which is why
            // space is allocated anew below.
            if (twoColor)
                twoColorBatch->deallocateVertices(static_cast<uint32_t>(vertCount));
            else
                plainBatch->deallocateVertices(static_cast<uint32_t>(vertCount));
            // The attachment lies wholly outside the clip, so no command is queued.
            if (_clipper->clippedTriangles.empty()) {
                spSkeletonClipping_clipEnd(_clipper, slot);
                continue;
            }
        }
        // Valid only while clipping, and only until the next clip call overwrites them; hence the
        // copies into the pools.
        const std::vector<float>& cv = _clipper->clippedVertices;
        const std::vector<float>& cu = _clipper->clippedUVs;
        const std::vector<uint16_t>& ct = _clipper->clippedTriangles;
        if (!twoColor) {
            if (clipping) {
                // The clipper stores x and y in pairs, so 10 floats make 5 vertices. Its triangle
                // indices count from this attachment's first vertex and can be copied unchanged.
                plain.vertCount = static_cast<int>(cv.size() / 2);
                plain.verts = plainBatch->allocateVertices(static_cast<uint32_t>(plain.vertCount));
                plain.indexCount = static_cast<int>(ct.size());
                plain.indices = plainBatch->allocateIndices(static_cast<uint32_t>(plain.indexCount));
                std::copy(ct.begin(), ct.end(), plain.indices);
            }
            cairn::TrianglesCommand* command = plainBatch->addCommand(
                renderer, _globalZOrder, av->_texture, getGLProgramState(), blend, plain, transform, flags);
            // The command points into the pool, so colours and clipped positions can still be
            // written after it is queued. From here on these vertices must not be given back.
            cairn::V3F_C4B_T2F* v = command->getTriangles().verts;
            for (int i = 0; i < plain.vertCount; ++i) {
                if (clipping) {
                    v[i].vertices.x = cv[static_cast<size_t>(i) * 2];
                    v[i].vertices.y = cv[static_cast<size_t>(i) * 2 + 1];
                    v[i].texCoords.u = cu[static_cast<size_t>(i) * 2];
                    v[i].texCoords.v = cu[static_cast<size_t>(i) * 2 + 1];
                }
                // Unclipped vertices already have their position and texture coordinates; only the
                // colour is still to be set.
                v[i].colors = color;
            }
        } else {
            if (clipping) {
                dual.vertCount = static_cast<int>(cv.size() / 2);
                dual.verts = twoColorBatch->allocateVertices(static_cast<uint32_t>(dual.vertCount));
                dual.indexCount = static_cast<int>(ct.size());
                dual.indices = twoColorBatch->allocateIndices(static_cast<uint32_t>(dual.indexCount));
                std::copy(ct.begin(), ct.end(), dual.indices);
            }
            TwoColorTrianglesCommand* command = twoColorBatch->addCommand(
                renderer, _globalZOrder, av->_texture->getName(), getGLProgramState(), blend, dual, transform, flags);
            V3F_C4B_C4B_T2F* v = command->triangles().verts;
            for (int i = 0; i < dual.vertCount; ++i) {
                if (clipping) {
                    v[i].position.x = cv[static_cast<size_t>(i) * 2];
                    v[i].position.y = cv[static_cast<size_t>(i) * 2 + 1];
                    v[i].texCoords.u = cu[static_cast<size_t>(i) * 2];
                    v[i].texCoords.v = cu[static_cast<size_t>(i) * 2 + 1];
                }
                // Pool vertices are reused and nothing has set z on this path, so an old value
                // could remain without this.
                v[i].position.z = 0;
                v[i].color = color;
                v[i].color2 = dark;
            }
            // Remembered so that the flush can be decided once, after the last slot, on the
            // skeleton's final command.
            lastTwoColorCommand = command;
        }
        spSkeletonClipping_clipEnd(_clipper, slot);
    }
    // Closes a clip whose end slot was never reached or held nothing that ends it, so that it
    // cannot leak into the next draw.
    spSkeletonClipping_clipEnd2(_clipper);

    if (lastTwoColorCommand) {
        // Only a visible two-colour skeleton right after this one at the same
        // z keeps the batch open for its geometry.
        bool force = true;
        Node* parent = getParent();
        // Children of this node could draw between the two skeletons, so having any forces the
        // flush. The size limit bounds the search, which would otherwise run through a long
        // sibling list for every such skeleton; larger parents simply flush.
        if (parent && parent->getChildren().size() <= 100 && getChildren().empty()) {
            const auto& siblings = parent->getChildren();
            for (ssize_t i = 0; i + 1 < siblings.size(); ++i) {
                if (siblings.at(i) != this) continue;
                auto* next = dynamic_cast<SkeletonRenderer*>(siblings.at(i + 1));
                // force also stays true for the last sibling, as the loop stops before it and
                // finds no successor.
                force = !next || next->getGLProgramState() != twoColorBatch->getTwoColorTintProgramState() ||
                        !next->isVisible() || next->getGlobalZOrder() != getGlobalZOrder();
                break;
            }
        }
        lastTwoColorCommand->setForceFlush(force);
    }
    if (_debugSlots || _debugBones || _debugMeshes) drawDebug(renderer, transform, flags);
}

// Called from draw, after its check that a skeleton exists. It poses the attachments again because
// the pooled vertices use another stride and may have been clipped or given back.
void SkeletonRenderer::drawDebug(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) {
    auto* director = cairn::Director::getInstance();
    // The pushed matrix must be popped at the end, or nodes drawn later would inherit this
    // transform.
    director->pushMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, transform);
    cairn::DrawNode* drawNode = cairn::DrawNode::create(2);
    float* w = _worldVertices.data();
    if (_debugSlots) {
        drawNode->setLineWidth(1);
        for (spSlot* slot : _skeleton->drawOrder) {
            if (!slot->attachment || slot->attachment->type != SP_ATTACHMENT_REGION) continue;
            spRegionAttachment_computeWorldVertices(static_cast<spRegionAttachment*>(slot->attachment), slot->bone, w,
                                                    0, 2);
            const cairn::Vec2 points[4] = {{w[0], w[1]}, {w[2], w[3]}, {w[4], w[5]}, {w[6], w[7]}};
            drawNode->drawPoly(points, 4, true, cairn::Color4F(0, 0, 1, 1));
        }
    }
    if (_debugBones) {
        drawNode->setLineWidth(2);
        for (spBone* bone : _skeleton->bones) {
            // The tip is the point (length, 0) of the bone's own space carried into skeleton
            // space. For a length of 10, a = 0, c = 1 and an origin of (5, 5), it is (5, 15).
            float x = bone->data->length * bone->a + bone->worldX, y = bone->data->length * bone->c + bone->worldY;
            drawNode->drawLine({bone->worldX, bone->worldY}, {x, y}, cairn::Color4F(1, 0, 0, 1));
        }
        // A second pass, so that the joints lie over all the bone lines. Index 0 is the root and
        // is blue; the others are green.
        for (size_t i = 0; i < _skeleton->bones.size(); ++i) {
            spBone* bone = _skeleton->bones[i];
            drawNode->drawPoint({bone->worldX, bone->worldY}, 4,
                                i == 0 ? cairn::Color4F(0, 0, 1, 1) : cairn::Color4F(0, 1, 0, 1));
        }
    }
    if (_debugMeshes) {
        drawNode->setLineWidth(1);
        for (spSlot* slot : _skeleton->drawOrder) {
            if (!slot->attachment || slot->attachment->type != SP_ATTACHMENT_MESH) continue;
            auto* mesh = static_cast<spMeshAttachment*>(slot->attachment);
            spVertexAttachment_computeWorldVertices(mesh, slot, 0, mesh->worldVerticesLength, w, 0, 2);
            for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
                // Doubling turns a vertex number into its place in the x, y pairs: vertex 3 sits
                // at w[6] and w[7].
                const size_t a = mesh->triangles[t] * 2u, b = mesh->triangles[t + 1] * 2u,
                             c = mesh->triangles[t + 2] * 2u;
                const cairn::Color4F yellow(1, 1, 0, 1);
                drawNode->drawLine({w[a], w[a + 1]}, {w[b], w[b + 1]}, yellow);
                drawNode->drawLine({w[b], w[b + 1]}, {w[c], w[c + 1]}, yellow);
                drawNode->drawLine({w[c], w[c + 1]}, {w[a], w[a + 1]}, yellow);
            }
        }
    }
    drawNode->draw(renderer, transform, flags);
    director->popMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Uses the bones' current world transforms and applies the node's position and scale, but not its
// rotation. With x from -10 to 30, a scale of 2 and a position of 100, the box starts at 80 and is
// 80 wide.
cairn::Rect SkeletonRenderer::getBoundingBox() const {
    if (!_skeleton) return cairn::Rect(getPosition().x, getPosition().y, 0, 0);
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    const float scaleX = getScaleX(), scaleY = getScaleY();
    // The scratch buffer is overwritten even though the method is const, so its contents do not
    // survive a call.
    auto* w = const_cast<float*>(_worldVertices.data());
    for (spSlot* slot : _skeleton->slots) {
        if (!slot->attachment) continue;
        int count = 0;
        if (slot->attachment->type == SP_ATTACHMENT_REGION) {
            spRegionAttachment_computeWorldVertices(static_cast<spRegionAttachment*>(slot->attachment), slot->bone, w,
                                                    0, 2);
            count = 8;
        } else if (slot->attachment->type == SP_ATTACHMENT_MESH ||
                   slot->attachment->type == SP_ATTACHMENT_LINKED_MESH) {
            auto* mesh = static_cast<spMeshAttachment*>(slot->attachment);
            count = mesh->worldVerticesLength;
            if (count == 0) continue;
            spVertexAttachment_computeWorldVertices(mesh, slot, 0, count, w, 0, 2);
        } else {
            continue;
        }
        for (int i = 0; i + 1 < count; i += 2) {
            // Scaling before comparing keeps the box right for a negative scale, which swaps the
            // smallest and largest values.
            const float x = w[i] * scaleX, y = w[i + 1] * scaleY;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    // No vertex was found, so the result is an empty box at the node's position instead of one
    // built from FLT_MAX.
    if (minX == FLT_MAX) minX = minY = maxX = maxY = 0;
    const cairn::Vec2& p = getPosition();
    return cairn::Rect(p.x + minX, p.y + minY, maxX - minX, maxY - minY);
}

void SkeletonRenderer::setToSetupPose() {
    if (_skeleton) spSkeleton_setToSetupPose(_skeleton);
}
void SkeletonRenderer::setBonesToSetupPose() {
    if (_skeleton) spSkeleton_setBonesToSetupPose(_skeleton);
}
void SkeletonRenderer::setSlotsToSetupPose() {
    if (_skeleton) spSkeleton_setSlotsToSetupPose(_skeleton);
}

spBone* SkeletonRenderer::findBone(const std::string& boneName) const {
    return spSkeleton_findBone(_skeleton, boneName.c_str());
}

spSlot* SkeletonRenderer::findSlot(const std::string& slotName) const {
    return spSkeleton_findSlot(_skeleton, slotName.c_str());
}

// An empty name is passed as null, which makes the Spine runtime remove the current skin instead
// of looking one up.
bool SkeletonRenderer::setSkin(const std::string& skinName) {
    return spSkeleton_setSkinByName(_skeleton, skinName.empty() ? nullptr : skinName.c_str());
}

// The name goes through as it is, without turning an empty string into null. A string literal
// selects this overload, not the std::string one.
bool SkeletonRenderer::setSkin(const char* skinName) { return spSkeleton_setSkinByName(_skeleton, skinName); }

spAttachment* SkeletonRenderer::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    spSlot* slot = findSlot(slotName);
    // The runtime looks attachments up by slot index, so the slot name is resolved first; an
    // unknown slot gives null.
    return slot ? spSkeleton_getAttachmentForSlotIndex(_skeleton, slot->data->index, attachmentName.c_str()) : nullptr;
}

// There is no separate flag: the program state is the setting, and isTwoColorTint compares against
// it. Giving the node any other program state therefore sends it back to the plain path.
void SkeletonRenderer::setTwoColorTint(bool enabled) {
    setGLProgramState(enabled
                          ? SkeletonTwoColorBatch::getInstance()->getTwoColorTintProgramState()
                          : cairn::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
}

bool SkeletonRenderer::isTwoColorTint() const {
    return getGLProgramState() &&
           getGLProgramState() == SkeletonTwoColorBatch::getInstance()->getTwoColorTintProgramState();
}

// The cast is unchecked: the loader that made the attachment must have stored an
// AttachmentVertices there. This matters for data passed to initWithData, which was read
// elsewhere.
AttachmentVertices* SkeletonRenderer::getAttachmentVertices(spRegionAttachment* attachment) const {
    return static_cast<AttachmentVertices*>(attachment->rendererObject);
}

AttachmentVertices* SkeletonRenderer::getAttachmentVertices(spMeshAttachment* attachment) const {
    return static_cast<AttachmentVertices*>(attachment->rendererObject);
}

void SkeletonRenderer::setPngFilePath(const std::string& path) {
    // Swaps a five-character ending for ".png", so "hero.json" becomes "hero.png". The ending is
    // not looked at, and a path shorter than five characters just gets ".png" appended.
    _pngFilePath = (path.size() >= 5 ? path.substr(0, path.size() - 5) : path) + ".png";
}

}  // namespace spine
