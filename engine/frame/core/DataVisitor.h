#pragma once

namespace cairn {

class Ref;
class __String;
class __Array;
class __Dictionary;

// Receives the legacy containers through their accept(); one visit per kind.
class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visitObject(const Ref* p) = 0;
    virtual void visit(const __String* p);
    virtual void visit(const __Array* p);
    virtual void visit(const __Dictionary* p);
};

}  // namespace cairn
