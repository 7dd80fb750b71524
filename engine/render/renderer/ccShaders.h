#pragma once
// GLSL ES 1.00 sources of the built-in programs. Each relies on the
// precision header and the built-in uniform block that GLProgram puts in
// front of it; the lit 3D sources also expect the light-count defines
// (MAX_DIRECTIONAL_LIGHT_NUM, MAX_POINT_LIGHT_NUM, MAX_SPOT_LIGHT_NUM) and
// optionally USE_NORMAL_MAPPING ahead of them.

namespace cairn {
namespace shaders {

// Vertex stages.
extern const char* const positionTextureColorVert;       // CC_MVPMatrix, colour and texture coordinate
extern const char* const positionTextureColorNoMVPVert;  // CC_PMatrix only: vertices already in world space
extern const char* const positionColorVert;
extern const char* const positionColorPointSizeVert;  // point size from a_texCoord.x, u_alpha
extern const char* const positionTextureVert;
extern const char* const positionTextureNoMVPVert;  // CC_PMatrix only, no colour: white sprites' twin
extern const char* const positionUColorVert;              // u_color, u_pointSize
extern const char* const positionColorLengthTextureVert;  // anti-aliased lines and dots
extern const char* const positionTexture3DVert;
extern const char* const skinPositionTexture3DVert;
extern const char* const positionNormalTexture3DVert;
extern const char* const skinPositionNormalTexture3DVert;
extern const char* const particle3DVert;
extern const char* const skyboxVert;
extern const char* const terrainVert;
extern const char* const cameraClearVert;
extern const char* const radialGradientVert;

// Fragment stages.
extern const char* const vertexColorFrag;
extern const char* const textureFrag;
extern const char* const textureA8ColorFrag;
extern const char* const textureColorFrag;
extern const char* const textureColorAlphaTestFrag;
extern const char* const textureUColorFrag;
extern const char* const colorLengthTextureFrag;
extern const char* const uiGrayScaleFrag;
extern const char* const labelDistanceFieldNormalFrag;
extern const char* const labelDistanceFieldGlowFrag;
extern const char* const labelNormalFrag;
extern const char* const labelNormalNoColorFrag;  // labelNormalFrag for a vertex colour of 1.0
extern const char* const labelOutlineFrag;
extern const char* const greyFrag;
extern const char* const darkFrag;
extern const char* const color3DFrag;
extern const char* const colorTexture3DFrag;
extern const char* const colorNormal3DFrag;
extern const char* const colorNormalTexture3DFrag;
extern const char* const particleTexture3DFrag;
extern const char* const particleColor3DFrag;
extern const char* const skyboxFrag;
extern const char* const terrainFrag;
extern const char* const cameraClearFrag;
extern const char* const etc1AlphaTextureColorFrag;
extern const char* const etc1AlphaTextureGrayFrag;
extern const char* const radialGradientFrag;

}  // namespace shaders
}  // namespace cairn
