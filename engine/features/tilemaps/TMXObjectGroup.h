#pragma once
// One object group of a TMX map: a named list of objects (each a ValueMap
// with the keys the parser writes) with its offset and properties. The
// parser fills it; the map nodes hand the record itself out.
#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vec2.h"

namespace cairn {

class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;
    ~TMXObjectGroup() override = default;

    std::string getDescription() const;

    const std::string& getGroupName() const { return _groupName; }
    void setGroupName(const std::string& groupName) { _groupName = groupName; }
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }

    ValueMap& getProperties() { return _properties; }
    const ValueMap& getProperties() const { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    ValueVector& getObjects() { return _objects; }
    const ValueVector& getObjects() const { return _objects; }
    void setObjects(const ValueVector& objects) { _objects = objects; }

    // A copy, or a null value.
    Value getProperty(const std::string& propertyName) const;
    // A copy of the first object whose "name" reads as the given text; an
    // empty map when none does.
    ValueMap getObject(const std::string& objectName) const;

protected:
    std::string _groupName;
    Vec2 _positionOffset;
    ValueMap _properties;
    ValueVector _objects;
};

}  // namespace cairn
