#include "base/WeakPtr.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace cairn {

namespace {
// Objects may die on loader threads; the table is shared.
std::mutex g_mutex;
std::unordered_map<Ref*, std::unordered_set<WeakPtrBase*>>& table() {
    static auto* t = new std::unordered_map<Ref*, std::unordered_set<WeakPtrBase*>>();
    return *t;
}
}  // namespace

void WeakPtrBase::watch(Ref* object) {
    if (object == _ref) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& t = table();
    if (_ref) {
        auto it = t.find(_ref);
        if (it != t.end()) {
            auto& v = it->second;
            v.erase(this);
            if (v.empty()) {
                _ref->_watched = false;
                t.erase(it);
            }
        }
    }
    _ref = object;
    if (_ref) {
        t[_ref].insert(this);
        _ref->_watched = true;
    }
}

void WeakPtrBase::objectDestroyed(Ref* object) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& t = table();
    auto it = t.find(object);
    if (it == t.end()) return;
    for (WeakPtrBase* p : it->second) p->_ref = nullptr;
    t.erase(it);
    object->_watched = false;
}

}  // namespace cairn
