/*
 * Looks up a group's properties by key and its objects by a front-to-back scan on their "name"
 * entry.
 */
#include "tilemaps/TMXObjectGroup.h"

namespace cairn {

std::string TMXObjectGroup::getDescription() const { return "<TMXObjectGroup | name = " + _groupName + ">"; }

Value TMXObjectGroup::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it != _properties.end() ? it->second : Value();
}

ValueMap TMXObjectGroup::getObject(const std::string& objectName) const {
    for (const Value& v : _objects) {
        // Only a map can hold a "name", so other kinds of value are passed over before
        // asValueMap() is called.
        if (v.getType() != Value::Type::MAP) continue;
        const ValueMap& dict = v.asValueMap();
        auto it = dict.find("name");
        if (it != dict.end() && it->second.asString() == objectName) return dict;
    }
    return ValueMap();
}

}  // namespace cairn
