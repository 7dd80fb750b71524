/*
 * Plain value types for drawing: colours as bytes or floats, texture coordinates, blend factor
 * pairs, and the interleaved vertices built from them. Colours change form through constructors,
 * float to byte by × 255 truncated and byte to float by ÷ 255, so going from floats to bytes and
 * back can lose precision. The vertex structs hold these types by value, and the size checks near
 * the end stop the build if a member grows.
 */
#pragma once
#include <cstdint>
#include <string>

#include "base/Vec2.h"
#include "base/Vec3.h"

namespace cairn {

// Named ahead because Color3B's constructors take both by reference before either is defined.
struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r, g, b;

    constexpr Color3B() : r(0), g(0), b(0) {}
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // Alpha is dropped.
    explicit Color3B(const Color4B& color);
    // Each channel × 255, truncated.
    explicit Color3B(const Color4F& color);

    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }

    // Declared here and defined below the struct: a constexpr member of the struct's own type
    // needs the complete type, which exists only after the closing brace.
    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

struct Color4B {
    uint8_t r, g, b, a;

    // The default is transparent black, so it does not equal BLACK, whose alpha is 255.
    constexpr Color4B() : r(0), g(0), b(0), a(0) {}
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    constexpr Color4B(const Color3B& color, uint8_t aa) : r(color.r), g(color.g), b(color.b), a(aa) {}
    // Each channel × 255, truncated.
    explicit Color4B(const Color4F& color);

    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
    // The float colour is converted to bytes first.
    bool operator==(const Color4F& o) const;
    bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// Channels are not clamped here. Conversion to bytes keeps the low 8 bits, so 2.0 gives 510 and
// then 254, not 255.
struct Color4F {
    float r, g, b, a;

    constexpr Color4F() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Each channel ÷ 255; alpha as given.
    Color4F(const Color3B& color, float aa);

    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }
    // Each float compared exactly with byte ÷ 255.
    bool operator==(const Color4B& o) const;
    // The operand order matters. Color4B::ORANGE == Color4F::ORANGE is true, since 0.5 × 255 =
    // 127.5 truncates to 127; swapped, 0.5 is compared with 127 ÷ 255, about 0.498, and the result
    // is false.
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

// inline lets every source file that includes this header share one definition, and constexpr
// fixes the values at compile time, so other static initialisers can read them.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

// A texture coordinate.
struct Tex2F {
    float u, v;

    constexpr Tex2F() : u(0.0f), v(0.0f) {}
    constexpr Tex2F(float uu, float vv) : u(uu), v(vv) {}
};

// Source and destination GL blend factors.
struct BlendFunc {
    // There is no constructor, so a local BlendFunc declared without an initialiser holds
    // indeterminate factors.
    unsigned int src;
    unsigned int dst;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    // Orders by src, then by dst on a tie, which gives sorting a consistent key: (1, 0) comes
    // before (1, 0x0303), and both before (0x0302, 1).
    bool operator<(const BlendFunc& o) const { return src < o.src || (src == o.src && dst < o.dst); }

    // (GL_ONE, GL_ZERO): blending off.
    static const BlendFunc DISABLE;
    // (GL_ONE, GL_ONE_MINUS_SRC_ALPHA).
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // (GL_SRC_ALPHA, GL_ONE).
    static const BlendFunc ADDITIVE;
};

inline constexpr BlendFunc BlendFunc::DISABLE{1, 0};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x0303};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x0302, 0x0303};
inline constexpr BlendFunc BlendFunc::ADDITIVE{0x0302, 1};

// 20 bytes: position, colour, texture coordinate.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// 24 bytes: position, colour, texture coordinate.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

struct V2F_C4B_T2F_Triangle {
    V2F_C4B_T2F a;
    V2F_C4B_T2F b;
    V2F_C4B_T2F c;
};

// Vertex order top-left, bottom-left, top-right, bottom-right, drawn as the
// triangles (0, 1, 2) and (3, 2, 1).
struct V3F_C4B_T2F_Quad {
    // Both triangles wind the same way: top-left, bottom-left, top-right, then bottom-right,
    // top-right, bottom-left. Reordering the members would change which corners the indices 0 to 3
    // pick.
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// The sums are 8 + 4 + 8 = 20, 12 + 4 + 8 = 24 and 4 × 24 = 96. A new field, a virtual function or
// padding in a member type would break them here, at compile time, instead of garbling what is
// drawn.
static_assert(sizeof(V2F_C4B_T2F) == 20, "vertex layout is shared with GL");
static_assert(sizeof(V3F_C4B_T2F) == 24, "vertex layout is shared with GL");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "vertex layout is shared with GL");

// Returned by reference by text getters that have nothing.
extern const std::string STD_STRING_EMPTY;

}  // namespace cairn
