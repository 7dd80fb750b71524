#pragma once
// The hand-written side of the studio module: the object that carries an
// armature handler, and the reader through which scripts define widget
// classes of their own for the older UI files.
#include <rapidjson/document.h>

#include <string>

#include "base/Ref.h"

extern "C" {
#include "lua.h"
}

namespace studio {
namespace timeline {
struct AnimationInfo;
}
}  // namespace studio

// A clip as {name, startIndex, endIndex}: a name that is no string or number
// reads as "", an index that is no number as 0; the end callback never comes
// from Lua and is not pushed.
bool luaval_to_animationinfo(lua_State* L, int lo, studio::timeline::AnimationInfo* out, const char* funcName = "");
void animationinfo_to_luaval(lua_State* L, const studio::timeline::AnimationInfo& info);

namespace cairn {

// The object an armature handler (kind ARMATURE_EVENT) is filed under. It
// lives as long as the callback that holds it; the handler registry lets
// the handler go with it.
class LuaArmatureWrapper : public Ref {
public:
    LuaArmatureWrapper() = default;
    // The selector of an asynchronous armature load: the progress, 0..1.
    virtual void addArmatureFileInfoAsyncCallback(float percent);
};

}  // namespace cairn

namespace studio {

// A widget class defined by a script: `createFunc` makes the widget,
// `setPropsFunc` receives (class name, widget, custom properties as JSON).
// `create` gives the reader with one reference, not autoreleased, which its
// registrations with the object factory and the GUI reader share: it lives
// until both have let go of the class name (at the latest when the Director
// ends), and its handlers go with it.
class CustomGUIReader : public cairn::Ref {
public:
    static CustomGUIReader* create(const std::string& className, int createFunc, int setPropsFunc);
    CustomGUIReader() = default;
    ~CustomGUIReader() override;

    // False (nothing registered) when memory runs out.
    bool init(const std::string& className, int createFunc, int setPropsFunc);
    // The widget the script's create function returns; null (and a log
    // line) for anything that is not a widget.
    cairn::Ref* createInstance();
    void setCustomProps(const std::string& classType, cairn::Ref* widget, const rapidjson::Value& options);

private:
    std::string _className;
    int _createFunc = 0;
    int _setPropsFunc = 0;
};

}  // namespace studio
