// The older label classes for scripts written against them: cc.LabelBMFont
// and cc.LabelTTF, shaped like the generated wrappers except that setters
// give nothing back. Registered by the deprecated registration.
#include <new>
#include <string>
#include <typeinfo>

#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/lua_cairn_deprecated.h"
#include "text/LabelBMFont.h"
#include "text/LabelTTF.h"

namespace cairn {
namespace deprecated_labels {

template <class T>
int construct(lua_State* L, const char* luaType, const char* name) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, name, argc, 0);
    T* label = new (std::nothrow) T();
    if (!label) return 0;
    label->autorelease();
    bindings::pushObject(L, luaType, label);
    return 1;
}

}  // namespace deprecated_labels
}  // namespace cairn

#define CAIRN_DL_SELF(Cls, fn)                                                                \
    auto* cobj = cairn::bindings::self<cairn::Cls>(L, "cc." #Cls, "lua_cairn_" #Cls "_" #fn); \
    const int argc = lua_gettop(L) - 1;                                                       \
    static_cast<void>(cobj);                                                                  \
    static_cast<void>(argc)
#define CAIRN_DL_COUNT(Cls, fn, n) \
    if (argc != (n))               \
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc." #Cls ":" #fn, argc, (n))

// A setter of one converted argument: nothing back.
#define CAIRN_DL_SETTER(Cls, fn, Type, convert) \
    int lua_cairn_##Cls##_##fn(lua_State* L) {  \
        CAIRN_DL_SELF(Cls, fn);                 \
        CAIRN_DL_COUNT(Cls, fn, 1);             \
        Type value{};                           \
        if (!convert(L, 2, &value)) return 0;   \
        cobj->fn(value);                        \
        return 0;                               \
    }
#define CAIRN_DL_GETTER(Cls, fn, push)         \
    int lua_cairn_##Cls##_##fn(lua_State* L) { \
        CAIRN_DL_SELF(Cls, fn);                \
        CAIRN_DL_COUNT(Cls, fn, 0);            \
        push(L, cobj->fn());                   \
        return 1;                              \
    }

namespace cairn {
namespace deprecated_labels {

inline void pushStr(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
inline void pushBool(lua_State* L, bool b) { lua_pushboolean(L, b); }
inline void pushNum(lua_State* L, double v) { lua_pushnumber(L, v); }
template <class E>
void pushEnum(lua_State* L, E v) {
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int>(v)));
}
bool toFloat(lua_State* L, int lo, float* out) {
    double d = 0;
    if (!luaval_to_number(L, lo, &d)) return false;
    *out = static_cast<float>(d);
    return true;
}
bool toHAlign(lua_State* L, int lo, TextHAlignment* out) {
    int v = 0;
    if (!luaval_to_int32(L, lo, &v)) return false;
    *out = static_cast<TextHAlignment>(v);
    return true;
}
bool toVAlign(lua_State* L, int lo, TextVAlignment* out) {
    int v = 0;
    if (!luaval_to_int32(L, lo, &v)) return false;
    *out = static_cast<TextVAlignment>(v);
    return true;
}
bool toBool(lua_State* L, int lo, bool* out) { return luaval_to_boolean(L, lo, out); }
bool toStr(lua_State* L, int lo, std::string* out) { return luaval_to_std_string(L, lo, out); }
bool toSize(lua_State* L, int lo, Size* out) { return luaval_to_size(L, lo, out); }
bool toFontDef(lua_State* L, int lo, FontDefinition* out) { return luaval_to_fontdefinition(L, lo, out); }

// The optional trailing "update texture" flag of the LabelTTF effects.
bool optionalFlag(lua_State* L, int lo, int argc, int at, bool* out) {
    *out = true;
    if (argc < at) return true;
    return luaval_to_boolean(L, lo, out);
}

template <class T>
int setBlend(lua_State* L, T* cobj, const char* name, const char* wrapper) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, name, argc, 1);
    BlendFunc func{};
    if (!luaval_to_blendfunc(L, 2, &func)) {
        tolua_Error err{};
        err.index = 2;
        err.array = 0;
        err.type = "BlendFunc";
        const std::string text = std::string("invalid arguments in function '") + wrapper + "'";
        tolua_error(L, text.c_str(), &err);
        return 0;
    }
    cobj->setBlendFunc(func);
    return 0;
}

}  // namespace deprecated_labels
}  // namespace cairn

// ---- cc.LabelBMFont

int lua_cairn_LabelBMFont_constructor(lua_State* L) {
    return cairn::deprecated_labels::construct<cairn::LabelBMFont>(L, "cc.LabelBMFont", "cc.LabelBMFont:new");
}

int lua_cairn_LabelBMFont_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) {
        object_to_luaval(L, "cc.LabelBMFont", cairn::LabelBMFont::create());
        return 1;
    }
    if (argc >= 2 && argc <= 5) {
        std::string text, font;
        double width = 0;
        int alignment = 0;
        cairn::Vec2 offset = cairn::Vec2::ZERO;
        bool ok = luaval_to_std_string(L, 2, &text) && luaval_to_std_string(L, 3, &font);
        if (ok && argc >= 3) ok = luaval_to_number(L, 4, &width);
        if (ok && argc >= 4) ok = luaval_to_int32(L, 5, &alignment);
        if (ok && argc >= 5) ok = luaval_to_vec2(L, 6, &offset);
        if (ok) {
            object_to_luaval(L, "cc.LabelBMFont",
                             cairn::LabelBMFont::create(text, font, static_cast<float>(width),
                                                        static_cast<cairn::TextHAlignment>(alignment), offset));
            return 1;
        }
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.LabelBMFont:create", argc, 2);
}

int lua_cairn_LabelBMFont_initWithString(lua_State* L) {
    CAIRN_DL_SELF(LabelBMFont, initWithString);
    if (argc < 2 || argc > 5)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.LabelBMFont:initWithString", argc,
                                           2);
    std::string text, font;
    double width = 0;
    int alignment = 0;
    cairn::Vec2 offset = cairn::Vec2::ZERO;
    if (!luaval_to_std_string(L, 2, &text) || !luaval_to_std_string(L, 3, &font)) return 0;
    if (argc >= 3 && !luaval_to_number(L, 4, &width)) return 0;
    if (argc >= 4 && !luaval_to_int32(L, 5, &alignment)) return 0;
    if (argc >= 5 && !luaval_to_vec2(L, 6, &offset)) return 0;
    lua_pushboolean(L, cobj->initWithString(text, font, static_cast<float>(width),
                                            static_cast<cairn::TextHAlignment>(alignment), offset));
    return 1;
}

CAIRN_DL_SETTER(LabelBMFont, setString, std::string, cairn::deprecated_labels::toStr)
CAIRN_DL_GETTER(LabelBMFont, getString, cairn::deprecated_labels::pushStr)
CAIRN_DL_GETTER(LabelBMFont, getFntFile, cairn::deprecated_labels::pushStr)
CAIRN_DL_SETTER(LabelBMFont, setAlignment, cairn::TextHAlignment, cairn::deprecated_labels::toHAlign)
CAIRN_DL_SETTER(LabelBMFont, setWidth, float, cairn::deprecated_labels::toFloat)
CAIRN_DL_SETTER(LabelBMFont, setLineBreakWithoutSpace, bool, cairn::deprecated_labels::toBool)
CAIRN_DL_SETTER(LabelBMFont, setOpacityModifyRGB, bool, cairn::deprecated_labels::toBool)
CAIRN_DL_GETTER(LabelBMFont, isOpacityModifyRGB, cairn::deprecated_labels::pushBool)
CAIRN_DL_GETTER(LabelBMFont, getBlendFunc, blendfunc_to_luaval)

int lua_cairn_LabelBMFont_setFntFile(lua_State* L) {
    CAIRN_DL_SELF(LabelBMFont, setFntFile);
    if (argc != 1 && argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.LabelBMFont:setFntFile", argc, 1);
    std::string font;
    cairn::Vec2 offset = cairn::Vec2::ZERO;
    if (!luaval_to_std_string(L, 2, &font)) return 0;
    if (argc == 2 && !luaval_to_vec2(L, 3, &offset)) return 0;
    cobj->setFntFile(font, offset);
    return 0;
}

int lua_cairn_LabelBMFont_getLetter(lua_State* L) {
    CAIRN_DL_SELF(LabelBMFont, getLetter);
    CAIRN_DL_COUNT(LabelBMFont, getLetter, 1);
    int index = 0;
    if (!luaval_to_int32(L, 2, &index)) return 0;
    object_to_luaval(L, "cc.Sprite", cobj->getLetter(index));
    return 1;
}

int lua_cairn_LabelBMFont_setBlendFunc(lua_State* L) {
    CAIRN_DL_SELF(LabelBMFont, setBlendFunc);
    return cairn::deprecated_labels::setBlend(L, cobj, "cc.LabelBMFont:setBlendFunc",
                                              "lua_cairn_LabelBMFont_setBlendFunc");
}

// ---- cc.LabelTTF

int lua_cairn_LabelTTF_constructor(lua_State* L) {
    return cairn::deprecated_labels::construct<cairn::LabelTTF>(L, "cc.LabelTTF", "cc.LabelTTF:new");
}

namespace cairn {
namespace deprecated_labels {

// (text, font, size [, dimensions [, horizontal [, vertical]]]) from
// argument 2; false when any given one does not convert.
struct TTFArgs {
    std::string text, font;
    double size = 0;
    Size dimensions = Size::ZERO;
    int h = 0, v = 0;
};
bool toTTFArgs(lua_State* L, int argc, TTFArgs* a) {
    if (!luaval_to_std_string(L, 2, &a->text) || !luaval_to_std_string(L, 3, &a->font) ||
        !luaval_to_number(L, 4, &a->size))
        return false;
    if (argc >= 4 && !luaval_to_size(L, 5, &a->dimensions)) return false;
    if (argc >= 5 && !luaval_to_int32(L, 6, &a->h)) return false;
    if (argc >= 6 && !luaval_to_int32(L, 7, &a->v)) return false;
    return true;
}

}  // namespace deprecated_labels
}  // namespace cairn

int lua_cairn_LabelTTF_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) {
        object_to_luaval(L, "cc.LabelTTF", cairn::LabelTTF::create());
        return 1;
    }
    if (argc >= 3 && argc <= 6) {
        cairn::deprecated_labels::TTFArgs a;
        a.h = 1;
        if (cairn::deprecated_labels::toTTFArgs(L, argc, &a)) {
            object_to_luaval(L, "cc.LabelTTF",
                             cairn::LabelTTF::create(a.text, a.font, static_cast<float>(a.size), a.dimensions,
                                                     static_cast<cairn::TextHAlignment>(a.h),
                                                     static_cast<cairn::TextVAlignment>(a.v)));
            return 1;
        }
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.LabelTTF:create", argc, 3);
}

int lua_cairn_LabelTTF_createWithFontDefinition(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static,
                                           "cc.LabelTTF:createWithFontDefinition", argc, 2);
    std::string text;
    cairn::FontDefinition def;
    if (!luaval_to_std_string(L, 2, &text) || !luaval_to_fontdefinition(L, 3, &def))
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload,
                                           "cc.LabelTTF:createWithFontDefinition", argc, 2);
    object_to_luaval(L, "cc.LabelTTF", cairn::LabelTTF::createWithFontDefinition(text, def));
    return 1;
}

int lua_cairn_LabelTTF_initWithString(lua_State* L) {
    CAIRN_DL_SELF(LabelTTF, initWithString);
    if (argc < 3 || argc > 6)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.LabelTTF:initWithString", argc,
                                           3);
    cairn::deprecated_labels::TTFArgs a;
    if (!cairn::deprecated_labels::toTTFArgs(L, argc, &a)) return 0;
    lua_pushboolean(
        L, cobj->initWithString(a.text, a.font, static_cast<float>(a.size), a.dimensions,
                                static_cast<cairn::TextHAlignment>(a.h), static_cast<cairn::TextVAlignment>(a.v)));
    return 1;
}

int lua_cairn_LabelTTF_initWithStringAndTextDefinition(lua_State* L) {
    CAIRN_DL_SELF(LabelTTF, initWithStringAndTextDefinition);
    CAIRN_DL_COUNT(LabelTTF, initWithStringAndTextDefinition, 2);
    std::string text;
    cairn::FontDefinition def;
    if (!luaval_to_std_string(L, 2, &text) || !luaval_to_fontdefinition(L, 3, &def)) return 0;
    lua_pushboolean(L, cobj->initWithStringAndTextDefinition(text, def));
    return 1;
}

CAIRN_DL_SETTER(LabelTTF, setString, std::string, cairn::deprecated_labels::toStr)
CAIRN_DL_GETTER(LabelTTF, getString, cairn::deprecated_labels::pushStr)
CAIRN_DL_SETTER(LabelTTF, setFontName, std::string, cairn::deprecated_labels::toStr)
CAIRN_DL_GETTER(LabelTTF, getFontName, cairn::deprecated_labels::pushStr)
CAIRN_DL_SETTER(LabelTTF, setFontSize, float, cairn::deprecated_labels::toFloat)
CAIRN_DL_GETTER(LabelTTF, getFontSize, cairn::deprecated_labels::pushNum)
CAIRN_DL_SETTER(LabelTTF, setDimensions, cairn::Size, cairn::deprecated_labels::toSize)
CAIRN_DL_GETTER(LabelTTF, getDimensions, size_to_luaval)
CAIRN_DL_SETTER(LabelTTF, setHorizontalAlignment, cairn::TextHAlignment, cairn::deprecated_labels::toHAlign)
CAIRN_DL_GETTER(LabelTTF, getHorizontalAlignment, cairn::deprecated_labels::pushEnum)
CAIRN_DL_SETTER(LabelTTF, setVerticalAlignment, cairn::TextVAlignment, cairn::deprecated_labels::toVAlign)
CAIRN_DL_GETTER(LabelTTF, getVerticalAlignment, cairn::deprecated_labels::pushEnum)
CAIRN_DL_SETTER(LabelTTF, setTextDefinition, cairn::FontDefinition, cairn::deprecated_labels::toFontDef)
CAIRN_DL_GETTER(LabelTTF, getTextDefinition, fontdefinition_to_luaval)
CAIRN_DL_SETTER(LabelTTF, setFlippedX, bool, cairn::deprecated_labels::toBool)
CAIRN_DL_SETTER(LabelTTF, setFlippedY, bool, cairn::deprecated_labels::toBool)
CAIRN_DL_GETTER(LabelTTF, getBlendFunc, blendfunc_to_luaval)

int lua_cairn_LabelTTF_setFontFillColor(lua_State* L) {
    CAIRN_DL_SELF(LabelTTF, setFontFillColor);
    if (argc != 1 && argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.LabelTTF:setFontFillColor", argc,
                                           1);
    cairn::Color3B color;
    bool update = true;
    if (!luaval_to_color3b(L, 2, &color) || !cairn::deprecated_labels::optionalFlag(L, 3, argc, 2, &update)) return 0;
    cobj->setFontFillColor(color, update);
    return 0;
}

int lua_cairn_LabelTTF_enableShadow(lua_State* L) {
    CAIRN_DL_SELF(LabelTTF, enableShadow);
    if (argc != 3 && argc != 4)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.LabelTTF:enableShadow", argc, 3);
    cairn::Size offset;
    double opacity = 0, blur = 0;
    bool update = true;
    if (!luaval_to_size(L, 2, &offset) || !luaval_to_number(L, 3, &opacity) || !luaval_to_number(L, 4, &blur) ||
        !cairn::deprecated_labels::optionalFlag(L, 5, argc, 4, &update))
        return 0;
    cobj->enableShadow(offset, static_cast<float>(opacity), static_cast<float>(blur), update);
    return 0;
}

int lua_cairn_LabelTTF_disableShadow(lua_State* L) {
    CAIRN_DL_SELF(LabelTTF, disableShadow);
    if (argc != 0 && argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.LabelTTF:disableShadow", argc, 0);
    bool update = true;
    if (!cairn::deprecated_labels::optionalFlag(L, 2, argc, 1, &update)) return 0;
    cobj->disableShadow(update);
    return 0;
}

int lua_cairn_LabelTTF_enableStroke(lua_State* L) {
    CAIRN_DL_SELF(LabelTTF, enableStroke);
    if (argc != 2 && argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.LabelTTF:enableStroke", argc, 2);
    cairn::Color3B color;
    double size = 0;
    bool update = true;
    if (!luaval_to_color3b(L, 2, &color) || !luaval_to_number(L, 3, &size) ||
        !cairn::deprecated_labels::optionalFlag(L, 4, argc, 3, &update))
        return 0;
    cobj->enableStroke(color, static_cast<float>(size), update);
    return 0;
}

int lua_cairn_LabelTTF_disableStroke(lua_State* L) {
    CAIRN_DL_SELF(LabelTTF, disableStroke);
    if (argc != 0 && argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.LabelTTF:disableStroke", argc, 0);
    bool update = true;
    if (!cairn::deprecated_labels::optionalFlag(L, 2, argc, 1, &update)) return 0;
    cobj->disableStroke(update);
    return 0;
}

int lua_cairn_LabelTTF_setBlendFunc(lua_State* L) {
    CAIRN_DL_SELF(LabelTTF, setBlendFunc);
    return cairn::deprecated_labels::setBlend(L, cobj, "cc.LabelTTF:setBlendFunc", "lua_cairn_LabelTTF_setBlendFunc");
}

#undef CAIRN_DL_SETTER
#undef CAIRN_DL_GETTER
#undef CAIRN_DL_COUNT
#undef CAIRN_DL_SELF

namespace {

const luaL_Reg kLabelBMFontFunctions[] = {
    {"new", lua_cairn_LabelBMFont_constructor},
    {"create", lua_cairn_LabelBMFont_create},
    {"initWithString", lua_cairn_LabelBMFont_initWithString},
    {"setString", lua_cairn_LabelBMFont_setString},
    {"getString", lua_cairn_LabelBMFont_getString},
    {"setFntFile", lua_cairn_LabelBMFont_setFntFile},
    {"getFntFile", lua_cairn_LabelBMFont_getFntFile},
    {"setAlignment", lua_cairn_LabelBMFont_setAlignment},
    {"setWidth", lua_cairn_LabelBMFont_setWidth},
    {"setLineBreakWithoutSpace", lua_cairn_LabelBMFont_setLineBreakWithoutSpace},
    {"getLetter", lua_cairn_LabelBMFont_getLetter},
    {"setBlendFunc", lua_cairn_LabelBMFont_setBlendFunc},
    {"getBlendFunc", lua_cairn_LabelBMFont_getBlendFunc},
    {"setOpacityModifyRGB", lua_cairn_LabelBMFont_setOpacityModifyRGB},
    {"isOpacityModifyRGB", lua_cairn_LabelBMFont_isOpacityModifyRGB},
};

const luaL_Reg kLabelTTFFunctions[] = {
    {"new", lua_cairn_LabelTTF_constructor},
    {"create", lua_cairn_LabelTTF_create},
    {"createWithFontDefinition", lua_cairn_LabelTTF_createWithFontDefinition},
    {"initWithString", lua_cairn_LabelTTF_initWithString},
    {"initWithStringAndTextDefinition", lua_cairn_LabelTTF_initWithStringAndTextDefinition},
    {"setString", lua_cairn_LabelTTF_setString},
    {"getString", lua_cairn_LabelTTF_getString},
    {"setFontName", lua_cairn_LabelTTF_setFontName},
    {"getFontName", lua_cairn_LabelTTF_getFontName},
    {"setFontSize", lua_cairn_LabelTTF_setFontSize},
    {"getFontSize", lua_cairn_LabelTTF_getFontSize},
    {"setDimensions", lua_cairn_LabelTTF_setDimensions},
    {"getDimensions", lua_cairn_LabelTTF_getDimensions},
    {"setHorizontalAlignment", lua_cairn_LabelTTF_setHorizontalAlignment},
    {"getHorizontalAlignment", lua_cairn_LabelTTF_getHorizontalAlignment},
    {"setVerticalAlignment", lua_cairn_LabelTTF_setVerticalAlignment},
    {"getVerticalAlignment", lua_cairn_LabelTTF_getVerticalAlignment},
    {"setTextDefinition", lua_cairn_LabelTTF_setTextDefinition},
    {"getTextDefinition", lua_cairn_LabelTTF_getTextDefinition},
    {"setFontFillColor", lua_cairn_LabelTTF_setFontFillColor},
    {"enableShadow", lua_cairn_LabelTTF_enableShadow},
    {"disableShadow", lua_cairn_LabelTTF_disableShadow},
    {"enableStroke", lua_cairn_LabelTTF_enableStroke},
    {"disableStroke", lua_cairn_LabelTTF_disableStroke},
    {"setFlippedX", lua_cairn_LabelTTF_setFlippedX},
    {"setFlippedY", lua_cairn_LabelTTF_setFlippedY},
    {"setBlendFunc", lua_cairn_LabelTTF_setBlendFunc},
    {"getBlendFunc", lua_cairn_LabelTTF_getBlendFunc},
};

template <size_t N>
void registerLabelClass(lua_State* L, const char* name, const char* luaType, const char* typeName,
                        const luaL_Reg (&functions)[N]) {
    tolua_usertype(L, luaType);
    tolua_cclass(L, name, luaType, "cc.Node", nullptr);
    tolua_beginmodule(L, name);
    for (const luaL_Reg& f : functions) tolua_function(L, f.name, f.func);
    tolua_endmodule(L);
    cairn::bindings::recordClassSlot(L, luaType, "cc.Node");
    cairn::bindings::recordClass(typeName, name, luaType);
}

}  // namespace

// Runs inside the registration of the global module.
void register_cairn_deprecated_labels(lua_State* L) {
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    registerLabelClass(L, "LabelBMFont", "cc.LabelBMFont", typeid(cairn::LabelBMFont).name(), kLabelBMFontFunctions);
    registerLabelClass(L, "LabelTTF", "cc.LabelTTF", typeid(cairn::LabelTTF).name(), kLabelTTFFunctions);
    tolua_endmodule(L);
}
