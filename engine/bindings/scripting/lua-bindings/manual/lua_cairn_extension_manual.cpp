// The extension module of the scripts: the generated control, view and
// hot-update classes, then what a table cannot say: control-event handlers,
// the forwarders that hand scroll-view, table-view and assets-manager events
// to Lua handlers, the data source that asks Lua for a table view's cells,
// the table view's Lua constructor and the update listener's. Objects taken
// from Lua are used only when they are of the class the call needs: anything
// else counts as nil.
#include <memory>
#include <new>

#include "core/CCDictionary.h"
#include "core/ScriptSupport.h"
#include "extension/assets-manager/AssetsManager.h"
#include "extension/assets-manager/AssetsManagerEx.h"
#include "extension/assets-manager/EventAssetsManagerEx.h"
#include "extension/assets-manager/EventListenerAssetsManagerEx.h"
#include "extension/controls/Control.h"
#include "extension/scroll-view/ScrollView.h"
#include "extension/scroll-view/TableView.h"
#include "extension/scroll-view/TableViewCell.h"
#include "particle3d/ParticleSystem3D.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "base/MathBase.h"

// Adds to the extension classes the Lua functions that need hand-written code, and connects native
// delegates to Lua handlers. Scripts register a function for an object and an event type; the type
// is turned into a handler kind and stored in ScriptHandlerMgr. Forwarder objects installed as
// delegates or data sources later look up that object and kind, pack the arguments and call the
// engine. The owners do not count their forwarders, which stay alive through the owner's user
// object, so setUserObject is wrapped to detach them first. Registration needs the class tables in
// place before the functions are installed and the wrapping is done.
int register_all_cairn_extension(lua_State* L);
int register_all_cairn_extension_manual(lua_State* L);

namespace cairn {
namespace lua_cairn_extension_manual {

using Kind = ScriptHandlerMgr::HandlerType;

// Kinds of the first control-event bit, of the first assets-manager event,
// of the scroll event and of the table's touch began; the others follow.
constexpr int kControlKind = 7;
// Progress, success and error are 31, 32 and 33, the same numbers that
// LuaAssetsManagerDelegateProtocol sends. Script type 2 gives 31 + 2 = 33, while type 3 is out of
// range and gives 0.
constexpr int kProgressKind = 31;
// Scroll views use 21 and 22. Table views start from the same base and run on to 29, so scroll and
// zoom have the same numbers for both classes.
constexpr int kScrollKind = 21;
// Kinds 70 to 72 are touch began, moved and ended, and 73 is the finished scroll. They do not
// continue from 29, which is why tableKind works with two ranges.
constexpr int kTableTouchKind = 70;

// Delegate and data source share one user dictionary under separate keys, so installing one keeps
// the other alive. detachForwarders finds them by the same keys.
constexpr const char* kDelegateKey = "TableViewDelegate";
constexpr const char* kDataSourceKey = "TableViewDataSource";

Kind kindOf(int value) { return static_cast<Kind>(value); }

// Returns 0 when nothing is registered. The forwarders use that as a cheap test before they build
// a record or enter Lua.
int handlerOf(void* object, int kind) {
    return ScriptHandlerMgr::getInstance()->getObjectHandler(object, kindOf(kind));
}

// The object at `lo` when it is a live object of `luaType` or a subclass;
// null for nil, other values and objects of other classes.
template <class T>
T* objectAt(lua_State* L, int lo, const char* luaType) {
    // lua_isuserdata also accepts light userdata, a bare pointer with no metatable of its own to
    // tell its class, so that is ruled out separately.
    if (!lua_isuserdata(L, lo) || lua_islightuserdata(L, lo)) return nullptr;
    if (!bindings::isUserdataOf(L, lo, luaType)) return nullptr;
    return static_cast<T*>(tolua_tousertype(L, lo, nullptr));
}

// A value that is not a number reads as 0. For a control mask that means no events, but for a
// handler type it means the first one, since type 0 is valid.
int intAt(lua_State* L, int lo) { return manual::toInt(tolua_tonumber(L, lo, 0)); }

// The kind of a script's handler type: `first` + type for types 0 to
// `last`, 0 (none) for others, which name no event of the object.
int kindFor(int type, int first, int last) { return type >= 0 && type <= last ? first + type : 0; }

// -- forwarders -------------------------------------------------------------

class LuaScrollViewDelegate : public Ref, public extension::ScrollViewDelegate {
public:
    // These kinds must equal kScrollKind plus the script types 0 and 1, because
    // scrollViewRegisterScriptHandler stores handlers under that sum.
    void scrollViewDidScroll(extension::ScrollView* view) override { send(view, 21); }
    void scrollViewDidZoom(extension::ScrollView* view) override { send(view, 22); }

private:
    // A scroll view's handler gets one empty string, as common events do.
    static void send(extension::ScrollView* view, int kind) {
        if (!view) return;
        // The handler is looked up under the view, not under this forwarder, so handlers survive
        // when setDelegate installs a new forwarder. The id found here goes straight into the
        // script data.
        const int handler = handlerOf(view, kind);
        if (!handler) return;
        LuaEngine* engine = manual::currentLuaEngine();
        if (!engine) return;
        CommonScriptData data(handler, "");
        ScriptEvent event(kCommonEvent, &data);
        engine->sendEvent(&event);
    }
};

// Shared exit for the table events. Without a handler or an engine the event is dropped and the
// answer is 0. The record is only borrowed for the call, so callers may keep it on their stack.
int sendTableEvent(extension::TableView* table, int kind, LuaTableViewEventData* record) {
    if (!handlerOf(table, kind)) return 0;
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine) return 0;
    BasicScriptData data(table, record);
    return engine->handleEvent(kindOf(kind), &data);
}

// Turns table view callbacks into handler kinds: 21 to 26 for scrolling, zooming and cells, 70 to
// 73 for touches and the finished scroll. It holds no state, so the table passed to each callback
// decides whose handler runs.
class LUA_TableViewDelegate : public Ref, public extension::TableViewDelegate {
public:
    void scrollViewDidScroll(extension::ScrollView* view) override { viewEvent(view, 21); }
    void scrollViewDidZoom(extension::ScrollView* view) override { viewEvent(view, 22); }
    // Kind 73 is script type 12: tableKind computes 12 - 9 = 3 and adds it to 70.
    void scrollViewFinishedScroll(extension::ScrollView* view) override { viewEvent(view, 73); }
    void tableCellTouched(extension::TableView* table, extension::TableViewCell* cell) override {
        cellEvent(table, cell, 23);
    }
    void tableCellHighlight(extension::TableView* table, extension::TableViewCell* cell) override {
        cellEvent(table, cell, 24);
    }
    void tableCellUnhighlight(extension::TableView* table, extension::TableViewCell* cell) override {
        cellEvent(table, cell, 25);
    }
    void tableCellWillRecycle(extension::TableView* table, extension::TableViewCell* cell) override {
        cellEvent(table, cell, 26);
    }
    void tableViewTouchBegan(extension::TableView* table, Touch* touch, Event* event) override {
        touchEvent(table, touch, event, 70);
    }
    void tableViewTouchMoved(extension::TableView* table, Touch* touch, Event* event) override {
        touchEvent(table, touch, event, 71);
    }
    void tableViewTouchEnded(extension::TableView* table, Touch* touch, Event* event) override {
        touchEvent(table, touch, event, 72);
    }

private:
    static void viewEvent(extension::ScrollView* view, int kind) {
        // The scroll callbacks name the view as a scroll view; only a table
        // view has table handlers.
        auto* table = dynamic_cast<extension::TableView*>(view);
        // The cast also yields the TableView pointer, the type under which
        // tableViewRegisterScriptHandler stores its handlers.
        if (!table) return;
        LuaTableViewEventData record;
        sendTableEvent(table, kind, &record);
    }
    static void cellEvent(extension::TableView* table, extension::TableViewCell* cell, int kind) {
        // A cell event needs both objects: the table finds the handler, and the cell is what the
        // handler is told about.
        if (!table || !cell) return;
        LuaTableViewEventData record(cell);
        sendTableEvent(table, kind, &record);
    }
    static void touchEvent(extension::TableView* table, Touch* touch, Event* event, int kind) {
        if (!table) return;
        LuaTableViewEventData record(nullptr, touch, event);
        sendTableEvent(table, kind, &record);
    }
};

// Answers the table view's questions by calling Lua with kinds 27 for the size, 28 for the cell
// and 29 for the count. Without a handler or an engine the answers are a zero size, no cell and a
// count of 0.
class LUA_TableViewDataSource : public Ref, public extension::TableViewDataSource {
public:
    Size tableCellSizeForIndex(extension::TableView* table, ssize_t idx) override {
        LuaEngine* engine = table && handlerOf(table, 27) ? manual::currentLuaEngine() : nullptr;
        if (!engine) return Size::ZERO;
        float width = 0, height = 0;
        // The record takes the address of a long long, so the index is copied into a local of
        // exactly that type, which outlives the call.
        long long index = idx;
        LuaTableViewEventData record(&index);
        BasicScriptData data(table, &record);
        // The handler answers height, then width: the last result is on top.
        engine->handleEventWithResults(kindOf(27), &data, 2, [&](lua_State* L, int) {
            // A handler ending in `return 60, 200` leaves 200 on top: the width becomes 200 and
            // the height 60. Each pop exposes the next result, so the order of the two reads
            // matters.
            width = static_cast<float>(tolua_tonumber(L, -1, 0));
            lua_pop(L, 1);
            height = static_cast<float>(tolua_tonumber(L, -1, 0));
            lua_pop(L, 1);
        });
        return Size(width, height);
    }

    extension::TableViewCell* tableCellAtIndex(extension::TableView* table, ssize_t idx) override {
        LuaEngine* engine = table && handlerOf(table, 28) ? manual::currentLuaEngine() : nullptr;
        if (!engine) return nullptr;
        extension::TableViewCell* cell = nullptr;
        long long index = idx;
        LuaTableViewEventData record(&index);
        BasicScriptData data(table, &record);
        // Anything but a live cell is no cell: the view reports the missing
        // cell rather than use another object as one.
        engine->handleEventWithResults(kindOf(28), &data, 1, [&](lua_State* L, int) {
            // The cell is the single result, so the top of the stack is its index. The pointer is
            // read before the pop takes the value off the stack.
            cell = objectAt<extension::TableViewCell>(L, lua_gettop(L), "cc.TableViewCell");
            lua_pop(L, 1);
        });
        return cell;
    }

    ssize_t numberOfCellsInTableView(extension::TableView* table) override {
        LuaEngine* engine = table && handlerOf(table, 29) ? manual::currentLuaEngine() : nullptr;
        if (!engine) return 0;
        ssize_t count = 0;
        LuaTableViewEventData record;
        BasicScriptData data(table, &record);
        engine->handleEventWithResults(kindOf(29), &data, 1, [&](lua_State* L, int) {
            // Read as a double so that odd values can be tested before conversion. NaN fails both
            // comparisons, -3 and 0.5 fail the first and 2147483647 fails the second, so each of
            // them gives 0.
            const double n = tolua_tonumber(L, -1, 0);
            // NaN and negative counts are no cells; the view sizes its
            // container by the count, so it stays within what a size holds.
            count = n >= 1 && n < 2147483647.0 ? cairn::saturatingCast<ssize_t>(n) : 0;
            lua_pop(L, 1);
        });
        return count;
    }
};

// Forwards an assets manager's progress, success and error to Lua. Unlike the view forwarders, it
// is itself the key of its handlers, so replacing it would lose the handlers registered so far.
class LuaAssetsManagerDelegateProtocol : public Ref, public extension::AssetsManagerDelegateProtocol {
public:
    void reportProgress(int percent) override { send(31, percent); }
    void reportSuccess() override { send(32, 0); }
    void reportError(extension::AssetsManager::ErrorCode code) override { send(33, static_cast<int>(code)); }

private:
    void send(int kind, int value) {
        // The cast to Ref* fixes which base address serves as the key. assetsManagerSetDelegate
        // stores handlers with the same cast, and both places must change together.
        void* self = static_cast<Ref*>(this);
        if (!handlerOf(self, kind)) return;
        LuaEngine* engine = manual::currentLuaEngine();
        if (!engine) return;
        LuaAssetsManagerEventData record(value);
        BasicScriptData data(self, &record);
        engine->handleEvent(kindOf(kind), &data);
    }
};

// The user dictionary of a table view, made when it has none (or something
// else there).
__Dictionary* userDictionary(extension::TableView* view) {
    // The cast gives null both for a missing user object and for one of another class; in either
    // case the new dictionary takes its place, and another object stored there is replaced.
    if (auto* dict = dynamic_cast<__Dictionary*>(view->getUserObject())) return dict;
    __Dictionary* dict = __Dictionary::create();
    view->setUserObject(dict);
    return dict;
}

// -- control handlers -------------------------------------------------------

int registerControlEventHandler(lua_State* L) {
    auto* control =
        bindings::self<extension::Control>(L, "cc.Control", "lua_cairn_extension_Control_registerControlEventHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionOf,
                                           "cc.Control:registerControlEventHandler", argc, 2, "Control");
    // Each set bit is one event. Mask 5 has bits 0 and 2 set, so the function is registered under
    // kinds 7 and 9 with two separate references. Bits at or above kEventCount are ignored.
    const int mask = intAt(L, 3);
    for (int bit = 0; bit < extension::Control::kEventCount; ++bit) {
        if (!(mask & (1 << bit))) continue;
        // One reference per kind: dropping one kind releases its own
        // reference and leaves the function to the others.
        const int handler = toluafix_ref_function(L, 2, 0);
        ScriptHandlerMgr::getInstance()->addObjectHandler(control, handler, kindOf(kControlKind + bit));
    }
    return 0;
}

int unregisterControlEventHandler(lua_State* L) {
    auto* control = bindings::self<extension::Control>(L, "cc.Control",
                                                       "lua_cairn_extension_Control_unregisterControlEventHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionOfWide,
                                           "cc.Control:unregisterControlEventHandler", argc, 1, "Control");
    const int mask = intAt(L, 2);
    for (int bit = 0; bit < extension::Control::kEventCount; ++bit) {
        if (mask & (1 << bit)) {
            ScriptHandlerMgr::getInstance()->removeObjectHandler(control, kindOf(kControlKind + bit));
            break;
        }
    }
    return 0;
}

// -- assets manager ----------------------------------------------------------

int assetsManagerSetDelegate(lua_State* L) {
    auto* manager = bindings::self<extension::AssetsManager>(L, "cc.AssetsManager",
                                                             "lua_cairn_extension_AssetsManager_setDelegate");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.AssetsManager:setDelegate", argc,
                                           2);
    // An existing Lua forwarder is reused because the handlers are stored under its address:
    // calling this once for progress and once for errors must fill the same object. No delegate,
    // or one of another class, makes the cast null and a new forwarder is installed.
    auto* delegate = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(manager->getDelegate());
    if (!delegate) {
        delegate = new (std::nothrow) LuaAssetsManagerDelegateProtocol();
        if (!delegate) return 0;
        // The user object takes its reference before the release below gives up the one from
        // `new`. Releasing first would destroy the forwarder while the manager is still being
        // given its pointer.
        manager->setUserObject(delegate);
        manager->setDelegate(delegate);
        delegate->release();
    }
    const int kind = kindFor(intAt(L, 3), kProgressKind, 2);
    // Checked before the function is referenced, so an unknown type takes no id. The forwarder
    // installed above stays in place even then.
    if (!kind) return 0;
    ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<Ref*>(delegate), toluafix_ref_function(L, 2, 0),
                                                      kindOf(kind));
    return 0;
}

// -- scroll view ---------------------------------------------------------------

int scrollViewSetDelegate(lua_State* L) {
    auto* view =
        bindings::self<extension::ScrollView>(L, "cc.ScrollView", "lua_cairn_extension_ScrollView_setDelegate");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "setDelegate", argc, 0,
                                           "ScrollView");
    auto* delegate = new (std::nothrow) LuaScrollViewDelegate();
    if (!delegate) return 0;
    // The user object keeps the forwarder alive and setDelegate only points at it. After the
    // release below, the user object's reference is the remaining one. Calling this again swaps in
    // a new forwarder, and handlers stay valid because they are stored under the view.
    view->setUserObject(delegate);
    view->setDelegate(delegate);
    delegate->release();
    return 0;
}

int scrollViewRegisterScriptHandler(lua_State* L) {
    auto* view = bindings::self<extension::ScrollView>(L, "cc.ScrollView",
                                                       "lua_cairn_extension_ScrollView_registerScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionOf,
                                           "cc.ScrollView:registerScriptHandler", argc, 2, "ScrollView");
    // Type 0 gives kind 21 for scrolling and type 1 gives 22 for zooming. Other types give 0 and
    // return before the function is referenced.
    const int kind = kindFor(intAt(L, 3), kScrollKind, 1);
    if (!kind) return 0;
    ScriptHandlerMgr::getInstance()->addObjectHandler(view, toluafix_ref_function(L, 2, 0), kindOf(kind));
    return 0;
}

int scrollViewUnregisterScriptHandler(lua_State* L) {
    auto* view = bindings::self<extension::ScrollView>(L, "cc.ScrollView",
                                                       "lua_cairn_extension_ScrollView_unregisterScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionOfWide,
                                           "cc.ScrollView:unregisterScriptHandler", argc, 1, "ScrollView");
    const int kind = kindFor(intAt(L, 2), kScrollKind, 1);
    // An unknown type removes nothing and raises no error. The kind is worked out just as in
    // registration, so a script passes the same type to both.
    if (kind) ScriptHandlerMgr::getInstance()->removeObjectHandler(view, kindOf(kind));
    return 0;
}

// -- table view ----------------------------------------------------------------

// Script types 0-8 are kinds 21-29, 9-12 kinds 70-73.
int tableKind(int type) { return type < 9 ? kindFor(type, kScrollKind, 8) : kindFor(type - 9, kTableTouchKind, 3); }

int tableViewSetDelegate(lua_State* L) {
    auto* view = bindings::self<extension::TableView>(L, "cc.TableView", "lua_cairn_extension_TableView_setDelegate");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "setDelegate", argc, 0,
                                           "TableView");
    auto* delegate = new (std::nothrow) LUA_TableViewDelegate();
    if (!delegate) return 0;
    // The forwarder goes into the dictionary rather than directly into the user object, which
    // would push out the data source kept there. The dictionary's reference must exist before the
    // release below.
    userDictionary(view)->setObject(delegate, kDelegateKey);
    view->setDelegate(delegate);
    delegate->release();
    return 0;
}

int tableViewSetDataSource(lua_State* L) {
    auto* view = bindings::self<extension::TableView>(L, "cc.TableView", "lua_cairn_extension_TableView_setDataSource");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "setDataSource", argc, 0,
                                           "TableView");
    auto* source = new (std::nothrow) LUA_TableViewDataSource();
    if (!source) return 0;
    // Stored beside the delegate under its own key. A second call replaces the entry, and
    // setDataSource then moves the view to the new source before control returns to the script.
    userDictionary(view)->setObject(source, kDataSourceKey);
    view->setDataSource(source);
    source->release();
    return 0;
}

// Takes the size at index 2 and optionally a container node at index 3. The view needs a data
// source when it is created, so one is made here and the script need not call setDataSource.
int tableViewCreate(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "create", argc, 1,
                                           "TableView");
    auto* source = new (std::nothrow) LUA_TableViewDataSource();
    if (!source) return 0;
    Size size;
    luaval_to_size(L, 2, &size, "cc.TableView:create");
    // A third argument that is not a cc.Node reaches create as null instead of as a wrongly typed
    // pointer.
    extension::TableView* view = argc == 1
                                     ? extension::TableView::create(source, size)
                                     : extension::TableView::create(source, size, objectAt<Node>(L, 3, "cc.Node"));
    if (!view) {
        // Nothing else has taken a reference yet, so this release frees the data source.
        source->release();
        return 0;
    }
    // The script has had no chance to register handlers for this view, so the data source answers
    // 0 cells here. A script has to reload the view once its handlers are registered.
    view->reloadData();
    __Dictionary* dict = __Dictionary::create();
    // From here the dictionary owns the data source, and through the user object it lasts as long
    // as the view keeps that object. The release further down drops the creation reference, which
    // covered the calls before this point.
    dict->setObject(source, kDataSourceKey);
    view->setUserObject(dict);
    source->release();
    bindings::pushObject(L, "cc.TableView", view);
    return 1;
}

int tableViewRegisterScriptHandler(lua_State* L) {
    auto* view =
        bindings::self<extension::TableView>(L, "cc.TableView", "lua_cairn_extension_TableView_registerScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.TableView:registerScriptHandler",
                                           argc, 2);
    // Type 8 gives 21 + 8 = 29, type 9 gives 70 and type 12 gives 73. Negative types and 13 or
    // above give 0 and are dropped before a reference is taken.
    const int kind = tableKind(intAt(L, 3));
    if (!kind) return 0;
    ScriptHandlerMgr::getInstance()->addObjectHandler(view, toluafix_ref_function(L, 2, 0), kindOf(kind));
    return 0;
}

int tableViewUnregisterScriptHandler(lua_State* L) {
    auto* view = bindings::self<extension::TableView>(L, "cc.TableView",
                                                      "lua_cairn_extension_TableView_unregisterScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.TableView:unregisterScriptHandler",
                                           argc, 1);
    // Goes through the same tableKind mapping as registration; a type outside it gives 0 and
    // leaves the table's handlers as they are.
    const int kind = tableKind(intAt(L, 2));
    if (kind) ScriptHandlerMgr::getInstance()->removeObjectHandler(view, kindOf(kind));
    return 0;
}

// -- user objects ----------------------------------------------------------------

// A view or an assets manager holds no reference to its forwarders: its
// user object does. A script that replaces the user object first takes the
// forwarders it held off their owner, which would otherwise call them once
// they are gone.
void detachForwarders(Node* node) {
    // With no user object there is no forwarder of ours to lose, and a delegate set by native code
    // is left alone.
    Ref* held = node->getUserObject();
    if (!held) return;
    if (auto* manager = dynamic_cast<extension::AssetsManager*>(node)) {
        auto* delegate = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(held);
        // The delegate is cleared only when it is the very object being let go. One that native
        // code installed since then has its own owner and stays.
        if (delegate && manager->getDelegate() == delegate) manager->setDelegate(nullptr);
        return;
    }
    auto* view = dynamic_cast<extension::ScrollView*>(node);
    if (!view) return;
    // A table view is also a scroll view, so it has to be tested first: its user object is a
    // dictionary holding two forwarders, while a plain scroll view's is the forwarder itself.
    if (auto* table = dynamic_cast<extension::TableView*>(view)) {
        auto* dict = dynamic_cast<__Dictionary*>(held);
        if (!dict) return;
        Ref* delegate = dict->objectForKey(kDelegateKey);
        // The dictionary gives a Ref*, while the table keeps a pointer to the delegate interface.
        // These are different bases of one object, so the entry is cast to the interface before
        // the comparison.
        if (delegate && dynamic_cast<extension::TableViewDelegate*>(delegate) == table->getDelegate())
            table->setDelegate(nullptr);
        Ref* source = dict->objectForKey(kDataSourceKey);
        if (source && dynamic_cast<extension::TableViewDataSource*>(source) == table->getDataSource())
            table->setDataSource(nullptr);
    } else if (auto* delegate = dynamic_cast<LuaScrollViewDelegate*>(held)) {
        if (view->getDelegate() == delegate) view->setDelegate(nullptr);
    }
}

// Upvalue 1: the node's own setUserObject, which converts and stores.
int setUserObjectDetaching(lua_State* L) {
    auto* node = bindings::self<Node>(L, "cc.Node", "lua_cairn_extension_setUserObject");
    // Only a call that will store: the node's function refuses the others.
    const bool stores = lua_gettop(L) == 2 && (lua_isnil(L, 2) || bindings::isUserdataOf(L, 2, "cc.Ref"));
    // Setting the object that is already there keeps the forwarders alive, so they stay attached.
    // Detaching must come before the call below, since storing the new object may drop the last
    // reference to the old one.
    if (stores && tolua_tousertype(L, 2, nullptr) != node->getUserObject()) detachForwarders(node);
    // Places the original function under the arguments: node, object becomes function, node,
    // object, and the call passes two arguments. Afterwards the stack holds nothing but the
    // results, so its height is the number to return.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Wraps the setUserObject that `luaType` finds in its chain.
void wrapSetUserObject(lua_State* L, const char* luaType) {
    // tolua keeps each class's metatable in the registry under the type name. If the class has not
    // been registered yet there is no table here and nothing is wrapped.
    lua_pushstring(L, luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "setUserObject");
        // A plain lua_gettable follows the metatable chain, so an inherited setUserObject is found
        // too; a raw read would see just the class's own entries.
        lua_gettable(L, -2);
        if (lua_iscfunction(L, -1)) {
            // The closure takes the original function as its upvalue and leaves the stack as
            // table, closure. Pushing the name and inserting it below the closure gives the key
            // and value order that lua_rawset needs.
            lua_pushcclosure(L, setUserObjectDetaching, 1);
            lua_pushstring(L, "setUserObject");
            lua_insert(L, -2);
            // Written raw into this class's own table, so base classes and other nodes keep their
            // unwrapped function.
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// -- update listener -------------------------------------------------------------

// The listener's Lua function, referenced as long as the listener (or a
// clone of it) can still call it.
struct ListenerHandler {
    // Zero means no function: the callback tests for it and does not call Lua.
    int id = 0;
    // Runs when the last shared pointer goes away. The struct must therefore be shared and not
    // copied, as each copy would release the same id.
    ~ListenerHandler() { manual::releaseHandler(id); }
};

// Takes the manager at index 2 and the Lua function at 3. This listener skips ScriptHandlerMgr:
// its native callback captures the handler and calls the function by id.
int listenerCreate(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "create", argc, 2);
    // A value of another class counts as nil here, so create then receives a null manager.
    auto* manager = objectAt<extension::AssetsManagerEx>(L, 2, "cc.AssetsManagerEx");
    // The native callback holds this pointer by value, so copies of the callback share one
    // reference to the Lua function. If create keeps no callback, the function is released when
    // this call ends.
    auto handler = std::make_shared<ListenerHandler>();
    handler->id = toluafix_ref_function(L, 3, 0);
    auto* listener =
        extension::EventListenerAssetsManagerEx::create(manager, [handler](extension::EventAssetsManagerEx* event) {
            LuaEngine* engine = manual::currentLuaEngine();
            // The engine is looked up at each event, not captured, because the listener may still
            // be called when the engine is gone.
            if (!engine || !handler->id) return;
            LuaStack* stack = engine->getLuaStack();
            // The event is pushed first because the 1 passed to executeFunctionByHandler tells it
            // to take one argument from the top of this stack.
            bindings::pushObject(stack->getLuaState(), "cc.EventAssetsManagerEx", event);
            stack->executeFunctionByHandler(handler->id, 1);
        });
    bindings::pushObject(L, "cc.EventListenerAssetsManagerEx", listener);
    return 1;
}

}  // namespace lua_cairn_extension_manual
}  // namespace cairn

namespace cairn {
namespace lua_cairn_extension_manual {

// The pool is a member of its system, not counted: the userdata is valid
// only while the system lives. No class registers "cc.ParticlePool", and a
// push under a type without a metatable gives nil.
int particleSystem3DGetParticlePool(lua_State* L) {
    auto* system = bindings::self<ParticleSystem3D>(L, "cc.ParticleSystem3D",
                                                    "lua_cairn_extension_ParticleSystem3D_getParticlePool");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.ParticleSystem3D:getParticlePool",
                                           argc, 0);
    // Passes the address of the pool inside the system, not of a copy, so a script must not use
    // the result after the system is destroyed.
    bindings::pushPlainUserdata(L, static_cast<void*>(&system->getParticlePool()), "cc.ParticlePool");
    return 1;
}

// Returns a new table on each call, a snapshot of the particles active at that moment. The entries
// are plain pointers into the pool and do not keep their particles alive.
int particlePoolGetActiveDataList(lua_State* L) {
    auto* pool =
        bindings::self<ParticlePool>(L, "cc.ParticlePool", "lua_cairn_extension_ParticlePool_getActiveDataList");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                           "cc.ParticlePool:getActiveParticleList", argc, 0);
    lua_newtable(L);
    int n = 0;
    for (Particle3D* p : pool->getActiveDataList()) {
        if (!p) continue;
        bindings::pushPlainUserdata(L, static_cast<void*>(p), "cc.Particle3D");
        // Storing nil would leave a hole and upset the length of the list, so a failed push is
        // taken off the stack and skipped.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        // The counter grows only for entries actually stored, so the list runs from 1 without
        // gaps: if the second of three particles is skipped, the third gets index 2.
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}

}  // namespace lua_cairn_extension_manual
}  // namespace cairn

namespace extmanual = cairn::lua_cairn_extension_manual;

// Installs the functions by class name. The two wrapping calls come last and, unlike a plain
// install, read what the class tables already hold, so setUserObject must be reachable from them
// by then.
int register_all_cairn_extension_manual(lua_State* L) {
    if (!L) return 0;
    using cairn::manual::installFunctions;
    installFunctions(L, "cc.Control",
                     {{"registerControlEventHandler", extmanual::registerControlEventHandler},
                      {"unregisterControlEventHandler", extmanual::unregisterControlEventHandler}});
    installFunctions(L, "cc.AssetsManager", {{"setDelegate", extmanual::assetsManagerSetDelegate}});
    installFunctions(L, "cc.ScrollView",
                     {{"setDelegate", extmanual::scrollViewSetDelegate},
                      {"registerScriptHandler", extmanual::scrollViewRegisterScriptHandler},
                      {"unregisterScriptHandler", extmanual::scrollViewUnregisterScriptHandler}});
    // Table views get their own versions of the scroll view functions, because their forwarders
    // live in a dictionary and their handler types cover two ranges of kinds.
    installFunctions(L, "cc.TableView",
                     {{"setDelegate", extmanual::tableViewSetDelegate},
                      {"setDataSource", extmanual::tableViewSetDataSource},
                      {"create", extmanual::tableViewCreate},
                      {"registerScriptHandler", extmanual::tableViewRegisterScriptHandler},
                      {"unregisterScriptHandler", extmanual::tableViewUnregisterScriptHandler}});
    installFunctions(L, "cc.EventListenerAssetsManagerEx", {{"create", extmanual::listenerCreate}});
    installFunctions(L, "cc.ParticleSystem3D", {{"getParticlePool", extmanual::particleSystem3DGetParticlePool}});
    installFunctions(L, "cc.ParticlePool", {{"getActiveDataList", extmanual::particlePoolGetActiveDataList}});
    extmanual::wrapSetUserObject(L, "cc.ScrollView");
    extmanual::wrapSetUserObject(L, "cc.AssetsManager");
    return 0;
}

// Generated classes are registered first: the manual step adds to their tables, and
// wrapSetUserObject would quietly do nothing for a class missing from the registry. Both steps are
// skipped when _G is not a table.
int register_extension_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_cairn_extension(L);
        register_all_cairn_extension_manual(L);
    }
    lua_pop(L, 1);
    return 1;
}
