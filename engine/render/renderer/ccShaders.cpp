/*
 * Holds GLSL sources as constant C strings, the vertex stages first and the fragment stages after
 * them. A vertex and a fragment stage fit together through the names and types of their varyings:
 * v_fragmentColor and v_texCoord in many of the flat stages, TextureCoordOut, ColorOut and the
 * light varyings in the 3D ones. A varying renamed in one stage has to be renamed in its partners,
 * or the program no longer links. The skinned and lit stages are joined at compile time from
 * shared chunks, and the light macros must have the same values in both stages of a program.
 */
#include "renderer/ccShaders.h"

#include <cstddef>

// The sources are plain GLSL ES 1.00. The built-ins (CC_PMatrix,
// CC_MVPMatrix, CC_Texture0 ...) are declared by the block GLProgram puts in
// front of every stage, so none of them is declared here.

namespace cairn {
namespace shaders {

namespace {

// Joins source pieces at compile time, so shared chunks need no copies.
template <size_t N>
constexpr void ccShadersAppend(char* out, size_t& pos, const char (&piece)[N]) {
    // Stops one short of N to leave out the literal's terminating zero. A zero copied between two
    // pieces would end the C string there and cut off the rest of the source.
    for (size_t i = 0; i + 1 < N; ++i) out[pos++] = piece[i];
}

// Owns the joined text. Each N counts its literal's terminating zero, so one is taken off per
// piece and a single one added back: "ab" (3) and "c" (2) give 5 - 2 + 1 = 4 characters, which is
// "abc" and its zero.
template <size_t... N>
struct ccShadersJoined {
    // The empty initialiser is needed: C++17 does not let a constexpr function declare an object
    // that is left uninitialised, and join() does its work on such a local.
    char text[(N + ...) - sizeof...(N) + 1] = {};
    constexpr const char* data() const { return text; }
};

// The lengths are deduced from references to arrays, so a piece must be a literal or a constexpr
// char array; a const char* does not match. The result holds the text itself, so it has to be kept
// in an object with static storage before data() is handed out.
template <size_t... N>
constexpr ccShadersJoined<N...> join(const char (&... pieces)[N]) {
    ccShadersJoined<N...> joined;
    // Shared by all the appends. The comma fold runs them from left to right, so the pieces land
    // in the order of the arguments, each starting where the last one ended.
    size_t pos = 0;
    (ccShadersAppend(joined.text, pos, pieces), ...);
    // By now pos is the sum of the piece lengths without their zeros, the last index of the array.
    joined.text[pos] = '\0';
    return joined;
}

}  // namespace

// ---------------------------------------------------------------- vertex

const char* const positionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Only the projection is applied, so the vertices must arrive already transformed. Drawn with
// untransformed vertices, a node would lose its own position, rotation and scale.
const char* const positionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    // The renderer has already moved the vertices into world space.
    gl_Position = CC_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Writes no v_texCoord, so it can only be linked with a fragment stage that does not read one,
// such as vertexColorFrag.
const char* const positionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The point size travels in a_texCoord.x, so each point can have its own. The colour leaves
// premultiplied: (1, 0.5, 0, 0.5) with u_alpha 0.5 gives alpha 0.25 and (0.25, 0.125, 0, 0.25),
// which suits blending with GL_ONE as the source factor. GL starts uniforms at 0, so nothing shows
// with that blending until u_alpha is set.
const char* const positionColorPointSizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform float u_alpha;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    float alpha = a_color.a * u_alpha;
    v_fragmentColor = vec4(a_color.rgb * alpha, alpha);
}
)";

// Passes no colour on. It goes with fragment stages that read v_texCoord alone, such as
// textureFrag, or that take their colour from a uniform, such as textureUColorFrag.
const char* const positionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// The counterpart of positionTextureVert for vertices that are already transformed; the model-view
// matrix is left out on purpose of the input, not looked up elsewhere.
const char* const positionTextureNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = CC_PMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One colour and one point size serve the whole draw, so changing either means a new draw call. GL
// uses gl_PointSize for points only; lines and triangles ignore it.
const char* const positionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// The coordinate is spelled a_texcoord and v_texcoord here, all in lower case, and GLSL names are
// case sensitive: a lookup of a_texCoord does not find it. Its partner is colorLengthTextureFrag,
// which reads the coordinate as a place relative to a circle's centre. The colour is premultiplied
// after u_alpha has scaled its alpha.
const char* const positionColorLengthTextureVert = R"(
#ifdef GL_ES
precision lowp float;
#endif
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
uniform float u_alpha;
varying vec4 v_color;
#ifdef GL_ES
varying mediump vec2 v_texcoord;
#else
varying vec2 v_texcoord;
#endif

void main()
{
    float alpha = a_color.a * u_alpha;
    v_color = vec4(a_color.rgb * alpha, alpha);
    v_texcoord = a_texcoord;
    gl_Position = CC_MVPMatrix * a_position;
}
)";

// The vertical coordinate is flipped, so 0.25 in the mesh samples at 0.75. A mesh whose
// coordinates were flipped beforehand would come out upside down.
const char* const positionTexture3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Joint j owns palette rows 3j .. 3j+2. The first influence always counts;
// each further one only while every weight before it (from the second on)
// is positive.
constexpr char kSkinningChunk[] = R"(
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

void skinningRows(out vec4 row0, out vec4 row1, out vec4 row2)
{
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    for (int k = 0; k < 4; ++k)
    {
        float weight = a_blendWeight[k];
        if (k > 0 && weight <= 0.0)
            break;
        int first = int(a_blendIndex[k]) * 3;
        row0 += u_matrixPalette[first] * weight;
        row1 += u_matrixPalette[first + 1] * weight;
        row2 += u_matrixPalette[first + 2] * weight;
    }
}

vec4 skinPoint(vec3 p, vec4 row0, vec4 row1, vec4 row2)
{
    vec4 h = vec4(p, 1.0);
    return vec4(dot(h, row0), dot(h, row1), dot(h, row2), 1.0);
}

vec3 skinDirection(vec3 d, vec4 row0, vec4 row1, vec4 row2)
{
    vec4 h = vec4(d, 0.0);
    return vec3(dot(h, row0), dot(h, row1), dot(h, row2));
}
)";

// The chunk comes first because GLSL needs a function declared before main() calls it. Joint 5,
// for example, reads palette rows 15, 16 and 17. The weights are not normalised here, while
// skinPoint sets w to 1, so they have to add up to 1: a sum of 0.5 would pull the vertex halfway
// to the origin.
constexpr auto kSkinPositionTexture3DVertSource = join(kSkinningChunk, R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;

void main()
{
    vec4 row0, row1, row2;
    skinningRows(row0, row1, row2);
    gl_Position = CC_MVPMatrix * skinPoint(a_position, row0, row1, row2);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)");
// The joined object has static storage, so this address is a constant and stays valid for the
// whole run.
const char* const skinPositionTexture3DVert = kSkinPositionTexture3DVertSource.data();

// What the lit vertex stages hand the fragment stage. With normal mapping
// every direction is expressed in the tangent frame (T, B, N) of the vertex.
constexpr char kLightVertexChunk[] = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0)
#define CC_HAS_LIGHTS 1
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying mediump vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying mediump vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying mediump vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
varying mediump vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#else
#ifdef CC_HAS_LIGHTS
varying mediump vec3 v_normal;
#endif
#endif

void passLighting(vec3 eye, vec3 normal, vec3 tangent, vec3 binormal)
{
#ifdef USE_NORMAL_MAPPING
    vec3 T = normalize(CC_NormalMatrix * tangent);
    vec3 B = normalize(CC_NormalMatrix * binormal);
    vec3 N = normalize(CC_NormalMatrix * normal);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)
    {
        vec3 d = u_DirLightSourceDirection[i];
        v_dirLightDirection[i] = vec3(dot(T, d), dot(B, d), dot(N, d));
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
    {
        vec3 d = u_PointLightSourcePosition[i] - eye;
        v_vertexToPointLightDirection[i] = vec3(dot(T, d), dot(B, d), dot(N, d));
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
    {
        vec3 d = u_SpotLightSourcePosition[i] - eye;
        v_vertexToSpotLightDirection[i] = vec3(dot(T, d), dot(B, d), dot(N, d));
        vec3 s = u_SpotLightSourceDirection[i];
        v_spotLightDirection[i] = vec3(dot(T, s), dot(B, s), dot(N, s));
    }
#endif
#else
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eye;
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eye;
#endif
#ifdef CC_HAS_LIGHTS
    v_normal = CC_NormalMatrix * normal;
#endif
#endif
}
)";

// The chunk tests the MAX_..._LIGHT_NUM macros, and GLSL ES treats an undefined name in #if as an
// error, so all three must be defined ahead of this source, as 0 when there are no such lights.
// The eye-space position is worked out once and used for both the lights and the projection, so
// light positions have to be given in eye space too. Without normal mapping passLighting ignores
// the two zero vectors.
constexpr auto kPositionNormalTexture3DVertSource = join(kLightVertexChunk, R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
varying vec2 TextureCoordOut;

void main()
{
    vec4 eyePosition = CC_MVMatrix * a_position;
#ifdef USE_NORMAL_MAPPING
    passLighting(eyePosition.xyz, a_normal, a_tangent, a_binormal);
#else
    passLighting(eyePosition.xyz, a_normal, vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * eyePosition;
}
)");
const char* const positionNormalTexture3DVert = kPositionNormalTexture3DVertSource.data();

// Skinning comes first and the model-view matrix after it, so the lights see the posed mesh.
// Normals, tangents and binormals go through skinDirection, whose w of 0 keeps the joints'
// translation out of them. Without lights the normal is not skinned at all, which saves that work
// for each vertex.
constexpr auto kSkinPositionNormalTexture3DVertSource = join(kSkinningChunk, kLightVertexChunk, R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
varying vec2 TextureCoordOut;

void main()
{
    vec4 row0, row1, row2;
    skinningRows(row0, row1, row2);
    vec4 eyePosition = CC_MVMatrix * skinPoint(a_position, row0, row1, row2);
#ifdef CC_HAS_LIGHTS
    vec3 normal = skinDirection(a_normal, row0, row1, row2);
#ifdef USE_NORMAL_MAPPING
    passLighting(eyePosition.xyz, normal, skinDirection(a_tangent, row0, row1, row2),
                 skinDirection(a_binormal, row0, row1, row2));
#else
    passLighting(eyePosition.xyz, normal, vec3(0.0), vec3(0.0));
#endif
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * eyePosition;
}
)");
const char* const skinPositionNormalTexture3DVert = kSkinPositionNormalTexture3DVertSource.data();

// Uses the projection alone, so the particles' corners must already be transformed by the caller.
// The colour is passed on as it is, to be multiplied by u_color in the fragment stage.
const char* const particle3DVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * a_position;
}
)";

// With z and w both 1 the depth after the division is 1, the far end. Against a buffer cleared to
// 1 a depth test of GL_LESS would reject every pixel, so drawing needs GL_LEQUAL or a similar
// test. The position is used as clip coordinates directly, so the mesh has to cover -1 to 1; only
// the lookup direction turns with u_cameraRot.
const char* const skyboxVert = R"(
uniform mat4 u_cameraRot;
attribute vec3 a_position;
varying vec3 v_reflect;

void main()
{
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    // On the far plane, behind everything else.
    gl_Position = vec4(a_position.x, a_position.y, 1.0, 1.0);
}
)";

// The normal is passed on without any matrix, so terrainFrag's u_lightDir has to be given in the
// same space as the mesh's normals. Rotating the node does not turn the shading with it.
const char* const terrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
varying mediump vec3 v_normal;
#else
varying vec2 v_texCoord;
varying vec3 v_normal;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// The corners are clip coordinates already and no matrix is applied. As w is 1, depth is in clip
// range too: with GL's default depth range, -1 writes 0, 0 writes 0.5 and 1 writes 1.
const char* const cameraClearVert = R"(
uniform float depth;
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
varying lowp vec4 v_color;
#else
varying vec2 v_texCoord;
varying vec4 v_color;
#endif

void main()
{
    gl_Position = vec4(a_position.x, a_position.y, depth, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// The varying holds the position before the matrix, so the centre and radius in radialGradientFrag
// are in the node's own units and the gradient scales and turns with the node.
const char* const radialGradientVert = R"(
attribute vec4 a_position;
// Positions in points reach far beyond the lowp range.
#ifdef GL_ES
varying mediump vec4 v_position;
#else
varying vec4 v_position;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_position = a_position;
}
)";

// -------------------------------------------------------------- fragment

const char* const vertexColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Shows the texture unchanged. No vertex colour is read, so tint and opacity given through
// vertices have no effect with it.
const char* const textureFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

// The texture gives coverage only and the colour comes from the vertex. The colour is not
// multiplied by the resulting alpha: vertex alpha 0.5 and texel alpha 0.5 give 0.25 with the full
// colour, which calls for GL_SRC_ALPHA as the source factor.
const char* const textureA8ColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// All four channels are multiplied. For a premultiplied texture the vertex colour has to be
// premultiplied as well, or fading would lower alpha and leave the colour too bright.
const char* const textureColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

// The test looks at the texel's own alpha, before the vertex colour, so fading a node does not
// change which pixels are cut. An equal value is discarded too: a limit of 0 drops fully
// transparent texels, and a limit of 1 drops everything. A discarded pixel writes no depth or
// stencil either, so the cut shape can serve as a mask.
const char* const textureColorAlphaTestFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform float CC_alpha_value;

void main()
{
    vec4 texColor = texture2D(CC_Texture0, v_texCoord);
    if ( texColor.a <= CC_alpha_value )
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const textureUColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";

// The step has a hard edge. A coordinate of (0.6, 0.6) has length 0.85 and is drawn, (0.8, 0.8)
// has 1.13 and becomes zero in all channels; a length of exactly 1 still counts as inside.
const char* const colorLengthTextureFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
varying vec2 v_texcoord;

void main()
{
    // Inside the unit circle of the texture coordinate, nothing outside.
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The weights add up to 1, so white stays white, while pure green becomes 0.7152. The vertex
// colour is applied before the weighting, so a tint changes the brightness but never shows as a
// colour. Alpha is kept.
const char* const uiGrayScaleFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 c = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
    gl_FragColor.xyz = vec3(0.2126*c.r + 0.7152*c.g + 0.0722*c.b);
    gl_FragColor.w = c.w;
}
)";

// A distance of 0.5 is the glyph's edge, softened from 0.46 to 0.54: 0.5 gives half coverage and
// 0.52 about 0.84. The width is in units of the distance field, not in pixels, so the soft band
// grows as the text is enlarged.
const char* const labelDistanceFieldNormalFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(CC_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// Inside the edge the text colour wins, outside it the effect colour. The glow starts where
// sqrt(dist) passes 0.5, at a distance of 0.25, and grows inwards: at 0.36 the text's share is 0
// and the glow's about 0.10. The larger of the two sets the alpha, so the glow cannot thin out the
// text.
const char* const labelDistanceFieldGlowFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(CC_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// The glyph texture's alpha is taken as coverage and its colour channels are ignored. The colour
// stays unmultiplied by that coverage.
const char* const labelNormalFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// The same as labelNormalFrag without the vertex colour, so any tint or opacity has to be worked
// into u_textColor by the caller.
const char* const labelNormalNoColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = vec4(u_textColor.rgb, u_textColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// The texture holds two shapes, the glyph in alpha and the outline in red. The outline pass takes
// the glyph's share out, so a texel with glyph 0.25 and outline 1 gives 0.75 and the two passes
// meet without covering each other. The shadow uses the whole outline shape. Any value other than
// 0 and 1 draws the shadow.
const char* const labelOutlineFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
// 0 text, 1 outline, 2 shadow
#ifdef GL_ES
uniform lowp int u_effectType;
#else
uniform int u_effectType;
#endif

void main()
{
    vec4 texSample = texture2D(CC_Texture0, v_texCoord);
    float fontAlpha = texSample.a;
    float outlineAlpha = texSample.r;
    if (u_effectType == 0)
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    else if (u_effectType == 1)
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    else
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha);
}
)";

// An opaque white texel under vertex colour (0.5, 0.5, 0.5, 1) has luminance 0.5, mixed half and
// half with the flat 0.3 to give 0.4. A red of 1 shows luminance alone, a red of 0 the flat grey
// alone. The separate alpha texture is read from its alpha channel, unlike the etc1 stages, which
// read red. The grey is multiplied by the final alpha.
const char* const greyFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform int CC_useAlphaTexture;

void main()
{
    vec4 texColor = texture2D(CC_Texture0, v_texCoord);
    if (CC_useAlphaTexture > 0)
        texColor.a = texture2D(CC_Texture1, v_texCoord).a;
    texColor.rgb = texColor.rgb * v_fragmentColor.rgb;
    float grey = dot(texColor.rgb, vec3(0.299, 0.587, 0.114));
    // The red channel of the vertex colour weighs luminance against a flat grey.
    float alpha = v_fragmentColor.r;
    vec3 color1 = vec3(0.3, 0.3, 0.3);
    vec3 grey1 = grey * alpha + (1.0 - alpha) * color1;
    gl_FragColor = vec4(grey1 * v_fragmentColor.a * texColor.a, texColor.a * v_fragmentColor.a);
}
)";

// Scales the colour to three quarters and keeps alpha, so white becomes 0.75. The vertex colour
// takes no part in the result.
const char* const darkFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 c = texture2D(CC_Texture0, v_texCoord);
    float greyNum = 0.75;
    gl_FragColor = vec4(c.r * greyNum, c.g * greyNum, c.b * greyNum, c.a);
}
)";

// Gives each pixel the one colour set for the draw, with no light and no texture.
const char* const color3DFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 DestinationColor;
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// Samples with the coordinate the vertex stage has already flipped, so it must not be flipped
// again here.
const char* const colorTexture3DFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec2 TextureCoordOut;
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color;
}
)";

// The light sums of the lit fragment stages. Directions and distances
// are mediump whatever the stage's default: they are in eye units.
constexpr char kLightFragmentChunk[] = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0)
#define CC_HAS_LIGHTS 1
#endif
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying mediump vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#else
uniform mediump vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform mediump float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying mediump vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform mediump float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform mediump float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform mediump float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying mediump vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying mediump vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#else
uniform mediump vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
#if defined(CC_HAS_LIGHTS) && !defined(USE_NORMAL_MAPPING)
varying mediump vec3 v_normal;
#endif
uniform vec3 u_AmbientLightSourceColor;

vec3 lighting(mediump vec3 n, mediump vec3 l, vec3 c, float a)
{
    return c * max(dot(n, l), 0.0) * a;
}

vec4 combinedLight(mediump vec3 normal)
{
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)
    {
#ifdef USE_NORMAL_MAPPING
        mediump vec3 l = normalize(v_dirLightDirection[i] * 2.0);
#else
        mediump vec3 l = normalize(u_DirLightSourceDirection[i] * 2.0);
#endif
        combined.rgb += lighting(normal, -l, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
    {
        mediump vec3 q = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float a = clamp(1.0 - dot(q, q), 0.0, 1.0);
        combined.rgb += lighting(normal, normalize(v_vertexToPointLightDirection[i]), u_PointLightSourceColor[i], a);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
    {
        mediump vec3 q = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float a = clamp(1.0 - dot(q, q), 0.0, 1.0);
        mediump vec3 v = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        mediump vec3 s = normalize(v_spotLightDirection[i] * 2.0);
#else
        mediump vec3 s = normalize(u_SpotLightSourceDirection[i] * 2.0);
#endif
        a *= smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i], dot(s, -v));
        a = clamp(a, 0.0, 1.0);
        combined.rgb += lighting(normal, v, u_SpotLightSourceColor[i], a);
    }
#endif
    return combined;
}
)";

// The precision line has to come before the chunk, since a GLSL ES fragment stage has no default
// precision for floats and the chunk declares some without one. With lights on this main() reads
// v_normal, which the chunk declares only without USE_NORMAL_MAPPING, so that macro must stay
// undefined for this source. With no lights the ambient colour is left out too, and the result is
// plain u_color.
constexpr auto kColorNormal3DFragSource = join(R"(
#ifdef GL_ES
precision lowp float;
#endif
)",
                                               kLightFragmentChunk, R"(
uniform vec4 u_color;

void main()
{
#ifdef CC_HAS_LIGHTS
    gl_FragColor = u_color * combinedLight(normalize(v_normal));
#else
    gl_FragColor = u_color;
#endif
}
)");
const char* const colorNormal3DFrag = kColorNormal3DFragSource.data();

// A normal map's 0 to 1 is spread to -1 to 1, so (0.5, 0.5, 1) means straight out of the surface.
// That normal is in the tangent frame, as are the light directions the vertex stage passes under
// the same macro. Point and spot lights fade with the square of distance over range: at 5 units of
// a range of 10 the factor is 1 - 0.25 = 0.75, and past the range it is 0. The light's alpha is 1,
// so opacity comes from the texture and u_color.
constexpr auto kColorNormalTexture3DFragSource = join(R"(
#ifdef GL_ES
precision lowp float;
#endif
)",
                                                      kLightFragmentChunk, R"(
uniform vec4 u_color;
varying vec2 TextureCoordOut;
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#endif

void main()
{
#ifdef CC_HAS_LIGHTS
#ifdef USE_NORMAL_MAPPING
    mediump vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
    mediump vec3 normal = normalize(v_normal);
#endif
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color * combinedLight(normal);
#else
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color;
#endif
}
)");
const char* const colorNormalTexture3DFrag = kColorNormalTexture3DFragSource.data();

// The particle's own colour and the draw's u_color both multiply the texel, so either one can fade
// it.
const char* const particleTexture3DFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// For particles without a texture; the coordinate that particle3DVert also writes is simply not
// read, which GLSL allows.
const char* const particleColor3DFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 ColorOut;
uniform vec4 u_color;

void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// A cube map lookup depends on the direction only and not on its length, so v_reflect needs no
// normalising.
const char* const skyboxFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// u_lightDir points from the light to the ground, hence the minus sign. With an alpha map, red,
// green and blue weigh the first three textures and 1 - alpha the fourth: (1, 0, 0, 1) shows the
// first alone. The weights are not normalised, so the map should make them add up to 1. A detail
// size of 30 tiles a texture 30 times across the coordinate range if its wrap mode repeats. The
// alpha map and light map always use the untiled coordinate.
const char* const terrainFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform vec3 u_color;
varying vec2 v_texCoord;
varying vec3 v_normal;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;

void main()
{
    vec4 light = vec4(1.0, 1.0, 1.0, 1.0);
    if (u_has_light_map > 0)
        light = texture2D(u_lightMap, v_texCoord);
    float factor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0)
    {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * light * factor;
    }
    else
    {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r
                   + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g
                   + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b
                   + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * light.rgb * factor, 1.0);
    }
}
)";

// Puts out the vertex colour untouched; the depth that goes with it was set by cameraClearVert.
const char* const cameraClearFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    gl_FragColor = v_color;
}
)";

// ETC1 stores no alpha, so a second texture carries it and must be bound to CC_Texture1. Both are
// read at the same coordinate and so need the same layout. The colour is premultiplied here: (1,
// 0.5, 0) with alpha 0.5 becomes (0.5, 0.25, 0, 0.5).
const char* const etc1AlphaTextureColorFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    // The alpha lives in the red channel of the companion texture.
    vec4 texColor = vec4(texture2D(CC_Texture0, v_texCoord).rgb, texture2D(CC_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    gl_FragColor = v_fragmentColor * texColor;
}
)";

// The colour is multiplied by alpha before the grey is taken. The weights are a plain sum, so the
// grey comes out premultiplied as well and blends like etc1AlphaTextureColorFrag.
const char* const etc1AlphaTextureGrayFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 texColor = texture2D(CC_Texture0, v_texCoord);
    texColor.a = texture2D(CC_Texture1, v_texCoord).r;
    texColor.rgb *= texColor.a;
    texColor = v_fragmentColor * texColor;
    gl_FragColor.rgb = vec3(0.2126 * texColor.r + 0.7152 * texColor.g + 0.0722 * texColor.b);
    gl_FragColor.a = texColor.a;
}
)";

// Distance is measured in radii, so u_radius must be above 0. Up to u_expand the start colour is
// solid, then it blends to the end colour at the rim: with u_expand 0.5, a distance of 0.75 lies
// halfway. When u_expand is 1 the first branch takes the whole circle, which keeps the division by
// 1 - u_expand from being reached with 0. Outside the circle the pixel is fully transparent.
const char* const radialGradientFrag = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform vec4 u_startColor;
uniform vec4 u_endColor;
uniform vec2 u_center;
uniform float u_radius;
uniform float u_expand;
varying vec4 v_position;

void main()
{
    float d = distance(v_position.xy, u_center) / u_radius;
    if (d <= 1.0)
    {
        if (d <= u_expand)
            gl_FragColor = u_startColor;
        else
            gl_FragColor = mix(u_startColor, u_endColor, (d - u_expand) / (1.0 - u_expand));
    }
    else
    {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
    }
}
)";

}  // namespace shaders
}  // namespace cairn
