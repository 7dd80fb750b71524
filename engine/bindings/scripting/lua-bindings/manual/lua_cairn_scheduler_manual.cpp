// Hand-written pieces of "cc.AsyncTaskPool": pools made by Lua, the
// singleton's destruction, and the task-type checks of the queue functions.
#include <new>

#include "base/Log.h"
#include "core/AsyncTaskPool.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

namespace cairn {
namespace lua_cairn_scheduler_manual {

// A pool that Lua owns. Its destructor (the pool's own) stops and joins the
// three workers, so the collector may free it at any time.
class LuaAsyncTaskPool : public AsyncTaskPool {
public:
    LuaAsyncTaskPool() = default;
    ~LuaAsyncTaskPool() = default;

    static AsyncTaskPool* current() { return s_asyncTaskPool; }
};

// The pool indexes its queues by the type without a check.
bool validType(int type, const char* function) {
    if (type >= 0 && type < static_cast<int>(AsyncTaskPool::TaskType::TASK_MAX_TYPE)) return true;
    log("%s: no task queue of type %d", function, type);
    return false;
}

}  // namespace lua_cairn_scheduler_manual
}  // namespace cairn

namespace sm = cairn::lua_cairn_scheduler_manual;

int lua_cairn_AsyncTaskPool_constructor(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.AsyncTaskPool:AsyncTaskPool",
                                           argc, 0);
    auto* pool = new (std::nothrow) sm::LuaAsyncTaskPool();
    if (!pool) return 0;
    tolua_pushusertype(L, static_cast<cairn::AsyncTaskPool*>(pool), "cc.AsyncTaskPool");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// Installed as the class's collector; only pools made by "new" are handed
// to the garbage collector, never the singleton.
int lua_cairn_AsyncTaskPool_collect(lua_State* L) {
    // At most once, and only for a pool that Lua owns: called by hand on the
    // singleton, on another class or a second time, it does nothing.
    auto* pool = static_cast<cairn::AsyncTaskPool*>(cairn::bindings::takeCollected(L, "cc.AsyncTaskPool"));
    delete static_cast<sm::LuaAsyncTaskPool*>(pool);
    return 0;
}

int lua_cairn_AsyncTaskPool_destroyInstance(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.AsyncTaskPool:destroyInstance",
                                           argc, 0);
    cairn::AsyncTaskPool* old = sm::LuaAsyncTaskPool::current();
    cairn::AsyncTaskPool::destroyInstance();
    cairn::manual::emptyPlainUserdata(L, old, "cc.AsyncTaskPool");
    lua_settop(L, 1);
    return 1;
}

// A Lua function cannot be carried to a worker thread: the two-argument
// form of the bindings would hand the pool an empty task, which its worker
// cannot run, so nothing is queued.
void lua_cairn_AsyncTaskPool_enqueueTask(void* /*pool*/, int type) {
    if (!sm::validType(type, "cc.AsyncTaskPool:enqueue")) return;
    cairn::log("cc.AsyncTaskPool:enqueue: a task from Lua has no native function to run; nothing queued");
}

void lua_cairn_AsyncTaskPool_stopQueue(void* pool, int type) {
    if (!sm::validType(type, "cc.AsyncTaskPool:stopTasks")) return;
    static_cast<cairn::AsyncTaskPool*>(pool)->stopTasks(static_cast<cairn::AsyncTaskPool::TaskType>(type));
}
