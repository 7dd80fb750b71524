#pragma once
// The triangle mesh a sprite or sprite frame draws: vertices, 16-bit
// indices, the image rectangle it covers (pixels) and the image's file.
// A value: copies own their arrays; setQuad/setTriangles make a view of
// arrays that belong to someone else.
#include <string>

#include "base/Geometry.h"
#include "base/Types.h"
#include "renderer/TrianglesCommand.h"

namespace cairn {

class PolygonInfo {
public:
    PolygonInfo();
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // A view of the quad's four vertices with the indices 0, 1, 2, 3, 2, 1.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // A view of the caller's arrays; nothing is copied.
    void setTriangles(const TrianglesCommand::Triangles& other);
    // Takes ownership of arrays made with new[] (the mesh builders).
    void setOwnedTriangles(const TrianglesCommand::Triangles& other);

    unsigned int getVertCount() const { return static_cast<unsigned int>(triangles.vertCount); }
    unsigned int getTrianglesCount() const { return static_cast<unsigned int>(triangles.indexCount / 3); }
    // Signed: counter-clockwise triangles count positive.
    float getArea() const;

    const Rect& getRect() const { return rect; }
    void setRect(const Rect& r) { rect = r; }
    const std::string& getFilename() const { return filename; }
    void setFilename(const std::string& f) { filename = f; }

    bool isVertsOwner() const { return isVertsOwner_; }

    TrianglesCommand::Triangles triangles;
    Rect rect;
    std::string filename;

private:
    void releaseVertsAndIndices();

    bool isVertsOwner_ = true;
};

}  // namespace cairn
