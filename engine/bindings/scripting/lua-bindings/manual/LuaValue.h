/*
 * Carries one value of seven kinds behind a tag: a factory such as intValue(5) builds it,
 * getType() names the kind and the accessor of that kind reads it back. Numbers and booleans sit
 * in the union itself; strings, containers and objects sit behind pointers, which is what lets a
 * dictionary or array hold further LuaValues, nested to any depth.
 */
#pragma once
// The tagged value with which native code builds arguments for Lua calls.
#include <list>
#include <map>
#include <string>

namespace cairn {

class Ref;
class LuaValue;

typedef std::map<std::string, LuaValue> LuaValueDict;
typedef std::list<LuaValue> LuaValueArray;

enum LuaValueType {
    LuaValueTypeInt = 0,
    LuaValueTypeFloat = 1,
    LuaValueTypeBoolean = 2,
    LuaValueTypeString = 3,
    LuaValueTypeDict = 4,
    LuaValueTypeArray = 5,
    LuaValueTypeObject = 6,
};

// Nothing in here records which member is live, and a union of raw pointers frees nothing by
// itself; LuaValue pairs it with _type for that reason.
union LuaValueField {
    int intValue;
    float floatValue;
    bool booleanValue;
    std::string* stringValue;
    LuaValueDict* dictValue;
    LuaValueArray* arrayValue;
    Ref* ccobjectValue;
};

// Owns its string, dictionary, array and type name; holds one reference on
// its object. Copies are deep.
class LuaValue {
public:
    static LuaValue intValue(int intValue);
    static LuaValue floatValue(float floatValue);
    static LuaValue booleanValue(bool booleanValue);
    static LuaValue stringValue(const char* stringValue);
    static LuaValue stringValue(const std::string& stringValue);
    static LuaValue dictValue(const LuaValueDict& dictValue);
    static LuaValue arrayValue(const LuaValueArray& arrayValue);
    static LuaValue ccobjectValue(Ref* ccobjectValue, const char* objectTypename);
    static LuaValue ccobjectValue(Ref* ccobjectValue, const std::string& objectTypename);

    LuaValue() : _type(LuaValueTypeInt), _ccobjectType(nullptr) { _field.intValue = 0; }
    LuaValue(const LuaValue& rhs);
    LuaValue& operator=(const LuaValue& rhs);
    ~LuaValue();

    LuaValueType getType() const { return _type; }
    const std::string& getObjectTypename() const;

    // The inline accessors read their member without looking at _type, so check getType() first: a
    // value built by floatValue(1.5f) has to be read through floatValue(), not intValue().
    int intValue() const { return _field.intValue; }
    float floatValue() const { return _field.floatValue; }
    bool booleanValue() const { return _field.booleanValue; }
    const std::string& stringValue() const;
    const LuaValueDict& dictValue() const;
    const LuaValueArray& arrayValue() const;
    Ref* ccobjectValue() const { return _field.ccobjectValue; }

private:
    LuaValueField _field;
    LuaValueType _type;
    std::string* _ccobjectType;

    void copy(const LuaValue& rhs);
    void reset();
};

}  // namespace cairn
