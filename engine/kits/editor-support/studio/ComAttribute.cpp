/*
 * Answers typed lookups by key from two layers: values set at run time in _dict come first, then
 * members of the parsed JSON file in _doc, then the caller's default. Setters write _dict alone,
 * so a key once set hides the file's member of that name. serialize takes the component's name and
 * file from a scene record and hands the full path to parse, which fills _doc.
 */
#include "editor-support/studio/ComAttribute.h"

#include <new>

#include "editor-support/studio/ObjectFactory.h"
#include "base/JsonParse.h"
#include "editor-support/studio/SerData.h"
#include "files/FileUtils.h"

namespace studio {

ComAttribute::ComAttribute() {
    _name = COMPONENT_NAME;
    _dict.max_load_factor(1.0f);
}

ComAttribute* ComAttribute::create() {
    auto* com = new (std::nothrow) ComAttribute();
    if (!com) return nullptr;
    com->init();
    com->autorelease();
    return com;
}

cairn::Ref* ComAttribute::createInstance() { return create(); }

bool ComAttribute::init() { return true; }

void ComAttribute::setInt(const std::string& key, int value) { _dict[key] = cairn::Value(value); }
void ComAttribute::setFloat(const std::string& key, float value) { _dict[key] = cairn::Value(value); }
void ComAttribute::setBool(const std::string& key, bool value) { _dict[key] = cairn::Value(value); }
void ComAttribute::setString(const std::string& key, const std::string& value) { _dict[key] = cairn::Value(value); }

// Null means the key was never set, which keeps a stored 0, false or empty string apart from a
// missing key.
const cairn::Value* ComAttribute::stored(const std::string& key) const {
    auto it = _dict.find(key);
    return it == _dict.end() ? nullptr : &it->second;
}

const rapidjson::Value* ComAttribute::member(const std::string& key) const {
    // FindMember needs an object; before a parse, or with a root that is not an object, lookups
    // end here and give the default.
    if (!_doc.IsObject()) return nullptr;
    auto it = _doc.FindMember(key.c_str());
    return it == _doc.MemberEnd() ? nullptr : &it->value;
}

int ComAttribute::getInt(const std::string& key, int def) const {
    if (const cairn::Value* v = stored(key)) return v->asInt();
    const rapidjson::Value* m = member(key);
    if (m && m->IsInt()) return m->GetInt();
    if (m && m->IsNumber()) {
        // A file may hold any number; one beyond an int is held at its end.
        const double d = m->GetDouble();
        // Casting a double outside int's range is undefined, so both ends are tested first:
        // 3000000000 fails IsInt and returns 2147483647, while 2.7 passes both tests and truncates
        // to 2.
        if (d >= 2147483647.0) return 2147483647;
        if (d <= -2147483648.0) return -2147483647 - 1;
        return static_cast<int>(d);
    }
    return def;
}

float ComAttribute::getFloat(const std::string& key, float def) const {
    if (const cairn::Value* v = stored(key)) return v->asFloat();
    const rapidjson::Value* m = member(key);
    if (m && m->IsNumber()) return static_cast<float>(m->GetDouble());
    return def;
}

bool ComAttribute::getBool(const std::string& key, bool def) const {
    if (const cairn::Value* v = stored(key)) return v->asBool();
    const rapidjson::Value* m = member(key);
    // Numbers are not taken as flags: a file member of 1 gives def.
    if (m && m->IsBool()) return m->GetBool();
    return def;
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const {
    if (const cairn::Value* v = stored(key)) return v->asString();
    const rapidjson::Value* m = member(key);
    // The explicit length keeps text that follows an embedded null character.
    if (m && m->IsString()) return std::string(m->GetString(), m->GetStringLength());
    return def;
}

bool ComAttribute::parse(const std::string& jsonFile) {
    std::string text = cairn::FileUtils::getInstance()->getStringFromFile(jsonFile);
    const std::string what = "ComAttribute: " + jsonFile;
    return cairn::parseJson(_doc, text, what.c_str());
}

bool ComAttribute::serialize(void* r) {
    ComRecord rec;
    if (!readComRecord(static_cast<SerData*>(r), 3, rec)) return false;
    if (!rec.hasFile || rec.resourceType != 0) return false;
    setName(rec.comName);
    return parse(cairn::FileUtils::getInstance()->fullPathForFilename(rec.file));
}

CAIRN_REGISTER_STUDIO_TYPE(ComAttribute, "ComAttribute");

}  // namespace studio
