#pragma once
// A GL cube-map texture made from six image files, one per face, in the
// order +X, -X, +Y, -Y, +Z, -Z. Only the GL name of the inherited fields is
// used.
#include <string>
#include <vector>

#include "renderer/Texture2D.h"

namespace cairn {

class TextureCube : public Texture2D {
public:
    // Null when a face cannot be loaded.
    static TextureCube* create(const std::string& positive_x, const std::string& negative_x,
                               const std::string& positive_y, const std::string& negative_y,
                               const std::string& positive_z, const std::string& negative_z);

    TextureCube();
    ~TextureCube() override;

    // False, with no GL object made or changed, when a face is missing,
    // cannot be decoded or has a layout a cube face cannot take.
    bool init(const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
              const std::string& negative_y, const std::string& positive_z, const std::string& negative_z);

    void setTexParameters(const TexParams& texParams);
    bool reloadTexture();

    const std::vector<std::string>& getImagePaths() const { return _imgPath; }

private:
    std::vector<std::string> _imgPath;
};

}  // namespace cairn
