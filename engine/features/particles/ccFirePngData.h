#pragma once
// The soft white spot the particle presets draw with (32 x 32 RGBA PNG),
// held in the program's data; cached as "/__firePngData".
namespace cairn {

extern const unsigned char cc_fire_png[];
unsigned int cc_fire_png_len();

}  // namespace cairn
