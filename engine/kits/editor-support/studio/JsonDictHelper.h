#pragma once
#include <rapidjson/document.h>

namespace studio {

// Getters over the RapidJSON documents of the old editor files. A missing
// member, a null one, or one of another type than the getter reads gives
// the caller's default; lookups on a value that is not an object, and
// indices outside an array, give the default or a null value. None of them
// reaches a RapidJSON assertion, whatever the document holds.
class JsonDictHelper {
public:
    static JsonDictHelper* getInstance();
    static void destroyInstance();

    int getIntValue(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloatValue(const rapidjson::Value& root, const char* key, float def = 0.0f) const;
    // True only for JSON true: a number 1 or the string "true" read false.
    bool getBoolValue(const rapidjson::Value& root, const char* key, bool def = false) const;
    const char* getStringValue(const rapidjson::Value& root, const char* key, const char* def = nullptr) const;
    int getArrayCount(const rapidjson::Value& root, const char* key, int def = 0) const;

    // A null value when the key is missing or the value is no object.
    const rapidjson::Value& getSubValue(const rapidjson::Value& root, const char* key) const;
    // A null value when the member is no array or idx is outside it.
    const rapidjson::Value& getSubValueAt(const rapidjson::Value& root, const char* key, int idx) const;
    const rapidjson::Value& getArrayElement(const rapidjson::Value& root, const char* key, int idx) const;
    const rapidjson::Value& getElementAt(const rapidjson::Value& arr, int idx) const;

    float getFloatValueAt(const rapidjson::Value& root, const char* key, int idx, float def = 0.0f) const;
    const char* getStringValueAt(const rapidjson::Value& root, const char* key, int idx,
                                 const char* def = nullptr) const;

    bool isNotNull(const rapidjson::Value& v) const { return !v.IsNull(); }
    // A member whose value is null counts as present.
    bool hasMember(const rapidjson::Value& root, const char* key) const;
    bool hasElement(const rapidjson::Value& arr, int idx) const;

private:
    JsonDictHelper() = default;
};

}  // namespace studio
