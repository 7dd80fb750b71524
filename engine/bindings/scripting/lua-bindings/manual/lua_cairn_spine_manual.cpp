// The hand-written part of module "sp": the skeleton node scripts get from
// sp.SkeletonAnimation's factories, the shared skeleton-data cache, the
// animation events handed to Lua handlers, and the functions the generated
// class cannot express (receiver results, two-number blend, table results).
#include "scripting/lua-bindings/manual/lua_cairn_spine_manual.h"

#include <climits>
#include <cmath>
#include <typeinfo>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "core/ScriptSupport.h"
#include "editor-support/spine/AttachmentVertices.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "base/MathBase.h"

// Gives scripts skeleton animation nodes and carries their animation events back into Lua. One
// factory reads its files on each call; the other shares parsed data from a process-wide cache
// through shared pointers. Registering a handler takes a reference to the Lua function, sets a
// listener on the node that remembers the handler id, and records that id with ScriptHandlerMgr.
// When the listener fires, the event is built as a Lua table and the handler is called with it.
// The generated class has to be registered before these functions are installed over it.
int register_all_cairn_spine(lua_State* L);
// Generated; the two-number blend hands every other call to it.
int lua_cairn_spine_SkeletonRenderer_setBlendFunc(lua_State* L);

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(LuaSkeletonAnimation, "draws its attachments where its skeleton's bones put them");

// ---------------------------------------------------------------- the node and its cache

SkeletonDataCacheEntry::~SkeletonDataCacheEntry() {
    // Goes in the reverse of the order of building: the skeleton data was read through the loader,
    // and the loader was made from the atlas. Disposing of the atlas first would pull it from
    // under the other two.
    spSkeletonData_dispose(skeletonData);
    spAttachmentLoader_dispose(attachmentLoader);
    spAtlas_dispose(atlas);
}

// The register functions record their handler ids under this node's address, so the records must
// go with the node; otherwise they would stay under an address that a later object may get.
LuaSkeletonAnimation::~LuaSkeletonAnimation() { ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this); }

LuaSkeletonAnimation::Cache& LuaSkeletonAnimation::cache() {
    // Never destroyed: its entries may hold textures, which must not be
    // released after the engine has gone at exit.
    static auto* entries = new Cache();
    // The map is shared by all callers and has no lock here, so loading, finding and clearing
    // belong on one thread.
    return *entries;
}

namespace lua_cairn_spine_manual {

// A failed load is reported as the scripts' assertions are.
void report(const std::string& message) {
    // The script side gets the message first; the log is the fallback when it does not take it,
    // and an empty message is not logged.
    if (!cc_assert_script_compatible(message.c_str()) && !message.empty()) log("Assert failed: %s", message.c_str());
}

}  // namespace lua_cairn_spine_manual

// The key is the skeleton file name alone. After a load of "hero.skel" with "a.atlas", a call with
// "hero.skel" and "b.atlas" returns the first entry and does not read the second atlas. Failures
// are not cached, so a later call tries the files again.
std::shared_ptr<SkeletonDataCacheEntry> LuaSkeletonAnimation::loadSkeletonData(const char* skeletonDataFile,
                                                                               const char* atlasFile) {
    if (!skeletonDataFile || !atlasFile) return nullptr;
    if (auto found = findSkeletonData(skeletonDataFile)) return found;
    auto entry = std::make_shared<SkeletonDataCacheEntry>();
    entry->atlas = spAtlas_createFromFile(atlasFile, nullptr);
    if (!entry->atlas) {
        lua_cairn_spine_manual::report(
            StringUtils::format("loadSkeletonData atlasFile %s not be NULL - KwoCrash", atlasFile));
        return nullptr;
    }
    // The entry holds each part from the moment it is made, so an early return below releases the
    // atlas and the loader through the entry's destructor.
    entry->attachmentLoader = CairnAttachmentLoader_create(entry->atlas);
    spSkeletonBinary* binary = spSkeletonBinary_create(entry->attachmentLoader);
    entry->skeletonData = spSkeletonBinary_readSkeletonDataFile(binary, skeletonDataFile);
    // The reader is needed for the parse alone. Disposing of it before the result is tested covers
    // the failing path as well.
    spSkeletonBinary_dispose(binary);
    if (!entry->skeletonData) {
        lua_cairn_spine_manual::report(
            StringUtils::format("loadSkeletonData skeletonDataFile %s not be NULL - KwoCrash", skeletonDataFile));
        return nullptr;
    }
    // Stored last, so the cache holds complete entries and findSkeletonData never returns a
    // half-loaded one.
    cache()[skeletonDataFile] = entry;
    return entry;
}

std::shared_ptr<SkeletonDataCacheEntry> LuaSkeletonAnimation::findSkeletonData(const char* skeletonDataFile) {
    if (!skeletonDataFile) return nullptr;
    // Uses find and not operator[], which would add a null entry for a name that was merely asked
    // for.
    auto it = cache().find(skeletonDataFile);
    return it == cache().end() ? nullptr : it->second;
}

// Drops the cache's own references. An entry that someone still holds through a shared pointer
// lives until the last holder lets go, and the next load of its name reads the files again.
void LuaSkeletonAnimation::removeAllCache() { cache().clear(); }

LuaSkeletonAnimation* LuaSkeletonAnimation::createWithFile(const char* skeletonDataFile, const char* atlasFile,
                                                           float scale) {
    auto* node = new (std::nothrow) LuaSkeletonAnimation();
    if (!node) return nullptr;
    // Neither looks in the cache nor fills it: two nodes made from the same files each read their
    // own atlas. Use createWithData where the data should be shared.
    spAtlas* atlas = spAtlas_createFromFile(atlasFile ? atlasFile : "", nullptr);
    // A file that fails leaves a node that draws and plays nothing.
    node->initWithJsonFile(skeletonDataFile ? skeletonDataFile : "", atlas, scale);
    // The reference from new is handed to the autorelease pool, so a caller that wants to keep the
    // node must retain it or add it to a parent.
    node->autorelease();
    return node;
}

LuaSkeletonAnimation* LuaSkeletonAnimation::createWithData(const char* skeletonDataFile, const char* atlasFile) {
    std::shared_ptr<SkeletonDataCacheEntry> entry = loadSkeletonData(skeletonDataFile, atlasFile);
    // Null when a file name is null or a file failed to load; a failed file has been reported by
    // then.
    if (!entry) return nullptr;
    auto* node = new (std::nothrow) LuaSkeletonAnimation();
    if (!node) return nullptr;
    node->initWithData(entry->skeletonData, false);
    // The skeleton data stays the entry's to dispose of. The node is handed the shared pointer,
    // not just the raw data, because removeAllCache may drop the cache's reference while the node
    // is still drawing.
    node->keepAlive(entry);
    node->setPngFilePath(skeletonDataFile);
    node->autorelease();
    return node;
}

// ---------------------------------------------------------------- events

namespace lua_cairn_spine_manual {

// Indexed by event type, 0 to 5. The order must stay that of kKinds and of the SP_ANIMATION
// constants, or handlers would get the wrong event name.
const char* const kEventNames[] = {"start", "interrupt", "end", "complete", "dispose", "event"};

// Expects the target table on top of the stack; once key and value are pushed it is at -3. A null
// value is pushed as nil, which leaves the key absent.
void setString(lua_State* L, const char* key, const char* value) {
    lua_pushstring(L, key);
    lua_pushstring(L, value);
    lua_rawset(L, -3);
}

void setNumber(lua_State* L, const char* key, lua_Number value) {
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

// Whole loops played so far; an animation without length has none, and a
// count past an int's range stays at its end.
int loopCount(const spTrackEntry* entry) {
    // Written as a negated comparison so that a NaN end also gives 0. With an end of 2 and a track
    // time of 5, the quotient is 2.5 and the count is 2.
    if (!(entry->animationEnd > 0)) return 0;
    const double loops = std::floor(static_cast<double>(entry->trackTime / entry->animationEnd));
    // Comes before the range tests, so a quotient that overflows to infinity counts as 0 and not
    // as INT_MAX. Converting an infinity or a NaN to int would have no defined result.
    if (!std::isfinite(loops)) return 0;
    if (loops >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (loops <= static_cast<double>(INT_MIN)) return INT_MIN;
    return cairn::saturatingCast<int>(loops);
}

}  // namespace lua_cairn_spine_manual

int dispatchSpineEvent(spine::SkeletonAnimation* node, int handler, int eventType, spTrackEntry* entry,
                       spEvent* event) {
    // Handler 0 means that none is set. The entry is required because the track index, animation
    // name and loop count below are read from it.
    if (!node || handler == 0 || !entry) return 0;
    LuaEngine* engine = manual::currentLuaEngine();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack || !stack->getLuaState()) return 0;
    // Built straight on the stack: going through a value dictionary costs
    // several times the handler call itself, and the table is the same.
    lua_State* L = stack->getLuaState();
    // The sizes are hints that spare the table from growing: type, trackIndex, animation and
    // loopCount, plus eventData when there is an event.
    lua_createtable(L, 0, event ? 5 : 4);
    // The range test keeps a number outside the six names from reading past the array.
    lua_cairn_spine_manual::setString(
        L, "type", eventType >= 0 && eventType <= 5 ? lua_cairn_spine_manual::kEventNames[eventType] : "");
    lua_cairn_spine_manual::setNumber(L, "trackIndex", entry->trackIndex);
    lua_cairn_spine_manual::setString(L, "animation", entry->animation ? entry->animation->name.c_str() : "");
    lua_cairn_spine_manual::setNumber(L, "loopCount", lua_cairn_spine_manual::loopCount(entry));
    if (event) {
        // The key goes on first, so when the inner table is filled the two lie in the order
        // lua_rawset wants, with the outer table at -3.
        lua_pushliteral(L, "eventData");
        lua_createtable(L, 0, 4);
        lua_cairn_spine_manual::setString(L, "name", event->data ? event->data->name.c_str() : "");
        lua_cairn_spine_manual::setNumber(L, "intValue", event->intValue);
        lua_cairn_spine_manual::setNumber(L, "floatValue", event->floatValue);
        lua_cairn_spine_manual::setString(L, "stringValue", event->stringValue.c_str());
        lua_rawset(L, -3);
    }
    // The 1 is the number of arguments waiting on the stack, namely the table. What the call
    // returns is passed back to the caller.
    return stack->executeFunctionByHandler(handler, 1);
}

// ---------------------------------------------------------------- Lua functions

namespace lua_cairn_spine_manual {

constexpr const char* kType = "sp.SkeletonAnimation";

using Kind = ScriptHandlerMgr::HandlerType;

// The handler kind of each event type.
const Kind kKinds[] = {Kind::EVENT_SPINE_ANIMATION_START,   Kind::EVENT_SPINE_ANIMATION_INTERRUPT,
                       Kind::EVENT_SPINE_ANIMATION_END,     Kind::EVENT_SPINE_ANIMATION_COMPLETE,
                       Kind::EVENT_SPINE_ANIMATION_DISPOSE, Kind::EVENT_SPINE_ANIMATION_EVENT};

// Points the node's listener of that event type at the handler (0 clears it).
void setListener(spine::SkeletonAnimation* node, int type, int handler) {
    // Captures the node as a plain pointer, without a reference: the listener is stored on that
    // same node, and a retain here would be a cycle that keeps it alive. The handler id is copied,
    // so a new handler needs a new listener.
    auto call = [node, handler, type](spTrackEntry* entry) { dispatchSpineEvent(node, handler, type, entry, nullptr); };
    switch (type) {
        case SP_ANIMATION_START:
            // Setting a listener replaces the one before it, so a node has one handler per event
            // type. Handler 0 gives an empty function, which clears the listener.
            node->setStartListener(handler ? spine::StartListener(call) : nullptr);
            break;
        case SP_ANIMATION_INTERRUPT:
            node->setInterruptListener(handler ? spine::InterruptListener(call) : nullptr);
            break;
        case SP_ANIMATION_END:
            node->setEndListener(handler ? spine::EndListener(call) : nullptr);
            break;
        case SP_ANIMATION_COMPLETE:
            node->setCompleteListener(handler ? spine::CompleteListener(call) : nullptr);
            break;
        case SP_ANIMATION_DISPOSE:
            node->setDisposeListener(handler ? spine::DisposeListener(call) : nullptr);
            break;
        case SP_ANIMATION_EVENT:
            // This listener has a second parameter, so it cannot share the lambda above. It alone
            // passes an event on, which is why eventData appears in no other table.
            node->setEventListener(handler ? spine::EventListener([node, handler](spTrackEntry* entry, spEvent* e) {
                dispatchSpineEvent(node, handler, SP_ANIMATION_EVENT, entry, e);
            })
                                           : nullptr);
            break;
        default:
            break;
    }
}

// The receiver of a register or unregister function, after the type test;
// null (quietly) for a destroyed node.
bool receiverOk(lua_State* L, int lastArg, bool withHandler, bool withNumber, const char* name,
                spine::SkeletonAnimation** node) {
    tolua_Error err;
    // The tests stop at the first mismatch, so err describes that argument when the message is
    // made.
    bool ok = tolua_isusertype(L, 1, kType, 0, &err) != 0;
    if (ok && withHandler) ok = toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) != 0;
    // The number follows the handler when there is one: index 3 in registerSpineEventHandler,
    // index 2 in unregisterSpineEventHandler.
    if (ok && withNumber) ok = tolua_isnumber(L, withHandler ? 3 : 2, 0, &err) != 0;
    // lastArg is the first index past the expected arguments, so extra ones are refused.
    // registerFixed passes 3: the receiver is 1 and the handler 2.
    if (ok) ok = tolua_isnoobj(L, lastArg, &err) != 0;
    if (!ok) {
        tolua_error(L, StringUtils::format("#ferror in function '%s'.", name).c_str(), &err);
        return false;
    }
    *node = static_cast<spine::SkeletonAnimation*>(tolua_tousertype(L, 1, nullptr));
    // True means that the types fit; the node may still be null, so callers test both.
    return true;
}

int registerFixed(lua_State* L, int type, const char* name) {
    spine::SkeletonAnimation* node = nullptr;
    // A destroyed node returns before the function is referenced, since no object would be left to
    // release that reference.
    if (!receiverOk(L, 3, true, false, name, &node) || !node) return 0;
    // The same id goes to the listener, which calls it, and to the manager, which records it under
    // the node and the event kind so it can be removed later.
    const int handler = toluafix_ref_function(L, 2, 0);
    setListener(node, type, handler);
    ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, kKinds[type]);
    return 0;
}

int registerStart(lua_State* L) { return registerFixed(L, SP_ANIMATION_START, "registerStart"); }
int registerInterrupt(lua_State* L) { return registerFixed(L, SP_ANIMATION_INTERRUPT, "registerInterrupt"); }
int registerEnd(lua_State* L) { return registerFixed(L, SP_ANIMATION_END, "registerEnd"); }
int registerEvent(lua_State* L) { return registerFixed(L, SP_ANIMATION_EVENT, "registerEvent"); }
int registerDispose(lua_State* L) { return registerFixed(L, SP_ANIMATION_DISPOSE, "registerDispose"); }
int registerComplete(lua_State* L) { return registerFixed(L, SP_ANIMATION_COMPLETE, "registerComplete"); }

int registerSpineEventHandler(lua_State* L) {
    spine::SkeletonAnimation* node = nullptr;
    if (!receiverOk(L, 4, true, true, "registerSpineEventHandler", &node) || !node) return 0;
    // The number picks the event as an index into kEventNames: 0 is "start", 3 is "complete", 5 is
    // "event". A number outside 0 to 5 registers nothing.
    const int type = manual::toInt(tolua_tonumber(L, 3, 0));
    // Only a kind that will be stored takes a reference: one that is not
    // would stay in the registry with nothing to release it.
    if (type < 0 || type > 5) return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    setListener(node, type, handler);
    ScriptHandlerMgr::getInstance()->addObjectHandler(node, handler, kKinds[type]);
    return 0;
}

// Interrupt and dispose keep their listener: it goes on calling the
// released handler id, which finds no function.
void unregisterType(spine::SkeletonAnimation* node, int type) {
    if (type != SP_ANIMATION_INTERRUPT && type != SP_ANIMATION_DISPOSE) setListener(node, type, 0);
    // Reads kKinds without a range test, so type must be 0 to 5: the fixed functions pass
    // constants, and unregisterSpineEventHandler tests the number first.
    ScriptHandlerMgr::getInstance()->removeObjectHandler(static_cast<void*>(node), kKinds[type]);
}

int unregisterFixed(lua_State* L, int type, const char* name) {
    spine::SkeletonAnimation* node = nullptr;
    if (!receiverOk(L, 2, false, false, name, &node) || !node) return 0;
    unregisterType(node, type);
    return 0;
}

int unregisterStart(lua_State* L) { return unregisterFixed(L, SP_ANIMATION_START, "unregisterStart"); }
int unregisterInterrupt(lua_State* L) { return unregisterFixed(L, SP_ANIMATION_INTERRUPT, "unregisterInterrupt"); }
int unregisterEnd(lua_State* L) { return unregisterFixed(L, SP_ANIMATION_END, "unregisterEnd"); }
int unregisterEvent(lua_State* L) { return unregisterFixed(L, SP_ANIMATION_EVENT, "unregisterEvent"); }
int unregisterDispose(lua_State* L) { return unregisterFixed(L, SP_ANIMATION_DISPOSE, "unregisterDispose"); }
int unregisterComplete(lua_State* L) { return unregisterFixed(L, SP_ANIMATION_COMPLETE, "unregisterComplete"); }

int unregisterSpineEventHandler(lua_State* L) {
    spine::SkeletonAnimation* node = nullptr;
    if (!receiverOk(L, 3, false, true, "unregisterScriptHandler", &node) || !node) return 0;
    const int type = manual::toInt(tolua_tonumber(L, 2, 0));
    // Keeps unregisterType inside its range. Any other number is taken as the start kind, and then
    // just the manager's record is removed.
    if (type >= 0 && type <= 5) {
        unregisterType(node, type);
    } else {
        ScriptHandlerMgr::getInstance()->removeObjectHandler(static_cast<void*>(node),
                                                             Kind::EVENT_SPINE_ANIMATION_START);
    }
    return 0;
}

spine::SkeletonAnimation* receiver(lua_State* L, const char* wrapper) {
    return static_cast<spine::SkeletonAnimation*>(bindings::checkedSelf(L, kType, wrapper, false));
}

int setBlendFunc(lua_State* L) {
    // Three stack slots are the receiver and two numbers. Other calls go to the generated function
    // with the stack untouched, so it sees the arguments as the script passed them.
    if (lua_gettop(L) != 3) return lua_cairn_spine_SkeletonRenderer_setBlendFunc(L);
    spine::SkeletonAnimation* node = receiver(L, "tolua_Cairn_CCSkeletonAnimation_setBlendFunc00");
    int src = 0, dst = 0;
    // Both factors must convert before the node changes, so a bad second number does not leave
    // half a blend function set.
    if (!luaval_to_int32(L, 2, &src, "sp.SkeletonAnimation:setBlendFunc") ||
        !luaval_to_int32(L, 3, &dst, "sp.SkeletonAnimation:setBlendFunc"))
        return 0;
    node->setBlendFunc({static_cast<GLenum>(src), static_cast<GLenum>(dst)});
    return 0;
}

int playOn(lua_State* L, bool add) {
    const char* name = add ? "addAnimation" : "setAnimation";
    spine::SkeletonAnimation* node = receiver(
        L, add ? "tolua_Cairn_CCSkeletonAnimation_addAnimation00" : "tolua_Cairn_CCSkeletonAnimation_setAnimation00");
    const int argc = lua_gettop(L);
    // This count includes the receiver. Track, name and loop make 4; addAnimation also takes a
    // delay, so node:addAnimation(0, "run", true, 0.5) makes 5. The same call to setAnimation is
    // refused.
    if (argc != 4 && !(add && argc == 5))
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, name, argc - 1, 3);
    int track = 0;
    std::string animation;
    bool loop = false;
    double delay = 0;
    // The results are joined with &=, which does not short-circuit: the later arguments are
    // converted even after one has failed, and the node is left alone unless all succeed.
    bool ok = luaval_to_int32(L, 2, &track, name);
    ok &= luaval_to_std_string(L, 3, &animation, name);
    ok &= luaval_to_boolean(L, 4, &loop, name);
    if (argc == 5) ok &= luaval_to_number(L, 5, &delay, name);
    if (!ok) return 0;
    if (add)
        node->addAnimation(track, animation, loop, static_cast<float>(delay));
    else
        node->setAnimation(track, animation, loop);
    // Cuts the stack down to the receiver and returns it, so a script can chain calls:
    // node:setAnimation(0, "jump", false):addAnimation(0, "run", true).
    lua_settop(L, 1);
    return 1;
}

int addAnimation(lua_State* L) { return playOn(L, true); }
int setAnimation(lua_State* L) { return playOn(L, false); }

void pushNode(lua_State* L, LuaSkeletonAnimation* node) { bindings::pushObject(L, kType, node); }

int create(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc != 3 && argc != 4)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "createWithFile", argc - 1, 2,
                                           "SkeletonAnimation");
    // The class is at index 1, so the scale, the third argument, is at 4. Without it the skeleton
    // keeps its own size.
    const float scale = argc == 4 ? static_cast<float>(tolua_tonumber(L, 4, 1)) : 1.0f;
    pushNode(L, LuaSkeletonAnimation::createWithFile(tolua_tostring(L, 2, ""), tolua_tostring(L, 3, ""), scale));
    return 1;
}

int createWithData(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "createWithData", argc - 1, 2,
                                           "SkeletonAnimation");
    // A failed load gives null here, unlike create, whose node exists even when its files could
    // not be read.
    pushNode(L, LuaSkeletonAnimation::createWithData(tolua_tostring(L, 2, ""), tolua_tostring(L, 3, "")));
    return 1;
}

int loadSkeletonData(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "loadSkeletonData", argc - 1, 2,
                                           "SkeletonAnimation");
    // The returned pointer is dropped on purpose of preloading: the cache keeps the entry, and a
    // later createWithData with the same skeleton file name finds it without reading files.
    LuaSkeletonAnimation::loadSkeletonData(tolua_tostring(L, 2, ""), tolua_tostring(L, 3, ""));
    return 1;
}

int removeAllCache(lua_State*) {
    LuaSkeletonAnimation::removeAllCache();
    return 1;
}

int findBone(lua_State* L) {
    spine::SkeletonAnimation* node = receiver(L, "tolua_Cairn_CCSkeletonAnimation_findBone00");
    const int argc = lua_gettop(L);
    if (argc != 2) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "findBone", argc - 1, 1);
    // Accepts numbers too, as Lua converts them to strings; other values give null and end in the
    // error below.
    const char* name = lua_tolstring(L, 2, nullptr);
    if (!name) {
        tolua_Error err{};
        tolua_error(L, "sp.SkeletonAnimation:findBone arg 1 must string", &err);
        return 0;
    }
    spBone* bone = node->findBone(name);
    // Made before the bone is tested, so an unknown name gives the script an empty table and not
    // nil. Scripts tell the two apart by a missing field such as x.
    lua_newtable(L);
    if (!bone) return 1;
    setNumber(L, "x", bone->x);
    setNumber(L, "y", bone->y);
    setNumber(L, "rotation", bone->rotation);
    setNumber(L, "scaleX", bone->scaleX);
    setNumber(L, "scaleY", bone->scaleY);
    // The fields above are the bone's pose relative to its parent; the world position is what the
    // last transform update computed, so it can lag behind a pose changed since.
    setNumber(L, "worldX", bone->worldX);
    setNumber(L, "worldY", bone->worldY);
    return 1;
}

int getBoundingBox(lua_State* L) {
    spine::SkeletonAnimation* node = receiver(L, "tolua_Cairn_CCSkeletonAnimation_getBoundingBox00");
    // The box is copied into a plain table, so what the script holds does not follow the node when
    // it moves or animates later.
    Rect box = node->getBoundingBox();
    lua_newtable(L);
    setNumber(L, "x", box.origin.x);
    setNumber(L, "y", box.origin.y);
    setNumber(L, "width", box.size.width);
    setNumber(L, "height", box.size.height);
    return 1;
}

}  // namespace lua_cairn_spine_manual
}  // namespace cairn

int extendSkeletonAnimation(lua_State* L) {
    namespace m = cairn::lua_cairn_spine_manual;
    // Names such as setBlendFunc also exist as generated functions, so these must be installed
    // afterwards to take their place. The fallback in setBlendFunc calls the generated function
    // directly in C++ and so still reaches it.
    cairn::manual::installFunctions(L, m::kType,
                                    {
                                        {"create", m::create},
                                        {"registerStart", m::registerStart},
                                        {"registerInterrupt", m::registerInterrupt},
                                        {"registerEnd", m::registerEnd},
                                        {"registerEvent", m::registerEvent},
                                        {"registerDispose", m::registerDispose},
                                        {"registerComplete", m::registerComplete},
                                        {"registerSpineEventHandler", m::registerSpineEventHandler},
                                        {"unregisterStart", m::unregisterStart},
                                        {"unregisterInterrupt", m::unregisterInterrupt},
                                        {"unregisterEnd", m::unregisterEnd},
                                        {"unregisterEvent", m::unregisterEvent},
                                        {"unregisterDispose", m::unregisterDispose},
                                        {"unregisterComplete", m::unregisterComplete},
                                        {"unregisterSpineEventHandler", m::unregisterSpineEventHandler},
                                        {"setBlendFunc", m::setBlendFunc},
                                        {"addAnimation", m::addAnimation},
                                        {"setAnimation", m::setAnimation},
                                        {"createWithData", m::createWithData},
                                        {"loadSkeletonData", m::loadSkeletonData},
                                        {"removeAllCache", m::removeAllCache},
                                        {"findBone", m::findBone},
                                        {"getBoundingBox", m::getBoundingBox},
                                    });
    // The factories make the Lua subclass, so its runtime type name is mapped to the same script
    // type that the generated class uses.
    g_luaType[typeid(cairn::LuaSkeletonAnimation).name()] = m::kType;
    g_typeCast["SkeletonAnimation"] = m::kType;
    toluafix_luaTypeChanged();
    return 0;
}

int register_spine_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // The order matters: extendSkeletonAnimation adds to a class that this call creates.
        register_all_cairn_spine(L);
        extendSkeletonAnimation(L);
    }
    lua_pop(L, 1);
    return 1;
}
