/*
 * Turns a sprite towards the camera during the visit. visitTree replaces the model-view matrix
 * with the result of faceCamera and loads it on the matrix stack before the children and the quad
 * are handled. draw uses that stored matrix rather than its transform argument, so it depends on
 * the visit having run first.
 */
#include "3d/BillBoard.h"

#include <cmath>
#include <new>

#include "director/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Camera.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(BillBoard, "its visit turns it to face the camera, off the plane");

namespace billboard_cpp {

// On failure, release drops the sole reference and destroys the object; on success the caller
// receives an autoreleased one.
template <typename Init>
BillBoard* billboardMake(BillBoard::Mode mode, Init init) {
    auto* billboard = new (std::nothrow) BillBoard();
    if (!billboard) return nullptr;
    if (!init(billboard)) {
        billboard->release();
        return nullptr;
    }
    billboard->setMode(mode);
    billboard->autorelease();
    return billboard;
}

// Matrices are stored by columns, so a column's length is the scale along that axis.
float billboardColumnLength(const Mat4& m, int column) {
    const float* c = m.m + 4 * column;
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

}  // namespace billboard_cpp

// The anchor is the point that stays fixed while turning, so this makes the sprite pivot about its
// centre.
BillBoard::BillBoard() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

BillBoard::~BillBoard() = default;

BillBoard* BillBoard::create(Mode mode) {
    return billboard_cpp::billboardMake(mode, [](BillBoard* b) { return b->init(); });
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode) {
    return billboard_cpp::billboardMake(mode, [&](BillBoard* b) { return b->initWithFile(filename); });
}

BillBoard* BillBoard::create(const std::string& filename, const Rect& rect, Mode mode) {
    return billboard_cpp::billboardMake(mode, [&](BillBoard* b) { return b->initWithFile(filename, rect); });
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode) {
    return billboard_cpp::billboardMake(mode, [&](BillBoard* b) { return b->initWithTexture(texture); });
}

// Both matrices must be in the same space, since their translations are subtracted. With an
// identity camera and an unrotated billboard of scale 2 at (0, 0, -10) with anchor 0, d becomes
// (0, 0, -1), x (2, 0, 0), y (0, 2, 0) and z (0, 0, 2), so it keeps its orientation.
Mat4 BillBoard::faceCamera(const Mat4& modelView, const Mat4& camera, const Vec2& anchorInPoints, Mode mode) {
    // T = modelView x translation(anchor): the same columns, the anchor's
    // point as translation. Written out, as every visit pays for it.
    const float* mv = modelView.m;
    const float ax = anchorInPoints.x, ay = anchorInPoints.y;
    // With scale 2, translation (100, 0, 0) and anchor (50, 20), origin is (200, 40, 0); an
    // unrotated result later subtracts (100, 40) and returns to (100, 0, 0).
    const Vec3 origin(mv[0] * ax + mv[4] * ay + mv[12], mv[1] * ax + mv[5] * ay + mv[13],
                      mv[2] * ax + mv[6] * ay + mv[14]);

    Vec3 d;
    switch (mode) {
        case Mode::FACE_CAMERA_POSITION:
            d = Vec3(origin.x - camera.m[12], origin.y - camera.m[13], origin.z - camera.m[14]);
            break;
        case Mode::FACE_VIEW_PLANE:
            // Transforms a direction, so the camera's position plays no part and all billboards
            // share the same d.
            camera.transformVector(Vec3(0, 0, -1), &d);
            break;
        default:
            break;
    }
    // At the camera's own position there is no line to face along.
    if (d.length() < 2e-37f) d = Vec3(camera.m[8], camera.m[9], camera.m[10]);
    d.normalize();
    Vec3 up;
    camera.transformVector(Vec3(0, 1, 0), &up);
    Vec3 x, y;
    Vec3::cross(d, up, &x);
    x.normalize();
    // Derived from x and d rather than taken from up, which need not be perpendicular to d.
    Vec3::cross(x, d, &y);
    y.normalize();

    // The new axes have unit length, so the scale has to be read back from the incoming matrix.
    const float sx = billboard_cpp::billboardColumnLength(modelView, 0);
    const float sy = billboard_cpp::billboardColumnLength(modelView, 1);
    const float sz = billboard_cpp::billboardColumnLength(modelView, 2);
    x *= sx;
    y *= sy;
    // B x translation(-anchor): the anchor's point stays where it was.
    const Vec3 z = -d * sz;
    const Vec3 t(origin.x - x.x * ax - y.x * ay, origin.y - x.y * ax - y.y * ay, origin.z - x.z * ax - y.z * ay);
    Mat4 b;
    float* m = b.m;
    const Vec3* const columns[] = {&x, &y, &z, &t};
    for (const Vec3* column : columns) {
        m[0] = column->x;
        m[1] = column->y;
        m[2] = column->z;
        // The three axes are directions with w = 0; the translation is a point with w = 1.
        m[3] = column == &t ? 1.0f : 0.0f;
        m += 4;
    }
    return b;
}

void BillBoard::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (!_visible) return;
    // A node the camera may not see is still walked for its children.
    if (!isVisitableByVisitingCamera() && _children.empty()) return;

    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Turning an already turned matrix again does no harm, as the anchor's point and the column
    // lengths survive. Without a visiting camera the matrix stays as it is.
    if (Camera* camera = Camera::getVisitingCamera())
        _modelViewTransform =
            faceCamera(_modelViewTransform, camera->getNodeToWorldTransform(), getAnchorPointInPoints(), _mode);
    // The camera can move while the node does not, so the children must be told that the transform
    // changed.
    flags |= FLAGS_TRANSFORM_DIRTY | FLAGS_RENDER_AS_3D;

    director()->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    if (!_children.empty()) sortAllChildren();
    visitChildrenAroundSelf(renderer, flags);
    // Balances the push above, so nodes visited afterwards do not inherit the turned matrix.
    director()->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void BillBoard::draw(Renderer* renderer, const Mat4&, uint32_t flags) {
    if (!renderer) return;
    // The node's own global order is not used: billboards always sort by
    // depth in the transparent 3D queue.
    TrianglesCommand& command = trianglesCommand();
    command.init(0, _texture ? _texture->getName() : 0, getGLProgramState(), _blendFunc, triangles(),
                 _modelViewTransform, flags | FLAGS_RENDER_AS_3D);
    command.setTransparent(true);
    command.set3D(true);
    renderer->addCommand(&command);
}

}  // namespace cairn
