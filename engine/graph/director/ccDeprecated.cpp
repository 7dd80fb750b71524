/*
 * Defines the older constant names as copies of, or literals equal to, the current values, and
 * forwards the older matrix calls to the Director. The matrix functions keep no state of their
 * own: they all act on the Director's modelview stack, so they mix with direct calls to that
 * stack.
 */
#include "director/ccDeprecated.h"

#include "director/Director.h"

namespace cairn {

const Vec2 CCPointZero = Vec2::ZERO;
const Size CCSizeZero = Size::ZERO;
const Rect CCRectZero = Rect::ZERO;

const Color3B ccWHITE = Color3B::WHITE;
const Color3B ccYELLOW = Color3B::YELLOW;
const Color3B ccGREEN = Color3B::GREEN;
const Color3B ccBLUE = Color3B::BLUE;
const Color3B ccRED = Color3B::RED;
const Color3B ccMAGENTA = Color3B::MAGENTA;
const Color3B ccBLACK = Color3B::BLACK;
const Color3B ccORANGE = Color3B::ORANGE;
const Color3B ccGRAY = Color3B::GRAY;

const BlendFunc kCCBlendFuncDisable = BlendFunc::DISABLE;

// The text is the lookup key and lacks the kCC prefix of the variable, so changing a string breaks
// the lookup while the code still compiles. The characters are const but the pointers are not.
const char* kCCShader_PositionTextureColor = "ShaderPositionTextureColor";
const char* kCCShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
const char* kCCShader_PositionColor = "ShaderPositionColor";
const char* kCCShader_PositionTexture = "ShaderPositionTexture";
const char* kCCShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
const char* kCCShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
const char* kCCShader_Position_uColor = "ShaderPosition_uColor";
const char* kCCShader_PositionLengthTextureColor = "ShaderPositionLengthTextureColor";

// These must match the names declared in the shader source letter for letter.
const char* kCCUniformPMatrix_s = "CC_PMatrix";
const char* kCCUniformMVMatrix_s = "CC_MVMatrix";
const char* kCCUniformMVPMatrix_s = "CC_MVPMatrix";
const char* kCCUniformTime_s = "CC_Time";
const char* kCCUniformSinTime_s = "CC_SinTime";
const char* kCCUniformCosTime_s = "CC_CosTime";
const char* kCCUniformRandom01_s = "CC_Random01";
const char* kCCUniformSampler_s = "CC_Texture0";
const char* kCCUniformAlphaTestValue = "CC_alpha_value";
const char* kCCAttributeNameColor = "a_color";
const char* kCCAttributeNamePosition = "a_position";
const char* kCCAttributeNameTexCoord = "a_texCoord";

// Forward is negative z, as in a right-handed system where the viewer looks down -z: Up × Right
// gives (0, 0, -1).
const Vec3 ccDirection3Forward(0.0f, 0.0f, -1.0f);
const Vec3 ccDirection3Backward(0.0f, 0.0f, 1.0f);
const Vec3 ccDirection3Up(0.0f, 1.0f, 0.0f);
const Vec3 ccDirection3Down(0.0f, -1.0f, 0.0f);
const Vec3 ccDirection3Left(-1.0f, 0.0f, 0.0f);
const Vec3 ccDirection3Right(1.0f, 0.0f, 0.0f);
const Vec3 ccDirection3Zero(0.0f, 0.0f, 0.0f);
const Vec2 ccDirection2Up(0.0f, 1.0f);
const Vec2 ccDirection2Down(0.0f, -1.0f);
const Vec2 ccDirection2Left(-1.0f, 0.0f);
const Vec2 ccDirection2Right(1.0f, 0.0f);
const Vec2 ccDirection2Zero(0.0f, 0.0f);

namespace cc_deprecated_detail {
// Being const, this sends all four calls below to the same stack.
const MATRIX_STACK_TYPE g_currentStackType = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
}

// Each push needs a matching kmGLPopMatrix, or later drawing inherits the changed matrix.
void kmGLPushMatrix() { Director::getInstance()->pushMatrix(cc_deprecated_detail::g_currentStackType); }

void kmGLPopMatrix() { Director::getInstance()->popMatrix(cc_deprecated_detail::g_currentStackType); }

void kmGLLoadMatrix(const Mat4* matrix) {
    // A null matrix leaves the stack as it was.
    if (!matrix) return;
    Director::getInstance()->loadMatrix(cc_deprecated_detail::g_currentStackType, *matrix);
}

// Combines with the current matrix instead of replacing it, so moves of 1 and then 2 along x add
// up to 3.
void kmGLTranslatef(float x, float y, float z) {
    Mat4 translation;
    Mat4::createTranslation(x, y, z, &translation);
    Director::getInstance()->multiplyMatrix(cc_deprecated_detail::g_currentStackType, translation);
}

}  // namespace cairn
