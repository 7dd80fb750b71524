/*
 * Turns native engine events into calls of Lua functions. An event arrives as an untyped record
 * through sendEvent, handleEvent or handleEventWithResults, which choose a handle method by event
 * type or kind number. That method casts the record, finds the integer handler, usually in
 * ScriptHandlerMgr by object and kind, pushes the arguments and has the shared LuaStack run the
 * function with the count of what was pushed. The forwarding methods use _stack unchecked, so they
 * rely on an init that succeeded.
 */
#include "scripting/lua-bindings/manual/LuaEngine.h"

#include <new>

#include "director/Director.h"
#include "core/EventAcceleration.h"
#include "core/EventCustom.h"
#include "core/NotificationCenter.h"
#include "core/Touch.h"
#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {

namespace {
// Filled on first use by getInstance and cleared by the destructor, so a later getInstance builds
// a new engine.
LuaEngine* s_luaEngine = nullptr;

typedef ScriptHandlerMgr::HandlerType LuaEngineKind;

// Puts the Lua stack back to the height it had when an engine entry point
// began. The engine is often entered from a binding that is itself running
// on this stack (a dispatch, a removal that runs exit handlers), so what
// lies below belongs to that binding and must survive the call.
class LuaEngineStackRestore {
public:
    // A null stack or a null state gives a guard that does nothing.
    explicit LuaEngineStackRestore(LuaStack* stack)
        : _state(stack ? stack->getLuaState() : nullptr), _top(_state ? lua_gettop(_state) : 0) {}
    // Only ever lowers the stack, because lua_settop with a larger index would fill the gap with
    // nils. Entered at height 5 and left at 8, the stack goes back to 5; left at 5 or below, it is
    // not touched.
    ~LuaEngineStackRestore() {
        if (_state && lua_gettop(_state) > _top) lua_settop(_state, _top);
    }
    // A copy would restore the height a second time, whenever its own scope happened to end.
    LuaEngineStackRestore(const LuaEngineStackRestore&) = delete;
    LuaEngineStackRestore& operator=(const LuaEngineStackRestore&) = delete;

private:
    // Has to be declared before _top, whose initializer reads it.
    lua_State* _state;
    int _top;
};

// The handler registered for (object, kind), 0 when there is none.
int luaEngineHandler(void* object, LuaEngineKind kind) {
    if (!object) return 0;
    return ScriptHandlerMgr::getInstance()->getObjectHandler(object, kind);
}
}  // namespace

// When init fails the new engine is deleted and null is returned, so callers have to test the
// result; the next call tries again.
LuaEngine* LuaEngine::getInstance() {
    if (!s_luaEngine) {
        s_luaEngine = new (std::nothrow) LuaEngine();
        if (s_luaEngine && !s_luaEngine->init()) {
            delete s_luaEngine;
            s_luaEngine = nullptr;
        }
    }
    return s_luaEngine;
}

// The release balances the retain in init and tolerates the null _stack that a failed init leaves.
// The pointer is cleared only when it refers to this engine.
LuaEngine::~LuaEngine() {
    CC_SAFE_RELEASE(_stack);
    if (s_luaEngine == this) s_luaEngine = nullptr;
}

bool LuaEngine::init() {
    _stack = LuaStack::create();
    if (!_stack) return false;
    // The engine's own reference, which keeps the stack alive until the destructor.
    _stack->retain();
    return true;
}

// Two separate stores are cleared: what the Lua stack holds for the object, and the handlers that
// ScriptHandlerMgr finds by the object's pointer. Handlers left behind could be found by a later
// object at the same address.
void LuaEngine::removeScriptObjectByObject(Ref* object) {
    _stack->removeScriptObjectByObject(object);
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(object);
}

void LuaEngine::removePlainScriptObject(void* object, const char* typeName) {
    _stack->removePlainScriptObject(object, typeName);
}

void LuaEngine::removeScriptHandler(int handler) { _stack->removeScriptHandler(handler); }

// LuaCallFunc::clone uses this to give a copy its own handler and treats a result of 0 or less as
// none. The result is a plain int, so it stays valid when the guard drops what the call left on
// the stack.
int LuaEngine::reallocateScriptHandler(int handler) {
    LuaEngineStackRestore restore(_stack);
    int ret = _stack->reallocateScriptHandler(handler);
    return ret;
}

int LuaEngine::executeString(const char* codes) {
    LuaEngineStackRestore restore(_stack);
    int ret = _stack->executeString(codes);
    return ret;
}

int LuaEngine::executeScriptFile(const char* filename) {
    LuaEngineStackRestore restore(_stack);
    int ret = _stack->executeScriptFile(filename);
    return ret;
}

int LuaEngine::executeGlobalFunction(const char* functionName) {
    LuaEngineStackRestore restore(_stack);
    int ret = _stack->executeGlobalFunction(functionName);
    return ret;
}

bool LuaEngine::handleAssert(const char* msg) {
    // Raising unwinds past this frame; when it returns nothing was pushed.
    return _stack->handleAssert(msg);
}

// Hands the text to the global Lua function __onParseConfig, with the type as an integer before
// it. Returns false when the global is not a function or when the call yields 0.
bool LuaEngine::parseConfig(ConfigType type, const char* str) {
    lua_State* L = _stack->getLuaState();
    lua_getglobal(L, "__onParseConfig");
    if (!lua_isfunction(L, -1)) {
        // No guard stands in this method, so the value that lua_getglobal pushed is taken off by
        // hand.
        lua_pop(L, 1);
        return false;
    }
    // The function already lies on the stack and the arguments go above it, which is why
    // executeFunction gets just their count and no handler.
    _stack->pushInt(static_cast<int>(type));
    _stack->pushString(str);
    return _stack->executeFunction(2) != 0;
}

void LuaEngine::addSearchPath(const char* path) { _stack->addSearchPath(path); }

void LuaEngine::addLuaLoader(lua_CFunction func) { _stack->addLuaLoader(func); }

int LuaEngine::reload(const char* moduleFileName) { return _stack->reload(moduleFileName); }

// The handler comes from the notification center, looked up by name, and not from
// ScriptHandlerMgr. The Lua function gets the name as its one argument.
int LuaEngine::executeNotificationEvent(NotificationCenter* notificationCenter, const char* name) {
    LuaEngineStackRestore restore(_stack);
    if (!notificationCenter || !name) return 0;
    int handler = notificationCenter->getObserverHandlerByName(name);
    if (!handler) return 0;
    _stack->pushString(name);
    int ret = _stack->executeFunctionByHandler(handler, 1);
    return ret;
}

// The Lua function gets the time step alone; the node is ignored. A handler of 0 means there is
// nothing to call.
int LuaEngine::executeSchedule(int handler, float dt, Node* /*node*/) {
    LuaEngineStackRestore restore(_stack);
    if (handler == 0) return 0;
    _stack->pushFloat(dt);
    int ret = _stack->executeFunctionByHandler(handler, 1);
    return ret;
}

// The Lua function gets the event name and, when there is a source, the source as a second
// argument. A source without a class name is pushed as cc.Ref.
int LuaEngine::executeEvent(int handler, const char* eventName, Ref* eventSource, const char* eventSourceClassName) {
    LuaEngineStackRestore restore(_stack);
    _stack->pushString(eventName);
    if (eventSource) {
        _stack->pushObject(eventSource, eventSourceClassName ? eventSourceClassName : "cc.Ref");
    }
    int ret = _stack->executeFunctionByHandler(handler, eventSource ? 2 : 1);
    return ret;
}

// The data is untyped, so the event type alone decides which record it is cast to; a sender must
// pair the two correctly. A null event or a type not listed gives 0.
int LuaEngine::sendEvent(ScriptEvent* evt) {
    if (!evt) return 0;
    switch (evt->type) {
        case kNodeEvent:
            return handleNodeEvent(evt->data);
        case kMenuClickedEvent:
            return handleMenuClickedEvent(evt->data);
        case kCallFuncEvent:
            return handleCallFuncActionEvent(evt->data);
        case kScheduleEvent:
            return handleScheduler(evt->data);
        case kTouchEvent:
            return handleTouchEvent(evt->data);
        case kTouchesEvent:
            return handleTouchesEvent(evt->data);
        case kKeypadEvent:
            return handleKeypadEvent(evt->data);
        case kAccelerometerEvent:
            return handleAccelerometerEvent(evt->data);
        case kControlEvent:
            return handleControlEvent(evt->data);
        case kCommonEvent:
            return handleCommonEvent(evt->data);
        default:
            return 0;
    }
}

// The value points to an int that indexes the names: 0 calls the handler with "enter", 2 with
// "enterTransitionFinish".
int LuaEngine::handleNodeEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, LuaEngineKind::NODE);
    if (!handler) return 0;
    static const char* const names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
    int action = *static_cast<int*>(basic->value);
    // These bounds match the five names, so a name added to the array needs the upper bound raised
    // with it.
    if (action < 0 || action > 4) return 0;
    _stack->pushString(names[action]);
    int ret = _stack->executeFunctionByHandler(handler, 1);
    return ret;
}

int LuaEngine::handleMenuClickedEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject) return 0;
    int handler = luaEngineHandler(basic->nativeObject, LuaEngineKind::MENU_CLICKED);
    if (!handler) return 0;
    // Menu items are nodes; their tag is read through the node.
    auto* item = static_cast<Node*>(basic->nativeObject);
    // The order is part of what scripts see: the tag first, then the item.
    _stack->pushInt(item->getTag());
    _stack->pushObject(item, "cc.MenuItem");
    int ret = _stack->executeFunctionByHandler(handler, 2);
    return ret;
}

// The handler is found by the action, while the value is the action's target. The target is
// optional: without one the function is called with no arguments instead of a nil.
int LuaEngine::handleCallFuncActionEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject) return 0;
    int handler = luaEngineHandler(basic->nativeObject, LuaEngineKind::CALLFUNC);
    if (!handler) return 0;
    auto* target = static_cast<Ref*>(basic->value);
    if (target) _stack->pushObject(target, "cc.Node");
    int ret = _stack->executeFunctionByHandler(handler, target ? 1 : 0);
    return ret;
}

// The record carries the handler itself, so neither an object nor ScriptHandlerMgr is involved.
// The function gets the elapsed time.
int LuaEngine::handleScheduler(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* schedule = static_cast<SchedulerScriptData*>(data);
    if (!schedule) return 0;
    _stack->pushFloat(schedule->elapse);
    int ret = _stack->executeFunctionByHandler(schedule->handler, 1);
    return ret;
}

namespace {
// Null for a phase outside 0 to 3; both touch methods then return 0 before pushing anything.
const char* luaEngineTouchPhase(int phase) {
    switch (phase) {
        case 0:
            return "began";
        case 1:
            return "moved";
        case 2:
            return "ended";
        case 3:
            return "cancelled";
        default:
            return nullptr;
    }
}
}  // namespace

// Reports one touch as three arguments: the phase, x and y. The location in the view goes through
// the director's convertToGL first, as in handleTouchesEvent, so both forms use the same
// coordinates.
int LuaEngine::handleTouchEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* touchData = static_cast<TouchScriptData*>(data);
    if (!touchData || !touchData->nativeObject || !touchData->touch) return 0;
    int handler = luaEngineHandler(touchData->nativeObject, LuaEngineKind::TOUCHES);
    if (!handler) return 0;
    const char* phase = luaEngineTouchPhase(touchData->actionType);
    if (!phase) return 0;
    Vec2 pt = Director::getInstance()->convertToGL(touchData->touch->getLocationInView());
    _stack->pushString(phase);
    _stack->pushFloat(pt.x);
    _stack->pushFloat(pt.y);
    int ret = _stack->executeFunctionByHandler(handler, 3);
    return ret;
}

// Calls Lua once for the whole set, with the phase and one flat array holding three numbers per
// touch: two touches give x1, y1, id1, x2, y2, id2. The handler kind is the same as for a single
// touch, so a function registered under it can be called with either form.
int LuaEngine::handleTouchesEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* touchesData = static_cast<TouchesScriptData*>(data);
    if (!touchesData || !touchesData->nativeObject || touchesData->touches.empty()) return 0;
    int handler = luaEngineHandler(touchesData->nativeObject, LuaEngineKind::TOUCHES);
    if (!handler) return 0;
    const char* phase = luaEngineTouchPhase(touchesData->actionType);
    if (!phase) return 0;
    lua_State* L = _stack->getLuaState();
    _stack->pushString(phase);
    lua_newtable(L);
    // Lua arrays start at 1. The index moves only when a value is stored, so a null touch leaves
    // no hole: if the first of two touches is null, the second fills slots 1 to 3.
    int i = 1;
    Director* director = Director::getInstance();
    for (Touch* touch : touchesData->touches) {
        if (!touch) continue;
        Vec2 pt = director->convertToGL(touch->getLocationInView());
        lua_pushnumber(L, pt.x);
        // With the value on top, the table is at -2. lua_rawseti pops the value, so the table is
        // on top again for the next store.
        lua_rawseti(L, -2, i++);
        lua_pushnumber(L, pt.y);
        lua_rawseti(L, -2, i++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, i++);
    }
    int ret = _stack->executeFunctionByHandler(handler, 2);
    return ret;
}

int LuaEngine::handleKeypadEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* keypad = static_cast<KeypadScriptData*>(data);
    if (!keypad || !keypad->nativeObject) return 0;
    int handler = luaEngineHandler(keypad->nativeObject, LuaEngineKind::KEYPAD);
    if (!handler) return 0;
    // Only the back and menu keys have names; the others reach no handler.
    const char* name = nullptr;
    if (keypad->actionType == 6)
        name = "backClicked";
    else if (keypad->actionType == 18)
        name = "menuClicked";
    // Ends before anything is pushed, even though a handler was found.
    if (!name) return 0;
    _stack->pushString(name);
    int ret = _stack->executeFunctionByHandler(handler, 1);
    return ret;
}

// Passes four numbers, each cast to float first; handleEventAcc pushes the same fields without
// that cast and puts the event before them.
int LuaEngine::handleAccelerometerEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, LuaEngineKind::ACCELEROMETER);
    if (!handler) return 0;
    auto* acc = static_cast<Acceleration*>(basic->value);
    _stack->pushFloat(static_cast<float>(acc->x));
    _stack->pushFloat(static_cast<float>(acc->y));
    _stack->pushFloat(static_cast<float>(acc->z));
    _stack->pushFloat(static_cast<float>(acc->timestamp));
    int ret = _stack->executeFunctionByHandler(handler, 4);
    return ret;
}

// The value points to a bit mask, and bit i belongs to handler kind 7 + i. A mask of 5 has bits 0
// and 2 set, so the handlers of kinds 7 and 9 run in that order. The result is that of the last
// handler run, or 0 when none ran.
int LuaEngine::handleControlEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int mask = *static_cast<int*>(basic->value);
    int ret = 0;
    for (int i = 0; i <= 8; ++i) {
        if (!(mask & (1 << i))) continue;
        int handler = luaEngineHandler(basic->nativeObject, static_cast<LuaEngineKind>(7 + i));
        if (!handler) continue;
        _stack->pushObject(static_cast<Ref*>(basic->nativeObject), "cc.Ref");
        // Each handler gets the whole mask, not just the bit that selected it.
        _stack->pushInt(mask);
        ret = _stack->executeFunctionByHandler(handler, 2);
    }
    return ret;
}

// Like handleScheduler, takes the handler from the record instead of looking it up by object.
int LuaEngine::handleCommonEvent(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* common = static_cast<CommonScriptData*>(data);
    if (!common || common->handler == 0) return 0;
    _stack->pushString(common->eventName);
    if (common->eventSource) {
        // An empty class name falls back to cc.Ref, as a null one does in executeEvent.
        const char* cls = common->eventSourceClassName[0] ? common->eventSourceClassName : "cc.Ref";
        _stack->pushObject(common->eventSource, cls);
    }
    int ret = _stack->executeFunctionByHandler(common->handler, common->eventSource ? 2 : 1);
    return ret;
}

// The kinds are matched as plain numbers, so these cases depend on the values in HandlerType and
// must change with them. Kinds 27 to 29 are absent because their handlers return results to the
// caller; they go through handleEventWithResults, and here they give 0.
int LuaEngine::handleEvent(ScriptHandlerMgr::HandlerType type, void* data) {
    int kind = static_cast<int>(type);
    switch (kind) {
        case 21:
        case 22:
        case 73:
        case 23:
        case 24:
        case 25:
        case 26:
        case 70:
        case 71:
        case 72:
            return handleTableViewEvent(type, data);
        case 31:
        case 32:
        case 33:
            return handleAssetsManagerEvent(type, data);
        case 35:
            return handleArmatureWrapper(type, data);
        case 36:
            return handleEventAcc(data);
        case 37:
            return handleEventCustom(data);
        case 38:
        case 39:
            return handleEventKeyboard(type, data);
        case 40:
        case 41:
        case 42:
        case 43:
            return handleEventTouch(type, data);
        case 44:
        case 45:
        case 46:
        case 47:
            return handleEventTouches(type, data);
        case 48:
        case 49:
        case 50:
        case 51:
            return handleEventMouse(type, data);
        default:
            return 0;
    }
}

int LuaEngine::handleEventWithResults(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                                      const std::function<void(lua_State*, int)>& func) {
    int kind = static_cast<int>(type);
    // Accepts only the table view kinds that the overload with results can serve.
    if (kind < 27 || kind > 29) return 0;
    return handleTableViewEvent(type, data, numResults, func);
}

// The kind decides the arguments: the view alone, the view and a cell, or the view, a touch and
// its event. The count n has to agree with the pushes of its branch.
int LuaEngine::handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, type);
    if (!handler) return 0;
    auto* tableView = static_cast<Ref*>(basic->nativeObject);
    auto* record = static_cast<LuaTableViewEventData*>(basic->value);
    int kind = static_cast<int>(type);
    int n = 0;
    if (kind == 21 || kind == 22 || kind == 73) {
        _stack->pushObject(tableView, "cc.TableView");
        n = 1;
    } else if (kind >= 23 && kind <= 26) {
        // The test comes before the first push, so a record without a cell never reaches the
        // function with an argument missing.
        if (!record->value) return 0;
        _stack->pushObject(tableView, "cc.TableView");
        _stack->pushObject(static_cast<Ref*>(record->value), "cc.TableViewCell");
        n = 2;
    } else {
        // Through handleEvent this branch serves kinds 70, 71 and 72.
        if (!record->touch || !record->event) return 0;
        _stack->pushObject(tableView, "cc.TableView");
        _stack->pushObject(static_cast<Ref*>(record->touch), "cc.Touch");
        _stack->pushObject(static_cast<Ref*>(record->event), "cc.Event");
        n = 3;
    }
    int ret = _stack->executeFunctionByHandler(handler, n);
    return ret;
}

// Serves the kinds whose Lua functions answer a question of the view. A numResults of 0 or less
// stops the call, but the number of results requested is set by the kind: two for 27, one for 28
// and 29.
int LuaEngine::handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                                    const std::function<void(lua_State*, int)>& func) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value || numResults <= 0) return 0;
    int handler = luaEngineHandler(basic->nativeObject, type);
    if (!handler) return 0;
    int kind = static_cast<int>(type);
    auto* record = static_cast<LuaTableViewEventData*>(basic->value);
    _stack->pushObject(static_cast<Ref*>(basic->nativeObject), "cc.TableView");
    int n = 1;
    int results = 1;
    // These two kinds ask about one cell and pass its index after the view; kind 29 passes the
    // view alone.
    if (kind == 27 || kind == 28) {
        // The record's value points to the signed 64-bit cell index.
        if (!record->value) return 0;
        _stack->pushLong(*static_cast<long long*>(record->value));
        n = 2;
        results = kind == 27 ? 2 : 1;
    }
    // The return value is only 1 or 0 for the success of the call. The Lua results are not in it;
    // func is handed on with the result count for them.
    int ret = _stack->executeFunctionWithResults(handler, n, results, func) ? 1 : 0;
    return ret;
}

// The object and the value must be present for every kind, even for success, which passes no
// arguments.
int LuaEngine::handleAssetsManagerEvent(ScriptHandlerMgr::HandlerType type, void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, type);
    if (!handler) return 0;
    int n = 0;
    if (type != LuaEngineKind::ASSETSMANAGER_SUCCESS) {
        _stack->pushInt(static_cast<LuaAssetsManagerEventData*>(basic->value)->value);
        n = 1;
    }
    int ret = _stack->executeFunctionByHandler(handler, n);
    return ret;
}

// The wrapper's eventType says which type eventData points to, so it is read before any cast. The
// result is 0 in every case: what the Lua function returns is dropped.
int LuaEngine::handleArmatureWrapper(ScriptHandlerMgr::HandlerType type, void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, type);
    if (!handler) return 0;
    auto* wrapper = static_cast<LuaArmatureWrapperEventData*>(basic->value);
    if (!wrapper->eventData) return 0;
    switch (wrapper->eventType) {
        case LuaArmatureWrapperEventData::LuaArmatureEventType::MOVEMENT_EVENT: {
            auto* movement = static_cast<LuaArmatureMovementEventData*>(wrapper->eventData);
            // A movement event passes the armature, the movement type and the movement id.
            _stack->pushObject(static_cast<Ref*>(movement->objTarget), "ccs.Armature");
            _stack->pushInt(movement->movementType);
            _stack->pushString(movement->movementID.c_str());
            _stack->executeFunctionByHandler(handler, 3);
            break;
        }
        case LuaArmatureWrapperEventData::LuaArmatureEventType::FRAME_EVENT: {
            auto* frame = static_cast<LuaArmatureFrameEventData*>(wrapper->eventData);
            // A frame event passes the bone, the event name, then the original and the current
            // frame index.
            _stack->pushObject(static_cast<Ref*>(frame->objTarget), "ccs.Bone");
            _stack->pushString(frame->frameEventName.c_str());
            _stack->pushInt(frame->originFrameIndex);
            _stack->pushInt(frame->currentFrameIndex);
            _stack->executeFunctionByHandler(handler, 4);
            break;
        }
        case LuaArmatureWrapperEventData::LuaArmatureEventType::FILE_ASYNC:
            // Here eventData points straight to a float, not to a record.
            _stack->pushFloat(*static_cast<float*>(wrapper->eventData));
            _stack->executeFunctionByHandler(handler, 1);
            break;
        default:
            break;
    }
    return 0;
}

int LuaEngine::handleEventAcc(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, LuaEngineKind::EVENT_ACC);
    if (!handler) return 0;
    auto* record = static_cast<LuaEventAccelerationData*>(basic->value);
    auto* acc = static_cast<Acceleration*>(record->acc);
    // Both parts are needed: the numbers come from one and the first argument from the other.
    if (!acc || !record->event) return 0;
    _stack->pushObject(record->event, "cc.Event");
    lua_State* L = _stack->getLuaState();
    // Pushed directly in the order x, y, z, timestamp; with the event below them that makes the
    // five arguments.
    lua_pushnumber(L, acc->x);
    lua_pushnumber(L, acc->y);
    lua_pushnumber(L, acc->z);
    lua_pushnumber(L, acc->timestamp);
    int ret = _stack->executeFunctionByHandler(handler, 5);
    return ret;
}

int LuaEngine::handleEventCustom(void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, LuaEngineKind::EVENT_CUSTOM);
    if (!handler) return 0;
    // The value is the event itself, with no record around it as in the other event methods.
    _stack->pushObject(static_cast<EventCustom*>(basic->value), "cc.EventCustom");
    int ret = _stack->executeFunctionByHandler(handler, 1);
    return ret;
}

// Serves kinds 38 and 39, whose handlers are looked up separately. The key code comes first and
// the event second.
int LuaEngine::handleEventKeyboard(ScriptHandlerMgr::HandlerType type, void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, type);
    if (!handler) return 0;
    auto* record = static_cast<LuaEventKeyboardData*>(basic->value);
    _stack->pushInt(record->keyCode);
    _stack->pushObject(record->event, "cc.Event");
    int ret = _stack->executeFunctionByHandler(handler, 2);
    return ret;
}

// Serves kinds 40 to 43. The integer result of the Lua function is passed back, so the caller can
// act on what the script answered.
int LuaEngine::handleEventTouch(ScriptHandlerMgr::HandlerType type, void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, type);
    if (!handler) return 0;
    auto* record = static_cast<LuaEventTouchData*>(basic->value);
    if (!record->touch || !record->event) return 0;
    _stack->pushObject(record->touch, "cc.Touch");
    _stack->pushObject(record->event, "cc.Event");
    int ret = _stack->executeFunctionByHandler(handler, 2);
    return ret;
}

// Unlike handleTouchesEvent, this passes the touch objects themselves in an array, followed by the
// event.
int LuaEngine::handleEventTouches(ScriptHandlerMgr::HandlerType type, void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, type);
    if (!handler) return 0;
    auto* record = static_cast<LuaEventTouchesData*>(basic->value);
    if (!record->event || record->touches.empty()) return 0;
    lua_State* L = _stack->getLuaState();
    lua_newtable(L);
    int i = 1;
    for (Touch* touch : record->touches) {
        // Skipped without moving the index, so the array has no holes. A list holding only null
        // touches still reaches the function, as an empty table.
        if (!touch) continue;
        _stack->pushObject(touch, "cc.Touch");
        lua_rawseti(L, -2, i++);
    }
    _stack->pushObject(record->event, "cc.Event");
    int ret = _stack->executeFunctionByHandler(handler, 2);
    return ret;
}

// Serves kinds 48 to 51. The event is the sole argument, and a record without one returns 0 before
// anything is pushed.
int LuaEngine::handleEventMouse(ScriptHandlerMgr::HandlerType type, void* data) {
    LuaEngineStackRestore restore(_stack);
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    int handler = luaEngineHandler(basic->nativeObject, type);
    if (!handler) return 0;
    auto* record = static_cast<LuaEventMouseData*>(basic->value);
    if (!record->event) return 0;
    _stack->pushObject(record->event, "cc.Event");
    int ret = _stack->executeFunctionByHandler(handler, 1);
    return ret;
}

}  // namespace cairn
