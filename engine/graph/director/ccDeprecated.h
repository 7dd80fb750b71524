#pragma once
// Older names of current constants, kept for code and scripts written
// against the earlier API. Each is a copy made once at start-up.
#include "base/Geometry.h"
#include "base/Mat4.h"
#include "base/Types.h"
#include "base/Vec2.h"
#include "base/Vec3.h"

namespace cairn {

extern const Vec2 CCPointZero;
extern const Size CCSizeZero;
extern const Rect CCRectZero;

extern const Color3B ccWHITE;
extern const Color3B ccYELLOW;
extern const Color3B ccGREEN;
extern const Color3B ccBLUE;
extern const Color3B ccRED;
extern const Color3B ccMAGENTA;
extern const Color3B ccBLACK;
extern const Color3B ccORANGE;
extern const Color3B ccGRAY;

extern const BlendFunc kCCBlendFuncDisable;

// Keys of the built-in shader programs.
extern const char* kCCShader_PositionTextureColor;
extern const char* kCCShader_PositionTextureColorAlphaTest;
extern const char* kCCShader_PositionColor;
extern const char* kCCShader_PositionTexture;
extern const char* kCCShader_PositionTexture_uColor;
extern const char* kCCShader_PositionTextureA8Color;
extern const char* kCCShader_Position_uColor;
extern const char* kCCShader_PositionLengthTextureColor;

// Uniform and attribute names of the built-in shaders.
extern const char* kCCUniformPMatrix_s;
extern const char* kCCUniformMVMatrix_s;
extern const char* kCCUniformMVPMatrix_s;
extern const char* kCCUniformTime_s;
extern const char* kCCUniformSinTime_s;
extern const char* kCCUniformCosTime_s;
extern const char* kCCUniformRandom01_s;
extern const char* kCCUniformSampler_s;
extern const char* kCCUniformAlphaTestValue;
extern const char* kCCAttributeNameColor;
extern const char* kCCAttributeNamePosition;
extern const char* kCCAttributeNameTexCoord;

// Unit directions.
extern const Vec3 ccDirection3Forward;   // (0, 0, -1)
extern const Vec3 ccDirection3Backward;  // (0, 0, 1)
extern const Vec3 ccDirection3Up;        // (0, 1, 0)
extern const Vec3 ccDirection3Down;      // (0, -1, 0)
extern const Vec3 ccDirection3Left;      // (-1, 0, 0)
extern const Vec3 ccDirection3Right;     // (1, 0, 0)
extern const Vec3 ccDirection3Zero;
extern const Vec2 ccDirection2Up;     // (0, 1)
extern const Vec2 ccDirection2Down;   // (0, -1)
extern const Vec2 ccDirection2Left;   // (-1, 0)
extern const Vec2 ccDirection2Right;  // (1, 0)
extern const Vec2 ccDirection2Zero;

// The older matrix-stack calls, on the Director's modelview stack (the
// stack kind they address never changes). Scripts call them as the globals
// of the same names.
void kmGLPushMatrix();
void kmGLPopMatrix();
void kmGLLoadMatrix(const Mat4* matrix);
void kmGLTranslatef(float x, float y, float z);

}  // namespace cairn
