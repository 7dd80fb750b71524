#include "text/DistanceTransform.h"

#include <cmath>
#include <utility>

namespace cairn {

namespace distancetransform {

constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;
// A distance must shrink by more than this for a pass to count as a change.
constexpr double kEpsilon = 1e-3;

}  // namespace distancetransform

void computegradient(const double* img, int w, int h, double* gx, double* gy) {
    using distancetransform::kSqrt2;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int k = y * w + x;
            if (!(img[k] > 0.0 && img[k] < 1.0)) continue;
            const double nx = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                              kSqrt2 * img[k + 1] + img[k + w + 1];
            const double ny = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                              kSqrt2 * img[k + w] + img[k + w + 1];
            const double length = nx * nx + ny * ny;
            if (length > 0.0) {
                const double l = std::sqrt(length);
                gx[k] = nx / l;
                gy[k] = ny / l;
            } else {
                gx[k] = nx;
                gy[k] = ny;
            }
        }
    }
}

double edgedf(double gx, double gy, double a) {
    // An axis-aligned edge crosses the pixel as a straight line: its distance
    // from the pixel centre follows the coverage linearly.
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;

    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    // A slanted edge cuts a triangle, a trapezoid or the rest of a triangle
    // off the pixel, by how much is covered; the three pieces are solved
    // separately. Symmetry leaves one octant: gx >= gy >= 0.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) std::swap(gx, gy);
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double distaa3(const double* img, const double* gximg, const double* gyimg, int w, int c, int xc, int yc, int xi,
               int yi) {
    const int closest = c - xc - yc * w;
    double a = img[closest];
    if (a < 0.0) a = 0.0;
    if (a > 1.0) a = 1.0;
    if (a == 0.0) return distancetransform::kFar;

    const double dx = xi;
    const double dy = yi;
    const double di = std::sqrt(dx * dx + dy * dy);
    // At the edge pixel itself its own gradient gives the direction; further
    // away the direction to the pixel does.
    const double df = di == 0.0 ? edgedf(gximg[closest], gyimg[closest], a) : edgedf(dx, dy, a);
    return di + df;
}

void edtaa3(const double* img, const double* gx, const double* gy, int w, int h, int16_t* distx, int16_t* disty,
            double* dist) {
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        distx[i] = 0;
        disty[i] = 0;
        if (img[i] <= 0.0)
            dist[i] = distancetransform::kFar;
        else if (img[i] < 1.0)
            dist[i] = edgedf(gx[i], gy[i], img[i]);
        else
            dist[i] = 0.0;
    }
    if (w <= 0 || h <= 0) return;

    bool changed = false;
    // Pixel i takes over its neighbour's nearest edge pixel when that is
    // closer than its own. (ox, oy) is the step from the neighbour to i.
    auto relax = [&](int i, int ox, int oy) {
        const int c = i - ox - oy * w;
        const int cx = distx[c];
        const int cy = disty[c];
        const int nx = cx + ox;
        const int ny = cy + oy;
        const double d = distaa3(img, gx, gy, w, c, cx, cy, nx, ny);
        if (d < dist[i] - distancetransform::kEpsilon) {
            distx[i] = static_cast<int16_t>(nx);
            disty[i] = static_cast<int16_t>(ny);
            dist[i] = d;
            changed = true;
        }
    };

    do {
        changed = false;
        // Downward sweep: each row takes from the row above and from its
        // left, then from its right.
        for (int x = 1; x < w; ++x) relax(x, 1, 0);
        for (int x = w - 2; x >= 0; --x) relax(x, -1, 0);
        for (int y = 1; y < h; ++y) {
            const int row = y * w;
            for (int x = 0; x < w; ++x) {
                const int i = row + x;
                if (x > 0) {
                    relax(i, 1, 0);
                    relax(i, 1, 1);
                }
                relax(i, 0, 1);
                if (x < w - 1) relax(i, -1, 1);
            }
            for (int x = w - 2; x >= 0; --x) relax(row + x, -1, 0);
        }
        // Upward sweep: each row takes from the row below and from its
        // right, then from its left.
        for (int y = h - 2; y >= 0; --y) {
            const int row = y * w;
            for (int x = w - 1; x >= 0; --x) {
                const int i = row + x;
                if (x < w - 1) {
                    relax(i, -1, 0);
                    relax(i, -1, -1);
                }
                relax(i, 0, -1);
                if (x > 0) relax(i, 1, -1);
            }
            for (int x = 1; x < w; ++x) relax(row + x, 1, 0);
        }
    } while (changed);
}

}  // namespace cairn
