/*
 * Bends the grid as if its sheet were wrapped round a cone whose apex lies on the left edge below
 * the grid, then swings the result about that edge. An update computes the cone once from the time
 * and applies it to the vertices in turn. It starts from the original vertices, so frames don't
 * build on each other and time may run either way.
 */
#include "actions/ActionPageTurn3D.h"
#include "base/MathBase.h"

#include <algorithm>
#include <cmath>

namespace cairn {

namespace actionpageturn {
constexpr float kPi = 3.1415927f;
}  // namespace actionpageturn

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize) {
    return createAction<PageTurn3D>([&](PageTurn3D* a) { return a->initWithDuration(duration, gridSize); });
}

// The depth flag is set whenever the grid is fetched. A null grid, or one of another type, fails
// the cast and is returned untouched.
GridBase* PageTurn3D::getGrid() {
    GridBase* grid = Grid3DAction::getGrid();
    if (auto* grid3D = dynamic_cast<Grid3D*>(grid)) grid3D->setNeedDepthTestForBlit(true);
    return grid;
}

PageTurn3D* PageTurn3D::clone() const { return create(_duration, _gridSize); }

void PageTurn3D::update(float time) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    // The apex stays at -100 for the first quarter, then drops with the square of the time: at
    // time 1, 0.75 * 0.75 * 500 puts it at -381.25.
    const float tt = std::max(time - 0.25f, 0.0f);
    const float deltaAy = tt * tt * 500;
    const float ay = -100 - deltaAy;
    const float deltaTheta = std::sqrt(time);
    // Keeps theta between a quarter and a half of pi: times 0 and 1 give pi / 2, time 0.25 gives
    // pi / 4. Its sine therefore can't reach zero, and beta below divides by it.
    const float theta = (deltaTheta > 0.5f ? deltaTheta : 1 - deltaTheta) * actionpageturn::kPi / 2;
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);
    const auto rot = static_cast<float>((2.0 - static_cast<double>(time)) * M_PI);
    const float sinRot = std::sin(rot);
    const float cosRot = std::cos(rot);
    const float ox = grid->getGridRect().origin.x;

    const int w = saturatingCast<int>(_gridSize.width);
    const int h = saturatingCast<int>(_gridSize.height);
    for (int i = 0; i <= w; ++i) {
        for (int j = 0; j <= h; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 p = grid->getOriginalVertex(pos);
            const float x = p.x - ox;
            const float R = std::sqrt(x * x + (p.y - ay) * (p.y - ay));
            const float r = R * sinTheta;
            const float beta = std::asin(x / R) / sinTheta;
            const float cosBeta = std::cos(beta);
            // A NaN beta fails the comparison too, and puts the vertex on the spine.
            const float px = static_cast<double>(beta) <= M_PI ? r * std::sin(beta) : 0.0f;
            p.y = R + ay - (r * (1 - cosBeta) * sinTheta);
            const float pz = r * (1 - cosBeta) * cosTheta;
            p.x = pz * sinRot + px * cosRot;
            // Reads the p.x just rotated, still relative to the left edge, so ox may only be added
            // back after this.
            p.z = (pz * cosRot - p.x * sinRot) / 7;
            if (p.z < 0.5f) p.z = 0.5f;
            p.x += ox;
            grid->setVertex(pos, p);
        }
    }
}

}  // namespace cairn
