#pragma once
// Boxed scalars handed between Lua results and engine containers.
#include <new>

#include "base/Ref.h"
#include "core/DataVisitor.h"

namespace cairn {

class __Bool : public Ref, public Clonable {
public:
    explicit __Bool(bool v) : _value(v) {}
    static __Bool* create(bool v) {
        __Bool* box = new (std::nothrow) __Bool(v);
        if (box) box->autorelease();
        return box;
    }
    bool getValue() const { return _value; }
    // The visitor has no entry of its own for boxed scalars.
    virtual void accept(DataVisitor& visitor) { visitor.visitObject(this); }
    __Bool* clone() const override { return create(_value); }

private:
    bool _value;
};

class __Double : public Ref, public Clonable {
public:
    explicit __Double(double v) : _value(v) {}
    static __Double* create(double v) {
        __Double* box = new (std::nothrow) __Double(v);
        if (box) box->autorelease();
        return box;
    }
    double getValue() const { return _value; }
    // The visitor has no entry of its own for boxed scalars.
    virtual void accept(DataVisitor& visitor) { visitor.visitObject(this); }
    __Double* clone() const override { return create(_value); }

private:
    double _value;
};

class __Integer : public Ref, public Clonable {
public:
    explicit __Integer(int v) : _value(v) {}
    static __Integer* create(int v) {
        __Integer* box = new (std::nothrow) __Integer(v);
        if (box) box->autorelease();
        return box;
    }
    int getValue() const { return _value; }
    // The visitor has no entry of its own for boxed scalars.
    virtual void accept(DataVisitor& visitor) { visitor.visitObject(this); }
    __Integer* clone() const override { return create(_value); }

private:
    int _value;
};

}  // namespace cairn
