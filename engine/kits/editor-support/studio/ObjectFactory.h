#pragma once
#include <functional>
#include <string>
#include <unordered_map>

namespace cairn {

class Ref;

// Maps a class name stored in a studio file to a way of obtaining an object
// of that class (a reader singleton, or a new widget or component). Main
// thread only; registrations also run during static initialisation, which is
// why the factory is made on first use rather than as a static object.
class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TypeEntry {
        TypeEntry() = default;
        // Registers the entry at once; an earlier registration of the name wins.
        TypeEntry(std::string name, Instance fun);
        TypeEntry(std::string name, InstanceFunc func);
        TypeEntry(const TypeEntry&) = default;
        TypeEntry& operator=(const TypeEntry&) = default;
        ~TypeEntry();

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    static ObjectFactory* getInstance();
    // Drops every registration; the next getInstance starts empty. The
    // Director's destructor calls it.
    static void destroyInstance();

    virtual ~ObjectFactory();

    // Keeps the first registration of a name.
    void registerType(const TypeEntry& entry);
    // Null for a name nobody registered; asking does not reserve the name, so
    // a later registration (a script's custom widget) still takes effect.
    Ref* createObject(const std::string& name);

    bool isRegistered(const std::string& name) const;

private:
    ObjectFactory();
    std::unordered_map<std::string, TypeEntry> _typeMap;
};

}  // namespace cairn

// Registers `Class::createInstance` under `name` before main runs. The entry
// object's name carries the line, so two uses in one unity batch never clash.
#define CAIRN_STUDIO_CONCAT2(a, b) a##b
#define CAIRN_STUDIO_CONCAT(a, b) CAIRN_STUDIO_CONCAT2(a, b)
#define CAIRN_REGISTER_STUDIO_TYPE(Class, name)                                                           \
    static ::cairn::ObjectFactory::TypeEntry CAIRN_STUDIO_CONCAT(s_studioTypeEntry_##Class##_, __LINE__)( \
        name, &Class::createInstance)
