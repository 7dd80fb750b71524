#pragma once
// A sprite that always faces the camera drawing it: on every visit its
// rotation is rebuilt from the visiting camera (position and scale kept),
// its children follow it, and its quad goes to the transparent 3D queue so
// it is sorted by depth with the other transparent 3D commands.

#include <string>

#include "scene2d/Sprite.h"

namespace cairn {

class BillBoard : public Sprite {
public:
    enum class Mode {
        // Along the line from the camera to the billboard: each turns on its own.
        FACE_CAMERA_POSITION = 0,
        // Along the camera's viewing direction: all parallel to the view plane.
        FACE_VIEW_PLANE = 1,
    };

    // Null when the sprite initialiser fails (missing file, null texture).
    static BillBoard* create(Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* create(const std::string& filename, Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* create(const std::string& filename, const Rect& rect, Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::FACE_CAMERA_POSITION);

    BillBoard();

    // From the next visit on.
    void setMode(Mode mode) { _mode = mode; }
    Mode getMode() const { return _mode; }

    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The turned model-view transform of `modelView` (the node's own) for a
    // camera whose node-to-world transform is `camera`.
    static Mat4 faceCamera(const Mat4& modelView, const Mat4& camera, const Vec2& anchorInPoints, Mode mode);

protected:
    ~BillBoard() override;

    Mode _mode = Mode::FACE_CAMERA_POSITION;
};

}  // namespace cairn
