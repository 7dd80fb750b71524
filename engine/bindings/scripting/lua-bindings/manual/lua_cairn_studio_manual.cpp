// The studio module of the scripts: the generated "ccs" classes and the
// loader, then what takes Lua functions (armature movement, frame and load
// handlers, the timeline's frame events, the loader's per-node handler,
// script-defined widget classes) and the functions that need a word more
// than a table entry. Every function that takes self checks it as the
// generated wrappers do.
#include "scripting/lua-bindings/manual/lua_cairn_studio_manual.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "base/JsonDocument.h"
#include "base/Log.h"
#include "base/Vector.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/loaders/ActionTimelineCache.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/loaders/SceneReader.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "editor-support/studio/timeline/Frame.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "ui/Widget.h"

// The registrations that create the class tables. register_studio_module runs both before the
// manual ones, which add to those tables.
int register_all_cairn_studio(lua_State* L);
int register_all_cairn_csloader(lua_State* L);

using cairn::ScriptHandlerMgr;

namespace cairn {

// The loader reaches this through a schedule selector, so the float is load progress and not
// elapsed time. The handler is looked up under this wrapper, and with no engine or no handler the
// report is dropped. The event holds the address of the parameter, so it is valid only during this
// call.
void LuaArmatureWrapper::addArmatureFileInfoAsyncCallback(float percent) {
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine) return;
    if (!ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::ARMATURE_EVENT)) return;
    LuaArmatureWrapperEventData event(LuaArmatureWrapperEventData::LuaArmatureEventType::FILE_ASYNC, &percent);
    BasicScriptData data(this, &event);
    engine->handleEvent(ScriptHandlerMgr::HandlerType::ARMATURE_EVENT, &data);
}

namespace lua_cairn_studio_manual {

// Wrapper handlers are filed and sent under this one kind, so studioWrapperFor and
// studioSendArmatureEvent have to agree on it. The timeline kind below has the same value but does
// not clash, because its key is the action and not a wrapper.
constexpr ScriptHandlerMgr::HandlerType kArmatureKind = ScriptHandlerMgr::HandlerType::ARMATURE_EVENT;
// The timeline's frame-event handler, filed under the action itself.
constexpr ScriptHandlerMgr::HandlerType kTimelineFrameKind = ScriptHandlerMgr::HandlerType::ARMATURE_EVENT;

// The singletons last handed to scripts: destroyInstance empties their
// userdata (the engine keeps its instance pointers to itself).
void* studioLastTimelineCache = nullptr;
// Set by the loader's getInstance wrapper and reset to null by its destroyInstance wrapper, so it
// does not outlive the object it names.
void* studioLastLoader = nullptr;
// The scene reader scripts were last given, emptied from Lua when destroyed.
void* studioLastSceneReader = nullptr;

// The check goes by the Lua type name and the cast itself checks nothing, so luaType and T must
// name the same class. The wrapper name is passed along to the check.
template <class T>
T* studioSelf(lua_State* L, const char* luaType, const char* wrapper) {
    return static_cast<T*>(bindings::checkedSelf(L, luaType, wrapper, false));
}

// A new wrapper holding `handler`, kept alive by the returned vector only.
Vector<LuaArmatureWrapper*> studioWrapperFor(int handler) {
    // Takes over the handler reference. If no wrapper can be made, the handler is released here
    // and the vector comes back empty, so callers only test empty() and have nothing to clean up.
    Vector<LuaArmatureWrapper*> holder;
    auto* wrapper = new (std::nothrow) LuaArmatureWrapper();
    if (!wrapper) {
        manual::releaseHandler(handler);
        return holder;
    }
    // The count starts at 1, autorelease schedules that one to be dropped, and pushBack adds the
    // vector's own. Once the pool drains, the wrapper lives exactly as long as some copy of the
    // vector does.
    wrapper->autorelease();
    holder.pushBack(wrapper);
    // The handler is filed under the wrapper's address, so an event needs to carry nothing but the
    // wrapper for its handler to be found.
    ScriptHandlerMgr::getInstance()->addObjectHandler(wrapper, handler, kArmatureKind);
    return holder;
}

// Common last step of the movement and frame callbacks. Event and payload are locals of the
// calling lambda and are passed by address, so they must be used up before handleEvent returns.
void studioSendArmatureEvent(LuaArmatureWrapper* wrapper, LuaArmatureWrapperEventData* event) {
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine || !wrapper) return;
    BasicScriptData data(wrapper, event);
    engine->handleEvent(kArmatureKind, &data);
}

// Turns the function at stack index lo into a registry reference that outlives the call. A value
// that is not a function is reported with the count message, even when the number of arguments was
// right. The caller must pass the reference on to something that releases it.
int studioHandlerArgument(lua_State* L, int lo, const char* fn, const char* cls, int argc, int expected) {
    if (!lua_isfunction(L, lo))
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, fn, argc, expected, cls);
    return toluafix_ref_function(L, lo, 0);
}

int animationSetMovementEventCallFunc(lua_State* L) {
    auto* animation = studioSelf<studio::ArmatureAnimation>(L, "ccs.ArmatureAnimation",
                                                            "lua_cairn_ArmatureAnimation_setMovementEventCallFunc");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "setMovementEventCallFunc", argc,
                                           1, "ArmatureAnimation");
    const int handler = studioHandlerArgument(L, 2, "setMovementEventCallFunc", "ArmatureAnimation", argc, 1);
    // From here the handler belongs to the wrapper. An empty holder means it was already released,
    // so the function returns without touching the animation's current callback.
    Vector<LuaArmatureWrapper*> holder = studioWrapperFor(handler);
    if (holder.empty()) return 0;
    // The lambda captures the vector by value, and that copy keeps the wrapper alive for as long
    // as the animation keeps the function. Capturing the bare wrapper pointer would leave it
    // dangling after the autorelease pool drains.
    animation->setMovementEventCallFunc([holder](studio::Armature* armature, studio::MovementEventType type,
                                                 const std::string& id) {
        LuaArmatureMovementEventData movement{armature, static_cast<int>(type), id};
        LuaArmatureWrapperEventData event(LuaArmatureWrapperEventData::LuaArmatureEventType::MOVEMENT_EVENT, &movement);
        studioSendArmatureEvent(holder.at(0), &event);
    });
    return 0;
}

// Same path as the movement handler, with its own wrapper, so the two callbacks of one animation
// can be replaced independently. The payload here is the bone, the event name and the two frame
// indices.
int animationSetFrameEventCallFunc(lua_State* L) {
    auto* animation = studioSelf<studio::ArmatureAnimation>(L, "ccs.ArmatureAnimation",
                                                            "lua_cairn_ArmatureAnimation_setFrameEventCallFunc");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "setFrameEventCallFunc", argc, 1,
                                           "ArmatureAnimation");
    const int handler = studioHandlerArgument(L, 2, "setFrameEventCallFunc", "ArmatureAnimation", argc, 1);
    Vector<LuaArmatureWrapper*> holder = studioWrapperFor(handler);
    if (holder.empty()) return 0;
    animation->setFrameEventCallFunc(
        [holder](studio::Bone* bone, const std::string& name, int originIndex, int currentIndex) {
            LuaArmatureFrameEventData frame{bone, name, originIndex, currentIndex};
            LuaArmatureWrapperEventData event(LuaArmatureWrapperEventData::LuaArmatureEventType::FRAME_EVENT, &frame);
            studioSendArmatureEvent(holder.at(0), &event);
        });
    return 0;
}

int managerAddArmatureFileInfoAsync(lua_State* L) {
    auto* manager = studioSelf<studio::ArmatureDataManager>(L, "ccs.ArmatureDataManager",
                                                            "lua_cairn_ArmatureDataManager_addArmatureFileInfoAsync");
    const int argc = lua_gettop(L) - 1;
    // Two forms are accepted: one string and a function, or three strings and a function. Three
    // arguments fit neither and raise the error.
    if (argc != 2 && argc != 4)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "addArmatureFileInfoAsync", argc,
                                           4, "ArmatureDataManager");
    // The function is the last argument in both forms, and self shifts it by one: it is at index 3
    // when argc is 2 and at index 5 when argc is 4.
    const int handler = studioHandlerArgument(L, argc + 1, "addArmatureFileInfoAsync", "ArmatureDataManager", argc, 4);
    Vector<LuaArmatureWrapper*> holder = studioWrapperFor(handler);
    if (holder.empty()) return 0;
    // The data manager keeps the wrapper for the load.
    const auto selector = static_cast<SEL_SCHEDULE>(&LuaArmatureWrapper::addArmatureFileInfoAsyncCallback);
    // The wrapper is passed as the target and its callback as the selector, so each progress
    // report comes back to the object that the handler is filed under.
    if (argc == 4) {
        manager->addArmatureFileInfoAsync(manual::toString(L, 2), manual::toString(L, 3), manual::toString(L, 4),
                                          holder.at(0), selector);
    } else {
        manager->addArmatureFileInfoAsync(manual::toString(L, 2), holder.at(0), selector);
    }
    return 0;
}

int boneSetIgnoreMovementBoneData(lua_State* L) {
    auto* bone = studioSelf<studio::Bone>(L, "ccs.Bone", "lua_cairn_Bone_setIgnoreMovementBoneData");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "setIgnoreMovementBoneData", argc,
                                           1, "Bone ");
    // Lua truth decides: nil and false clear the flag, and any other value sets it, the number 0
    // included.
    bone->setIgnoreMovementBoneData(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int boneGetIgnoreMovementBoneData(lua_State* L) {
    auto* bone = studioSelf<studio::Bone>(L, "ccs.Bone", "lua_cairn_Bone_getIgnoreMovementBoneData");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "getIgnoreMovementBoneData", argc,
                                           0, "Bone ");
    tolua_pushboolean(L, bone->getIgnoreMovementBoneData());
    return 1;
}

int timelineCacheGetInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "ccs.ActionTimelineCache:getInstance",
                                           argc, 0);
    auto* cache = studio::timeline::ActionTimelineCache::getInstance();
    // Remembered because the destroy wrappers need this address after the cache is gone, and
    // asking the engine for it then could create a new instance.
    studioLastTimelineCache = cache;
    bindings::pushPlainUserdata(L, cache, "ccs.ActionTimelineCache");
    return 1;
}

// The frame-event handler lives under the action: the next call replaces
// (and releases) it, and it goes when the action dies.
int actionTimelineSetFrameEventCallFunc(lua_State* L) {
    auto* action = studioSelf<studio::timeline::ActionTimeline>(L, "ccs.ActionTimeline",
                                                                "lua_cairn_ActionTimeline_setFrameEventCallFunc");
    const int argc = lua_gettop(L) - 1;
    // Count and type are tested together before a reference is taken, so the error path has no
    // handler to give back.
    if (argc != 1 || !lua_isfunction(L, 2))
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "setFrameEventCallFunc", argc, 1,
                                           "ActionTimeline");
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(action, handler, kTimelineFrameKind);
    // The action is captured as a plain pointer. It holds this function itself, so a counted
    // reference would form a cycle and keep the action alive for good.
    action->setFrameEventCallFunc([action](studio::timeline::Frame* frame) {
        LuaEngine* engine = manual::currentLuaEngine();
        if (!engine || !frame) return;
        // The handler is looked up when the frame fires and not captured, so a replaced handler
        // takes effect at once and a removed one gives 0 and ends the call quietly.
        const int current = ScriptHandlerMgr::getInstance()->getObjectHandler(action, kTimelineFrameKind);
        if (!current) return;
        LuaStack* stack = engine->getLuaStack();
        lua_State* state = stack->getLuaState();
        // The frame goes to the script as its tracked userdata, identified by the object's id and
        // Lua id. It is the handler's single argument, which is why the call below passes 1.
        toluafix_pushusertype_ccobject(state, static_cast<int>(frame->_ID), &frame->_luaID, static_cast<void*>(frame),
                                       getLuaTypeName(frame, "ccs.Frame"));
        stack->executeFunctionByHandler(current, 1);
    });
    return 0;
}

// What the GUI reader keeps for a script-defined class: a parse object with
// a count of its own, holding a share of the reader it forwards to.
class LuaStudioCustomParser : public cairn::Ref {
public:
    // Must be called before the first setCustomProps, which uses the reader without a null test.
    // CustomGUIReader::init does so before it registers the parser.
    void setReader(std::shared_ptr<studio::CustomGUIReader> reader) { _reader = std::move(reader); }
    // The GUI reader calls this through its ParseCallback member pointer, so the parameter list
    // has to stay in step with that type.
    void setCustomProps(const std::string& classType, cairn::Ref* widget, const rapidjson::Value& options) {
        _reader->setCustomProps(classType, widget, options);
    }

private:
    // A share, not a borrowed pointer: the reader cannot go away while the GUI reader still holds
    // this parser for its class name.
    std::shared_ptr<studio::CustomGUIReader> _reader;
};

}  // namespace lua_cairn_studio_manual

namespace lua_cairn_csloader_manual {

// Runs the loader's per-node handler; the root itself is never reported.
int createTimeline(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.CSLoader:createTimeline", argc,
                                           1);
    std::string file;
    // A file argument that does not convert ends the call with no result, so the script sees nil
    // from the assignment.
    if (!luaval_to_std_string(L, 2, &file, "cc.CSLoader:createTimeline")) return 0;
    bindings::pushObject(L, "ccs.ActionTimeline", CSLoader::createTimeline(file));
    return 1;
}

int createNode(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    std::string file;
    // The count is tested first, so the string conversion runs only for one or two arguments. Any
    // case that neither branch below takes, such as a second argument that is not a function, ends
    // in the error at the bottom.
    const bool named = (argc == 1 || argc == 2) && luaval_to_std_string(L, 2, &file, "cc.CSLoader:createNode");
    if (named && argc == 1) {
        bindings::pushObject(L, "cc.Node", CSLoader::createNode(file));
        return 1;
    }
    if (named && argc == 2 && lua_isfunction(L, 3)) {
        // The reference has to stay valid for the whole of CSLoader::createNode, because the
        // lambda runs it for nodes made during the load. Who owns it is settled only after the
        // loader returns.
        const int handler = toluafix_ref_function(L, 3, 0);
        Node* node = CSLoader::createNode(file, [handler](Ref* created) {
            LuaEngine* engine = manual::currentLuaEngine();
            if (!engine || !created) return;
            LuaStack* stack = engine->getLuaStack();
            lua_State* state = stack->getLuaState();
            toluafix_pushusertype_ccobject(state, static_cast<int>(created->_ID), &created->_luaID,
                                           static_cast<void*>(created), getLuaTypeName(created, "cc.Ref"));
            stack->executeFunctionByHandler(handler, 1);
        });
        if (node) {
            // The handler is attached to the finished root and so is not released here. When the
            // load gives no node there is nothing to attach it to, and the other branch releases
            // it.
            ScriptHandlerMgr::getInstance()->addCustomHandler(node, handler);
        } else {
            manual::releaseHandler(handler);
        }
        bindings::pushObject(L, "cc.Node", node);
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.CSLoader:createNode", argc,
                                       1);
}

}  // namespace lua_cairn_csloader_manual
}  // namespace cairn

namespace studiomanual = cairn::lua_cairn_studio_manual;

// Fails only for a null out or a value that is not a table. Missing or mistyped fields get
// defaults: {name = "walk", startIndex = 5} reads as "walk", 5 and 0.
bool luaval_to_animationinfo(lua_State* L, int lo, studio::timeline::AnimationInfo* out, const char*) {
    if (!out || !lua_istable(L, lo)) return false;
    // Each field is popped before the next is read, so lo keeps pointing at the table even when it
    // is counted from the top of the stack.
    lua_getfield(L, lo, "name");
    // Only a string names a clip: a number is no name, as a non-number is
    // no index below.
    out->name = lua_type(L, -1) == LUA_TSTRING ? cairn::manual::toString(L, -1) : std::string();
    lua_pop(L, 1);
    lua_getfield(L, lo, "startIndex");
    out->startIndex = lua_type(L, -1) == LUA_TNUMBER ? cairn::manual::toInt(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    lua_getfield(L, lo, "endIndex");
    out->endIndex = lua_type(L, -1) == LUA_TNUMBER ? cairn::manual::toInt(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    // The table's fields are plain values, so no clip-end callback can come from it. Clearing the
    // member keeps a reused record from carrying an old one.
    out->clipEndCallBack = nullptr;
    return true;
}

// The counterpart of luaval_to_animationinfo: leaves one new table on the stack with the same
// three fields. The clip-end callback is not carried over, so a record that goes out to Lua and
// back in loses it.
void animationinfo_to_luaval(lua_State* L, const studio::timeline::AnimationInfo& info) {
    lua_createtable(L, 0, 3);
    lua_pushlstring(L, info.name.data(), info.name.size());
    lua_setfield(L, -2, "name");
    lua_pushnumber(L, info.startIndex);
    lua_setfield(L, -2, "startIndex");
    lua_pushnumber(L, info.endIndex);
    lua_setfield(L, -2, "endIndex");
}

// Wrappers the tables name (body=).
int lua_cairn_studio_Timeline_insertFrame(lua_State* L) {
    auto* timeline = studiomanual::studioSelf<studio::timeline::Timeline>(L, "ccs.Timeline",
                                                                          "lua_cairn_studio_Timeline_insertFrame");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccs.Timeline:insertFrame", argc, 2);
    studio::timeline::Frame* frame = nullptr;
    // The extra test on frame turns away a conversion that succeeds but yields null, such as nil
    // would, because insertFrame is to get a real frame.
    const bool ok = luaval_to_object<studio::timeline::Frame>(L, 2, "ccs.Frame", &frame) && frame;
    int index = 0;
    const bool indexOk = luaval_to_int32(L, 3, &index, "ccs.Timeline:insertFrame");
    if (!ok || !indexOk) return cairn::bindings::invalidArguments(L, "lua_cairn_studio_Timeline_insertFrame");
    // The upper bound is the count and not the count less one, which leaves room to insert behind
    // the last frame: with 3 frames the bounds passed are 0 and 3.
    const auto count = static_cast<double>(timeline->getFrames().size());
    // The two calls count differently: inRange takes the stack index, 3, while outOfRange takes
    // the argument's number without self, 2. The test has to come before insertFrame changes the
    // list.
    if (!cairn::bindings::inRange(L, 3, 0, count))
        return cairn::bindings::outOfRange(L, "ccs.Timeline:insertFrame", 2, 0, count);
    timeline->insertFrame(frame, index);
    lua_settop(L, 1);
    return 1;
}

int lua_cairn_studio_ActionTimeline_getAnimationInfo(lua_State* L) {
    auto* action = studiomanual::studioSelf<studio::timeline::ActionTimeline>(
        L, "ccs.ActionTimeline", "lua_cairn_studio_ActionTimeline_getAnimationInfo");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccs.ActionTimeline:getAnimationInfo",
                                           argc, 1);
    std::string name;
    if (!luaval_to_std_string(L, 2, &name, "ccs.ActionTimeline:getAnimationInfo"))
        return cairn::bindings::invalidArguments(L, "lua_cairn_studio_ActionTimeline_getAnimationInfo");
    // The script gets a fresh table, so editing it does not change the clip stored in the action.
    // A change has to be given back through addAnimationInfo.
    animationinfo_to_luaval(L, action->getAnimationInfo(name));
    return 1;
}

int lua_cairn_studio_ActionTimeline_addAnimationInfo(lua_State* L) {
    auto* action = studiomanual::studioSelf<studio::timeline::ActionTimeline>(
        L, "ccs.ActionTimeline", "lua_cairn_studio_ActionTimeline_addAnimationInfo");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccs.ActionTimeline:addAnimationInfo",
                                           argc, 1);
    studio::timeline::AnimationInfo info;
    // The conversion fills all the fields it knows or fails, so the action is not handed a record
    // that was only partly read.
    if (!luaval_to_animationinfo(L, 2, &info))
        return cairn::bindings::invalidArguments(L, "lua_cairn_studio_ActionTimeline_addAnimationInfo");
    action->addAnimationInfo(info);
    lua_settop(L, 1);
    return 1;
}

int lua_cairn_studio_ComExtensionData_setActionTag(lua_State* L) {
    auto* com = studiomanual::studioSelf<studio::ComExtensionData>(L, "ccs.ComExtensionData",
                                                                   "lua_cairn_studio_ComExtensionData_setActionTag");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccs.ComExtensionData:setActionTag",
                                           argc, 1);
    int tag = 0;
    if (!luaval_to_int32(L, 2, &tag, "ccs.ComExtensionData:setActionTag"))
        return cairn::bindings::invalidArguments(L, "lua_cairn_studio_ComExtensionData_setActionTag");
    // The tag lives in the timeline data, which is null until the component is initialised.
    // Testing it here gives the script a Lua error that names the call, and the getter below makes
    // the same test.
    if (!com->getTimelineData())
        return luaL_error(L, "ccs.ComExtensionData:setActionTag: the component has no tag until init");
    com->setActionTag(tag);
    lua_settop(L, 1);
    return 1;
}

int lua_cairn_studio_ComExtensionData_getActionTag(lua_State* L) {
    auto* com = studiomanual::studioSelf<studio::ComExtensionData>(L, "ccs.ComExtensionData",
                                                                   "lua_cairn_studio_ComExtensionData_getActionTag");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccs.ComExtensionData:getActionTag",
                                           argc, 0);
    if (!com->getTimelineData())
        return luaL_error(L, "ccs.ComExtensionData:getActionTag: the component has no tag until init");
    tolua_pushnumber(L, com->getActionTag());
    return 1;
}

int lua_cairn_studio_ActionTimelineCache_destroyInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static,
                                           "ccs.ActionTimelineCache:destroyInstance", argc, 0);
    // The engine object goes first, then the script's userdata is emptied, then the pointer is
    // forgotten. After the first step the pointer serves only to find the userdata and must not be
    // dereferenced.
    studio::timeline::ActionTimelineCache::destroyInstance();
    cairn::manual::emptyPlainUserdata(L, studiomanual::studioLastTimelineCache, "ccs.ActionTimelineCache");
    studiomanual::studioLastTimelineCache = nullptr;
    // For a static call index 1 is the class table, so that is what the script gets back.
    lua_settop(L, 1);
    return 1;
}

int lua_cairn_csloader_CSLoader_getInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.CSLoader:getInstance", argc, 0);
    cairn::CSLoader* loader = cairn::CSLoader::getInstance();
    // Kept for destroyInstance, which has to find this userdata again after the loader itself is
    // gone.
    studiomanual::studioLastLoader = loader;
    cairn::bindings::pushPlainObject(L, "cc.CSLoader", loader);
    return 1;
}

// The loader takes the timeline cache along.
int lua_cairn_csloader_CSLoader_destroyInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.CSLoader:destroyInstance", argc,
                                           0);
    cairn::CSLoader::destroyInstance();
    // Both userdata are emptied, not the loader's alone: a script may still hold the timeline
    // cache from its own getInstance, and that object no longer exists either.
    cairn::manual::emptyPlainUserdata(L, studiomanual::studioLastLoader, "cc.CSLoader");
    cairn::manual::emptyPlainUserdata(L, studiomanual::studioLastTimelineCache, "ccs.ActionTimelineCache");
    studiomanual::studioLastLoader = nullptr;
    studiomanual::studioLastTimelineCache = nullptr;
    lua_settop(L, 1);
    return 1;
}

// Scripts cannot hand the reader a native per-object callback: whatever they
// pass clears it.
int lua_cairn_studio_SceneReader_setTarget(lua_State* L) {
    auto* reader =
        studiomanual::studioSelf<studio::SceneReader>(L, "ccs.SceneReader", "lua_cairn_studio_SceneReader_setTarget");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccs.SceneReader:setTarget", argc, 1);
    // The argument is counted but not read, so any single value has the same effect. The reader
    // itself is returned for chaining.
    reader->setTarget(nullptr);
    lua_settop(L, 1);
    return 1;
}

int lua_cairn_studio_SceneReader_createNodeWithSceneFile(lua_State* L) {
    auto* reader = studiomanual::studioSelf<studio::SceneReader>(
        L, "ccs.SceneReader", "lua_cairn_studio_SceneReader_createNodeWithSceneFile");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                           "ccs.SceneReader:createNodeWithSceneFile", argc, 1);
    std::string file;
    int attach = 0;
    bool ok = luaval_to_std_string(L, 2, &file, "ccs.SceneReader:createNodeWithSceneFile");
    // The conversion stands to the left of && so that it runs even when the file name has already
    // failed. With one argument, attach keeps its 0.
    if (argc == 2) ok = luaval_to_int32(L, 3, &attach, "ccs.SceneReader:createNodeWithSceneFile") && ok;
    if (!ok) return cairn::bindings::invalidArguments(L, "lua_cairn_studio_SceneReader_createNodeWithSceneFile");
    // Only 1 selects RENDER_NODE. The default 0 and any other number, 7 for instance, give
    // EMPTY_NODE, so an out-of-range value is not cast into the enum.
    const auto type = attach == 1 ? studio::SceneReader::AttachComponentType::RENDER_NODE
                                  : studio::SceneReader::AttachComponentType::EMPTY_NODE;
    cairn::Node* node = reader->createNodeWithSceneFile(file, type);
    object_to_luaval<cairn::Node>(L, "cc.Node", node);
    return 1;
}

int lua_cairn_studio_SceneReader_getAttachComponentType(lua_State* L) {
    auto* reader = studiomanual::studioSelf<studio::SceneReader>(L, "ccs.SceneReader",
                                                                 "lua_cairn_studio_SceneReader_getAttachComponentType");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                           "ccs.SceneReader:getAttachComponentType", argc, 0);
    lua_pushinteger(L, static_cast<int>(reader->getAttachComponentType()));
    return 1;
}

int lua_cairn_studio_SceneReader_getInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "ccs.SceneReader:getInstance", argc,
                                           0);
    studio::SceneReader* reader = studio::SceneReader::getInstance();
    // Remembered on every call, so that destroyInstance empties the userdata of the reader most
    // recently handed out.
    studiomanual::studioLastSceneReader = reader;
    cairn::bindings::pushPlainObject(L, "ccs.SceneReader", reader);
    return 1;
}

int lua_cairn_studio_SceneReader_destroyInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "ccs.SceneReader:destroyInstance",
                                           argc, 0);
    studio::SceneReader::destroyInstance();
    // Emptying the userdata keeps a script that stored the reader from calling into a deleted
    // object. It relies on the pointer saved by getInstance, so that must be reset only
    // afterwards.
    cairn::manual::emptyPlainUserdata(L, studiomanual::studioLastSceneReader, "ccs.SceneReader");
    studiomanual::studioLastSceneReader = nullptr;
    lua_settop(L, 1);
    return 1;
}

namespace studio {

// Returns null when the allocation or init fails. On success the caller gets a borrowed pointer:
// the creation reference already belongs to the registrations made in init, so the caller must not
// release it.
CustomGUIReader* CustomGUIReader::create(const std::string& className, int createFunc, int setPropsFunc) {
    auto* reader = new (std::nothrow) CustomGUIReader();
    // When init returns false it has not yet handed the creation reference to a shared pointer, so
    // this release drops the only one.
    if (reader && !reader->init(className, createFunc, setPropsFunc)) {
        reader->release();
        return nullptr;
    }
    return reader;
}

// Gives the two Lua functions back to the registry. Zero means that no function was given, so
// there is nothing to release for it.
CustomGUIReader::~CustomGUIReader() {
    if (_createFunc) cairn::manual::releaseHandler(_createFunc);
    if (_setPropsFunc) cairn::manual::releaseHandler(_setPropsFunc);
    _createFunc = 0;
    _setPropsFunc = 0;
}

bool CustomGUIReader::init(const std::string& className, int createFunc, int setPropsFunc) {
    // The reader's one reference, the one it was made with, belongs to its
    // two registrations together: the factory's creation function (kept even
    // when a later reader takes the name over in the GUI reader) and the
    // parse object the GUI reader keeps share it, and the last of them to go
    // releases it. Neither adds a reference, and a script gives back only
    // what it retained, so no UI file reaches a reader that is gone.
    auto* parser = new (std::nothrow) studiomanual::LuaStudioCustomParser();
    // The parser is allocated before any field is set or anything registered, so a failure here
    // leaves no trace in the factory or the GUI reader.
    if (!parser) return false;
    _className = className;
    _createFunc = createFunc;
    _setPropsFunc = setPropsFunc;
    // The deleter calls release and not delete, so the shared pointer stands for the one counted
    // reference. Its copies go into the parser and the creation function, and the local copy ends
    // with init.
    std::shared_ptr<CustomGUIReader> self(this, [](CustomGUIReader* reader) { reader->release(); });
    parser->setReader(self);
    // The entry is used for its constructor alone, which gives the factory the creation function.
    // The captured share keeps the reader valid whenever the factory calls it.
    cairn::ObjectFactory::TypeEntry entry(className, [self]() { return self->createInstance(); });
    GUIReader::getInstance()->registerCustomParser(
        className, parser, static_cast<GUIReader::ParseCallback>(&studiomanual::LuaStudioCustomParser::setCustomProps));
    parser->release();  // the GUI reader's now
    return true;
}

// Called by the factory when a UI file names this class. Gives null when there is no engine, no
// create function, no result, or a result that is not a widget.
cairn::Ref* CustomGUIReader::createInstance() {
    cairn::LuaEngine* engine = cairn::manual::currentLuaEngine();
    if (!engine || !_createFunc) return nullptr;
    cairn::Ref* result = nullptr;
    // The callback captures local copies and not the reader, so it depends on no member after the
    // script function has run.
    const std::string className = _className;
    engine->getLuaStack()->executeFunctionWithResults(_createFunc, 0, 1, [&result, &className](lua_State* L, int n) {
        // Without a result there is nothing on the stack to inspect or pop, and result stays null.
        if (n < 1) return;
        if (cairn::bindings::isUserdataOf(L, -1, "ccui.Widget")) {
            // The type was checked just above, and the untyped pointer is cast to exactly that
            // class; the step from Widget to Ref is then an ordinary base conversion. No reference
            // is added, so the widget is only lent to the caller.
            result = static_cast<cairn::ui::Widget*>(tolua_tousertype(L, -1, nullptr));
        } else {
            cairn::log("ccs.CustomGUIReader: the create function of %s returned %s, not a widget", className.c_str(),
                       luaL_typename(L, -1));
        }
        // Takes the one requested result off the stack, whether it was a widget or not.
        lua_pop(L, 1);
    });
    return result;
}

void CustomGUIReader::setCustomProps(const std::string& classType, cairn::Ref* widget,
                                     const rapidjson::Value& options) {
    cairn::LuaEngine* engine = cairn::manual::currentLuaEngine();
    // A reader made without a properties function leaves the widget as it was created, with no
    // error.
    if (!engine || !_setPropsFunc) return;
    // The options are written out as JSON text again, because the parsed value is a native object
    // that the script could not read. The script decodes the string itself.
    cairn::JsonStringBuffer buffer;
    cairn::JsonWriter<cairn::JsonStringBuffer> writer(buffer);
    options.Accept(writer);
    cairn::LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    // The push order is the handler's parameter order: class name, widget, JSON text. The 3 passed
    // below must match the number of values pushed.
    lua_pushlstring(L, classType.data(), classType.size());
    stack->pushObject(widget, "cc.Ref");
    lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
    stack->executeFunctionByHandler(_setPropsFunc, 3);
}

}  // namespace studio

namespace {

int lua_cairn_studio_manual_customReaderCreate(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    std::string className;
    // A class name that does not convert is reported with the same count error, and this happens
    // before any function reference is taken.
    if (argc != 3 || !luaval_to_std_string(L, 2, &className, "ccs.CustomGUIReader:create"))
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "ccs.CustomGUIReader:create",
                                           argc, 3);
    // Anything that is not a function becomes 0, which the reader treats as absent. The count must
    // still be 3, so a script without a properties function passes nil explicitly, as in
    // create("MyWidget", f, nil).
    const int createFunc = lua_isfunction(L, 3) ? toluafix_ref_function(L, 3, 0) : 0;
    const int setPropsFunc = lua_isfunction(L, 4) ? toluafix_ref_function(L, 4, 0) : 0;
    auto* reader = studio::CustomGUIReader::create(className, createFunc, setPropsFunc);
    cairn::bindings::pushObject(L, "ccs.CustomGUIReader", reader);
    return 1;
}

}  // namespace

int lua_register_cairn_studio_CustomGUIReader(lua_State* L) {
    // tolua_module works on the table at the top of the stack, so the caller must have the global
    // table there. Each beginmodule is paired with an endmodule, which leaves that table on top
    // again.
    tolua_module(L, "ccs", 0);
    tolua_beginmodule(L, "ccs");
    tolua_usertype(L, "ccs.CustomGUIReader");
    // The null collector means that Lua does not delete the reader when its userdata is collected;
    // its life is governed by the registrations alone. The base class is named by its registered
    // type name.
    tolua_cclass(L, "CustomGUIReader", "ccs.CustomGUIReader", "cc.Ref", nullptr);
    tolua_beginmodule(L, "CustomGUIReader");
    tolua_function(L, "create", lua_cairn_studio_manual_customReaderCreate);
    tolua_endmodule(L);
    cairn::bindings::recordClassSlot(L, "ccs.CustomGUIReader", "cc.Ref");
    // Links the C++ type to its Lua type name, so that code which knows only an object's typeid
    // can find the class.
    cairn::bindings::recordClass(typeid(studio::CustomGUIReader).name(), "CustomGUIReader", "ccs.CustomGUIReader");
    tolua_endmodule(L);
    return 1;
}

// Adds functions to class tables that the generated registration has to have created already, so
// it must run after register_all_cairn_studio.
int register_all_cairn_studio_manual(lua_State* L) {
    if (!L) return 0;
    using cairn::manual::installFunctions;
    installFunctions(L, "ccs.ArmatureAnimation",
                     {{"setMovementEventCallFunc", studiomanual::animationSetMovementEventCallFunc},
                      {"setFrameEventCallFunc", studiomanual::animationSetFrameEventCallFunc}});
    installFunctions(L, "ccs.ArmatureDataManager",
                     {{"addArmatureFileInfoAsync", studiomanual::managerAddArmatureFileInfoAsync}});
    installFunctions(L, "ccs.Bone",
                     {{"setIgnoreMovementBoneData", studiomanual::boneSetIgnoreMovementBoneData},
                      {"getIgnoreMovementBoneData", studiomanual::boneGetIgnoreMovementBoneData}});
    installFunctions(L, "ccs.ActionTimelineCache", {{"getInstance", studiomanual::timelineCacheGetInstance}});
    installFunctions(L, "ccs.ActionTimeline",
                     {{"setFrameEventCallFunc", studiomanual::actionTimelineSetFrameEventCallFunc}});
    return 0;
}

// Both functions depend on cc.CSLoader being registered, which register_all_cairn_csloader does
// beforehand.
int register_all_cairn_csloader_manual(lua_State* L) {
    if (!L) return 0;
    cairn::manual::installFunctions(L, "cc.CSLoader",
                                    {{"createTimeline", cairn::lua_cairn_csloader_manual::createTimeline},
                                     {"createNode", cairn::lua_cairn_csloader_manual::createNode}});
    return 0;
}

int register_studio_module(lua_State* L) {
    // The global table stays on top of the stack while the registrations run, since they hang
    // their modules on it. Each of them must therefore leave the stack as it found it.
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // The order matters: the generated tables come first, then the manual functions that go
        // into them. The custom reader class comes last and adds itself to the ccs module.
        register_all_cairn_studio(L);
        register_all_cairn_csloader(L);
        register_all_cairn_studio_manual(L);
        register_all_cairn_csloader_manual(L);
        lua_register_cairn_studio_CustomGUIReader(L);
    }
    // Pops the value pushed at the start, also when it was not a table and nothing was registered.
    lua_pop(L, 1);
    return 1;
}
