/*
 * Maps string or integer keys to retained objects with a uthash table. The first setObject() with
 * a non-null object fixes the key type; from then on, setting with the other type is logged and
 * ignored, while lookups and removals with it find nothing. Each entry is a heap element that owns
 * one reference to its object, and removeElement() is the one place where both are given up.
 */
#include "core/CCDictionary.h"

#include <uthash.h>

#include "base/Log.h"
#include "core/DataVisitor.h"

namespace cairn {

namespace cc_dictionary_detail {

// The whole key is kept and hashed: keys never collide because of their
// length.
struct Element {
    // The table points into this string's characters, so it must not change while the element is
    // linked.
    std::string strKey;
    intptr_t intKey = 0;
    Ref* object = nullptr;
    // uthash keeps its links inside the element, so an element has to be unlinked before it is
    // deleted.
    UT_hash_handle hh;
};

}  // namespace cc_dictionary_detail

__Dictionary::__Dictionary() : _elements(nullptr), _dictType(DictType::UNKNOWN) {}

__Dictionary::~__Dictionary() { removeAllObjects(); }

__Dictionary* __Dictionary::create() {
    auto* d = new __Dictionary();
    d->autorelease();
    return d;
}

unsigned int __Dictionary::count() const { return HASH_COUNT(_elements); }

void __Dictionary::setObject(Ref* object, const std::string& key) {
    if (!object) return;
    // Nothing resets the type, so a dictionary that has been emptied still accepts only its first
    // kind of key.
    if (_dictType == DictType::UNKNOWN) _dictType = DictType::STRING_KEY;
    if (_dictType != DictType::STRING_KEY) {
        log("__Dictionary: a string key in a dictionary of integer keys");
        return;
    }
    cc_dictionary_detail::Element* el = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), el);
    // Setting the same object again changes nothing, neither its reference count nor the position
    // of its entry.
    if (el && el->object == object) return;
    if (el) {
        // The old object stays alive until the new one is in place: it may
        // be what keeps the new object or the key alive.
        Ref* old = el->object;
        old->retain();
        // Replacing removes the entry and adds a new one, which moves it to the end of the order
        // in which clone() walks the table.
        removeElement(el);
        setObjectUnsafe(object, key);
        old->release();
    } else {
        setObjectUnsafe(object, key);
    }
}

void __Dictionary::setObject(Ref* object, intptr_t key) {
    if (!object) return;
    if (_dictType == DictType::UNKNOWN) _dictType = DictType::INT_KEY;
    if (_dictType != DictType::INT_KEY) {
        log("__Dictionary: an integer key in a dictionary of string keys");
        return;
    }
    cc_dictionary_detail::Element* el = nullptr;
    // The integer is hashed and compared by its raw bytes, so the length here must equal the one
    // used when adding.
    HASH_FIND(hh, _elements, &key, sizeof(key), el);
    if (el && el->object == object) return;
    if (el) {
        Ref* old = el->object;
        old->retain();
        removeElement(el);
        setObjectUnsafe(object, key);
        old->release();
    } else {
        setObjectUnsafe(object, key);
    }
}

void __Dictionary::setObjectUnsafe(Ref* object, const std::string& key) {
    object->retain();
    auto* el = new cc_dictionary_detail::Element();
    el->strKey = key;
    el->object = object;
    // The key pointer must come from the element's own copy, because uthash stores the pointer and
    // the caller's string may not outlive this call.
    HASH_ADD_KEYPTR(hh, _elements, el->strKey.data(), el->strKey.size(), el);
}

void __Dictionary::setObjectUnsafe(Ref* object, intptr_t key) {
    object->retain();
    auto* el = new cc_dictionary_detail::Element();
    el->intKey = key;
    el->object = object;
    HASH_ADD(hh, _elements, intKey, sizeof(el->intKey), el);
}

Ref* __Dictionary::objectForKey(const std::string& key) const {
    if (_dictType != DictType::STRING_KEY || !_elements) return nullptr;
    cc_dictionary_detail::Element* el = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), el);
    return el ? el->object : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const {
    if (_dictType != DictType::INT_KEY || !_elements) return nullptr;
    cc_dictionary_detail::Element* el = nullptr;
    HASH_FIND(hh, _elements, &key, sizeof(key), el);
    return el ? el->object : nullptr;
}

void __Dictionary::removeObjectForKey(const std::string& key) {
    if (_dictType != DictType::STRING_KEY) return;
    cc_dictionary_detail::Element* el = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), el);
    if (el) removeElement(el);
}

void __Dictionary::removeObjectForKey(intptr_t key) {
    if (_dictType != DictType::INT_KEY) return;
    cc_dictionary_detail::Element* el = nullptr;
    HASH_FIND(hh, _elements, &key, sizeof(key), el);
    if (el) removeElement(el);
}

void __Dictionary::removeElement(cc_dictionary_detail::Element* element) {
    // The element is unlinked and deleted before the object is released. The release may run the
    // object's destructor, and if that calls back into this dictionary it finds a table without
    // the entry.
    HASH_DEL(_elements, element);
    Ref* obj = element->object;
    delete element;
    obj->release();
}

void __Dictionary::removeAllObjects() {
    cc_dictionary_detail::Element* el;
    cc_dictionary_detail::Element* tmp;
    // HASH_ITER saves the next element in tmp before the body runs, which allows el to be deleted
    // inside the loop.
    HASH_ITER(hh, _elements, el, tmp) { removeElement(el); }
}

void __Dictionary::accept(DataVisitor& visitor) { visitor.visit(this); }

__Dictionary* __Dictionary::clone() const {
    __Dictionary* copy = create();
    // Entries are visited in insertion order through the uthash links. Objects that are not
    // Clonable, or whose clone is not a Ref, are left out, so the copy may hold fewer entries.
    for (cc_dictionary_detail::Element* el = _elements; el;
         el = static_cast<cc_dictionary_detail::Element*>(el->hh.next)) {
        auto* c = dynamic_cast<Clonable*>(el->object);
        if (!c) continue;
        auto* obj = dynamic_cast<Ref*>(c->clone());
        if (!obj) continue;
        // The copy takes its key type from the first setObject() call, so cloning a dictionary
        // without entries gives one that can still take either kind of key.
        if (_dictType == DictType::INT_KEY)
            copy->setObject(obj, el->intKey);
        else
            copy->setObject(obj, el->strKey);
    }
    return copy;
}

}  // namespace cairn
