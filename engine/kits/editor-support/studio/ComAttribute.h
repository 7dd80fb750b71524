#pragma once
// A key-value component: values set at run time, with the JSON file named
// by its scene record as the fallback for keys never set.
#include <rapidjson/document.h>

#include <string>

#include "base/JsonDocument.h"
#include "base/Value.h"
#include "scene2d/Component.h"

namespace studio {

class ComAttribute : public cairn::Component {
public:
    static constexpr const char* COMPONENT_NAME = "CCComAttribute";

    static ComAttribute* create();
    static cairn::Ref* createInstance();

    bool init() override;
    bool serialize(void* r) override;

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    bool getBool(const std::string& key, bool def = false) const;
    // A file member that is not a string gives def.
    std::string getString(const std::string& key, const std::string& def = "") const;

    bool parse(const std::string& jsonFile);

protected:
    ComAttribute();
    ~ComAttribute() override = default;

private:
    const cairn::Value* stored(const std::string& key) const;
    const rapidjson::Value* member(const std::string& key) const;
    cairn::ValueMap _dict;
    cairn::JsonDocument _doc;
};

}  // namespace studio
