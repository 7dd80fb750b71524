#pragma once
// The anti-aliased Euclidean distance transform behind distance-field
// glyphs. Images are W x H doubles, row-major, coverage 0..1 (0 outside,
// 1 inside, between: an edge crossing the pixel).
#include <cstdint>

namespace cairn {

// Unit gradient of the coverage, from a 3 x 3 kernel with weights 1, sqrt 2,
// 1, for the edge pixels that are not on the border; `gx` and `gy` come in
// zeroed and the other pixels keep 0.
void computegradient(const double* img, int w, int h, double* gx, double* gy);

// Distance from the edge inside a pixel of coverage `a` whose edge has
// normal (gx, gy).
double edgedf(double gx, double gy, double a);

// Distance from pixel (xi, yi) away from the edge pixel `c - xc - yc * w`.
double distaa3(const double* img, const double* gximg, const double* gyimg, int w, int c, int xc, int yc, int xi,
               int yi);

// For every pixel, its distance in pixels to the edge (1000000 where the
// image has no edge at all). `distx` and `disty` receive each pixel's
// offset to its nearest edge pixel.
void edtaa3(const double* img, const double* gx, const double* gy, int w, int h, int16_t* distx, int16_t* disty,
            double* dist);

}  // namespace cairn
