#pragma once
#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace cairn {

class DataVisitor;

namespace cc_dictionary_detail {
struct Element;
}

// The reference-counted dictionary of the older API: string or integer keys
// (one kind per dictionary, fixed by the first insertion), retained values,
// iteration in insertion order.
class __Dictionary : public Ref, public Clonable {
public:
    enum class DictType { UNKNOWN = 0, STRING_KEY, INT_KEY };

    __Dictionary();
    ~__Dictionary() override;

    static __Dictionary* create();
    bool init() { return true; }

    unsigned int count() const;

    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeAllObjects();

    DictType getType() const { return _dictType; }

    virtual void accept(DataVisitor& visitor);
    __Dictionary* clone() const override;

private:
    void setObjectUnsafe(Ref* object, const std::string& key);
    void setObjectUnsafe(Ref* object, intptr_t key);
    void removeElement(cc_dictionary_detail::Element* element);

    cc_dictionary_detail::Element* _elements;
    DictType _dictType;
};

}  // namespace cairn
