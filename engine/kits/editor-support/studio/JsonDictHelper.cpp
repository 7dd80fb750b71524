#include "editor-support/studio/JsonDictHelper.h"

#include <cmath>
#include <limits>
#include <new>

namespace studio {

namespace {

JsonDictHelper* s_helper = nullptr;

const rapidjson::Value& nullValue() {
    static const rapidjson::Value v;
    return v;
}

// The member under key, or null when it is missing or root is no object.
const rapidjson::Value& member(const rapidjson::Value& root, const char* key) {
    if (!key || !root.IsObject()) return nullValue();
    auto it = root.FindMember(key);
    return it == root.MemberEnd() ? nullValue() : it->value;
}

const rapidjson::Value& element(const rapidjson::Value& arr, int idx) {
    if (!arr.IsArray() || idx < 0 || rapidjson::SizeType(idx) >= arr.Size()) return nullValue();
    return arr[rapidjson::SizeType(idx)];
}

float toFloat(const rapidjson::Value& v, float def) { return v.IsNumber() ? float(v.GetDouble()) : def; }

const char* toString(const rapidjson::Value& v, const char* def) { return v.IsString() ? v.GetString() : def; }

}  // namespace

JsonDictHelper* JsonDictHelper::getInstance() {
    if (!s_helper) s_helper = new (std::nothrow) JsonDictHelper();
    return s_helper;
}

void JsonDictHelper::destroyInstance() {
    delete s_helper;
    s_helper = nullptr;
}

int JsonDictHelper::getIntValue(const rapidjson::Value& root, const char* key, int def) const {
    const rapidjson::Value& v = member(root, key);
    if (v.IsInt()) return v.GetInt();
    if (v.IsNumber()) {
        // A fraction, or a count too large for int: truncate what fits.
        double d = v.GetDouble();
        if (std::isfinite(d) && d >= double(std::numeric_limits<int>::min()) &&
            d <= double(std::numeric_limits<int>::max()))
            return int(d);
    }
    return def;
}

float JsonDictHelper::getFloatValue(const rapidjson::Value& root, const char* key, float def) const {
    return toFloat(member(root, key), def);
}

bool JsonDictHelper::getBoolValue(const rapidjson::Value& root, const char* key, bool def) const {
    const rapidjson::Value& v = member(root, key);
    if (v.IsNull()) return def;
    return v.IsTrue();
}

const char* JsonDictHelper::getStringValue(const rapidjson::Value& root, const char* key, const char* def) const {
    return toString(member(root, key), def);
}

int JsonDictHelper::getArrayCount(const rapidjson::Value& root, const char* key, int def) const {
    const rapidjson::Value& v = member(root, key);
    if (!v.IsArray() || v.Size() > rapidjson::SizeType(std::numeric_limits<int>::max())) return def;
    return int(v.Size());
}

const rapidjson::Value& JsonDictHelper::getSubValue(const rapidjson::Value& root, const char* key) const {
    return member(root, key);
}

const rapidjson::Value& JsonDictHelper::getSubValueAt(const rapidjson::Value& root, const char* key, int idx) const {
    return element(member(root, key), idx);
}

const rapidjson::Value& JsonDictHelper::getArrayElement(const rapidjson::Value& root, const char* key, int idx) const {
    return element(member(root, key), idx);
}

const rapidjson::Value& JsonDictHelper::getElementAt(const rapidjson::Value& arr, int idx) const {
    return element(arr, idx);
}

float JsonDictHelper::getFloatValueAt(const rapidjson::Value& root, const char* key, int idx, float def) const {
    return toFloat(element(member(root, key), idx), def);
}

const char* JsonDictHelper::getStringValueAt(const rapidjson::Value& root, const char* key, int idx,
                                             const char* def) const {
    return toString(element(member(root, key), idx), def);
}

bool JsonDictHelper::hasMember(const rapidjson::Value& root, const char* key) const {
    return key && root.IsObject() && root.HasMember(key);
}

bool JsonDictHelper::hasElement(const rapidjson::Value& arr, int idx) const {
    return arr.IsArray() && idx >= 0 && rapidjson::SizeType(idx) < arr.Size();
}

}  // namespace studio
