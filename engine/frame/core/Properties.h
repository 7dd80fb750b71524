#pragma once
// The nested properties text format that material files are written in:
// namespaces with a name, an optional id and an optional parent id to
// inherit from, name/value properties and ${variables}.
//
//   material m1 : base
//   {
//       ${tint} = 1,0,0,1
//       technique t { }
//       pass
//       {
//           color = ${tint}
//       }
//   }
#include <cstdint>
#include <string>
#include <vector>

namespace cairn {

class Data;
class Vec2;
class Vec3;
class Vec4;
class Mat4;
class Quaternion;

class Properties {
public:
    enum Type { NONE = 0, STRING = 1, NUMBER = 2, VECTOR2 = 3, VECTOR3 = 4, VECTOR4 = 5, MATRIX = 6 };

    // `url` is a file name, optionally followed by '#' and a '/'-separated
    // path of namespace ids. The caller deletes the result. Null for an
    // empty url, an id path that leads nowhere, or a malformed file (a line
    // over 2047 bytes, namespaces nested over 200 deep, an inheritance
    // cycle, inheritance copying over 100000 namespaces and properties). A
    // missing or empty file is an empty root namespace. A variable name over
    // 255 characters is ignored. Nothing is logged: the result is the report.
    static Properties* createNonRefCounted(const std::string& url);

    ~Properties();

    // Walks: null after the last element, then starts again with the first.
    Properties* getNextNamespace();
    const char* getNextProperty();
    void rewind();

    // The first child namespace, depth first, whose id (or, with
    // `searchNames`, whose namespace name) equals `id`.
    Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;
    const char* getNamespace() const { return _namespace.c_str(); }
    const char* getId() const { return _id.c_str(); }

    // A null name means the property under the property cursor.
    bool exists(const char* name) const;
    Type getType(const char* name = nullptr) const;
    const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;
    bool setString(const char* name, const char* value);
    bool getBool(const char* name = nullptr, bool defaultValue = false) const;
    int getInt(const char* name = nullptr) const;
    float getFloat(const char* name = nullptr) const;
    long getLong(const char* name = nullptr) const;
    bool getMat4(const char* name, Mat4* out) const;
    bool getVec2(const char* name, Vec2* out) const;
    bool getVec3(const char* name, Vec3* out) const;
    bool getVec4(const char* name, Vec4* out) const;
    bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;
    bool getColor(const char* name, Vec3* out) const;
    bool getColor(const char* name, Vec4* out) const;

    // Variables are looked up in this namespace, then outward.
    const char* getVariable(const char* name, const char* defaultValue = nullptr) const;
    void setVariable(const char* name, const char* value);

    // Each writes the output on success and zeroes it on failure.
    static bool parseVec2(const char* str, Vec2* out);
    static bool parseVec3(const char* str, Vec3* out);
    static bool parseVec4(const char* str, Vec4* out);
    static bool parseAxisAngle(const char* str, Quaternion* out);
    static bool parseColor(const char* str, Vec3* out);
    static bool parseColor(const char* str, Vec4* out);

private:
    struct Property {
        std::string name;
        std::string value;
        Property(const std::string& n, const std::string& v) : name(n), value(v) {}
    };
    struct ParseState;
    struct InheritanceWalk;

    Properties();
    Properties(ParseState* state);
    Properties(ParseState* state, const std::string& name, const std::string& id, const std::string& parentID,
               Properties* parent);
    Properties(const Properties& copy);
    Properties& operator=(const Properties&) = delete;

    void readProperties();
    bool parseChild(const std::string& name, const std::string& id, const std::string& parentID);
    // Gives every namespace under this one what its parent holds.
    void resolveInheritance(InheritanceWalk& walk);
    void mergeWith(Properties* overrides);
    Properties* clone() const;
    const Property* findProperty(const char* name) const;

    ParseState* _state = nullptr;  // only while parsing
    std::string _namespace;
    std::string _id;
    std::string _parentID;
    std::vector<Property> _properties;
    std::vector<Property>::iterator _propertiesItr;
    std::vector<Properties*> _namespaces;
    std::vector<Properties*>::const_iterator _namespacesItr;
    std::vector<Property>* _variables = nullptr;
    Properties* _parent = nullptr;
};

}  // namespace cairn
