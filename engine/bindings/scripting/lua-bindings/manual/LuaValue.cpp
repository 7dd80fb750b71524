/*
 * Builds, copies and frees tagged values that carry a number, a boolean, a string, a container or
 * a reference-counted object between native code and Lua. The type tag says which union member is
 * live, and every access to the heap or to a reference count goes by that tag. Strings, dicts and
 * arrays are owned as private heap copies, while an object is shared and held by one retain per
 * value. Copying and assignment go through copy(), and destruction and assignment go through
 * reset(), so the two must handle the same set of types.
 */
#include "scripting/lua-bindings/manual/LuaValue.h"

#include <new>

#include "base/Ref.h"

namespace cairn {

namespace {
// What a container value reads as when its copy could not be allocated.
const std::string s_luaValueEmptyString;
const LuaValueDict s_luaValueEmptyDict;
const LuaValueArray s_luaValueEmptyArray;
}  // namespace

LuaValue LuaValue::intValue(int intValue) {
    LuaValue v;
    v._type = LuaValueTypeInt;
    v._field.intValue = intValue;
    return v;
}

LuaValue LuaValue::floatValue(float floatValue) {
    LuaValue v;
    v._type = LuaValueTypeFloat;
    v._field.floatValue = floatValue;
    return v;
}

LuaValue LuaValue::booleanValue(bool booleanValue) {
    LuaValue v;
    v._type = LuaValueTypeBoolean;
    v._field.booleanValue = booleanValue;
    return v;
}

LuaValue LuaValue::stringValue(const char* stringValue) {
    LuaValue v;
    v._type = LuaValueTypeString;
    // A null argument becomes an empty string. If the allocation fails the pointer stays null
    // under a string tag, which the getter, copy() and reset() all accept.
    v._field.stringValue = new (std::nothrow) std::string(stringValue ? stringValue : "");
    return v;
}

LuaValue LuaValue::stringValue(const std::string& stringValue) {
    LuaValue v;
    v._type = LuaValueTypeString;
    v._field.stringValue = new (std::nothrow) std::string(stringValue);
    return v;
}

LuaValue LuaValue::dictValue(const LuaValueDict& dictValue) {
    LuaValue v;
    v._type = LuaValueTypeDict;
    v._field.dictValue = new (std::nothrow) LuaValueDict(dictValue);
    return v;
}

LuaValue LuaValue::arrayValue(const LuaValueArray& arrayValue) {
    LuaValue v;
    v._type = LuaValueTypeArray;
    v._field.arrayValue = new (std::nothrow) LuaValueArray(arrayValue);
    return v;
}

LuaValue LuaValue::ccobjectValue(Ref* ccobjectValue, const char* objectTypename) {
    LuaValue v;
    v._type = LuaValueTypeObject;
    v._field.ccobjectValue = ccobjectValue;
    // This retain is matched by the release in reset(), so the object lives at least as long as
    // the value.
    if (ccobjectValue) ccobjectValue->retain();
    v._ccobjectType = new (std::nothrow) std::string(objectTypename ? objectTypename : "");
    return v;
}

LuaValue LuaValue::ccobjectValue(Ref* ccobjectValue, const std::string& objectTypename) {
    // Passing c_str() cuts the type name at its first zero byte.
    return LuaValue::ccobjectValue(ccobjectValue, objectTypename.c_str());
}

// _ccobjectType must start null, because copy() writes it only for objects while
// getObjectTypename() tests it for every type.
LuaValue::LuaValue(const LuaValue& rhs) : _type(LuaValueTypeInt), _ccobjectType(nullptr) {
    _field.intValue = 0;
    copy(rhs);
}

LuaValue& LuaValue::operator=(const LuaValue& rhs) {
    // Without this test, self-assignment would free the payload in reset() before copy() could
    // read it.
    if (this != &rhs) {
        reset();
        copy(rhs);
    }
    return *this;
}

LuaValue::~LuaValue() { reset(); }

const std::string& LuaValue::getObjectTypename() const {
    return _ccobjectType ? *_ccobjectType : s_luaValueEmptyString;
}

const std::string& LuaValue::stringValue() const {
    // A value of another type also reads as empty, so the union is never read through the wrong
    // member.
    return (_type == LuaValueTypeString && _field.stringValue) ? *_field.stringValue : s_luaValueEmptyString;
}

const LuaValueDict& LuaValue::dictValue() const {
    return (_type == LuaValueTypeDict && _field.dictValue) ? *_field.dictValue : s_luaValueEmptyDict;
}

const LuaValueArray& LuaValue::arrayValue() const {
    return (_type == LuaValueTypeArray && _field.arrayValue) ? *_field.arrayValue : s_luaValueEmptyArray;
}

// Overwrites the fields without freeing them, so the value must be new or just reset. Assigning
// the string "a" over an object first releases the object and deletes its type name, then
// allocates a separate "a".
void LuaValue::copy(const LuaValue& rhs) {
    _type = rhs._type;
    switch (_type) {
        case LuaValueTypeString:
            _field.stringValue =
                rhs._field.stringValue ? new (std::nothrow) std::string(*rhs._field.stringValue) : nullptr;
            break;
        case LuaValueTypeDict:
            _field.dictValue = rhs._field.dictValue ? new (std::nothrow) LuaValueDict(*rhs._field.dictValue) : nullptr;
            break;
        case LuaValueTypeArray:
            _field.arrayValue =
                rhs._field.arrayValue ? new (std::nothrow) LuaValueArray(*rhs._field.arrayValue) : nullptr;
            break;
        case LuaValueTypeObject:
            _field.ccobjectValue = rhs._field.ccobjectValue;
            if (_field.ccobjectValue) _field.ccobjectValue->retain();
            _ccobjectType = rhs._ccobjectType ? new (std::nothrow) std::string(*rhs._ccobjectType) : nullptr;
            break;
        default:
            _field = rhs._field;
            break;
    }
}

void LuaValue::reset() {
    switch (_type) {
        case LuaValueTypeString:
            delete _field.stringValue;
            break;
        case LuaValueTypeDict:
            delete _field.dictValue;
            break;
        case LuaValueTypeArray:
            delete _field.arrayValue;
            break;
        case LuaValueTypeObject:
            if (_field.ccobjectValue) _field.ccobjectValue->release();
            delete _ccobjectType;
            _ccobjectType = nullptr;
            break;
        default:
            break;
    }
    // Back to integer 0, so a second reset() finds nothing to free.
    _type = LuaValueTypeInt;
    _field.intValue = 0;
}

}  // namespace cairn
