#pragma once
// The PNG with the glyphs of the frame-statistics labels (999 x 54 RGBA,
// 12 x 32 cells from "." on), held in the program's data.
namespace cairn {

extern const unsigned char cc_fps_images_png[];
unsigned int cc_fps_images_len();

}  // namespace cairn
