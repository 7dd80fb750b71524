/*
 * Holds a triangle mesh that is either owned or borrowed, with one flag deciding whether the
 * arrays are deleted. Each setter and the assignment release the old arrays first and then set the
 * flag for the new ones. Copying a borrowed mesh yields an owned one.
 */
#include "scene2d/PolygonInfo.h"

#include <cstring>

namespace cairn {

namespace polygon_info_cpp {
unsigned short quadIndices[] = {0, 1, 2, 3, 2, 1};
}

PolygonInfo::PolygonInfo() = default;

// Assignment releases first, so the triangles must start with null arrays.
PolygonInfo::PolygonInfo(const PolygonInfo& other) { *this = other; }

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    // Without this, self-assignment would free the arrays it is about to copy.
    if (this == &other) return *this;
    releaseVertsAndIndices();
    filename = other.filename;
    rect = other.rect;
    isVertsOwner_ = true;
    // A null array or a count that is not positive is copied as empty.
    const int vc = other.triangles.vertCount > 0 && other.triangles.verts ? other.triangles.vertCount : 0;
    const int ic = other.triangles.indexCount > 0 && other.triangles.indices ? other.triangles.indexCount : 0;
    triangles.verts = vc ? new V3F_C4B_T2F[vc] : nullptr;
    triangles.indices = ic ? new unsigned short[ic] : nullptr;
    if (vc) std::memcpy(triangles.verts, other.triangles.verts, sizeof(V3F_C4B_T2F) * vc);
    if (ic) std::memcpy(triangles.indices, other.triangles.indices, sizeof(unsigned short) * ic);
    triangles.vertCount = vc;
    triangles.indexCount = ic;
    return *this;
}

PolygonInfo::~PolygonInfo() { releaseVertsAndIndices(); }

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    // Must precede the flag change, since it reads the flag of the old arrays.
    releaseVertsAndIndices();
    isVertsOwner_ = false;
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
    // One array shared by every quad view, so it must not be written through a view.
    triangles.indices = polygon_info_cpp::quadIndices;
    triangles.vertCount = 4;
    triangles.indexCount = 6;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other) {
    releaseVertsAndIndices();
    isVertsOwner_ = false;
    triangles = other;
}

void PolygonInfo::setOwnedTriangles(const TrianglesCommand::Triangles& other) {
    releaseVertsAndIndices();
    isVertsOwner_ = true;
    triangles = other;
}

void PolygonInfo::releaseVertsAndIndices() {
    if (isVertsOwner_) {
        delete[] triangles.verts;
        delete[] triangles.indices;
    }
    triangles.verts = nullptr;
    triangles.indices = nullptr;
    triangles.vertCount = 0;
    triangles.indexCount = 0;
}

float PolygonInfo::getArea() const {
    float area = 0;
    const V3F_C4B_T2F* v = triangles.verts;
    const unsigned short* idx = triangles.indices;
    if (!v || !idx) return 0;
    // Corners (0,0), (4,0), (0,3) add 6, and the reverse order adds -6. Leftover indices short of
    // a triangle are skipped.
    for (int i = 0; i + 2 < triangles.indexCount; i += 3) {
        const Vec3& a = v[idx[i]].vertices;
        const Vec3& b = v[idx[i + 1]].vertices;
        const Vec3& c = v[idx[i + 2]].vertices;
        area += (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2;
    }
    return area;
}

}  // namespace cairn
