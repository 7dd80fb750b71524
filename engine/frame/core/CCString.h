#pragma once
#include <string>

#include "base/Ref.h"

namespace cairn {

class DataVisitor;

// The reference-counted string of the older API.
class __String : public Ref, public Clonable {
public:
    __String() = default;
    explicit __String(const char* str) : _string(str ? str : "") {}
    explicit __String(const std::string& str) : _string(str) {}
    ~__String() override = default;

    static __String* create(const std::string& str);
    // The bytes are copied and the text ends at the first zero byte; null
    // bytes give null.
    static __String* createWithData(const unsigned char* data, size_t length);
    // Results longer than 102,399 characters are cut there.
    static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The whole file as text (empty when it cannot be read).
    static __String* createWithContentsOfFile(const std::string& filename);

    const char* getCString() const { return _string.c_str(); }
    const std::string& getString() const { return _string; }
    int length() const { return static_cast<int>(_string.length()); }
    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;
    int compare(const char* str) const;

    virtual bool isEqual(const Ref* object);
    virtual void accept(DataVisitor& visitor);
    __String* clone() const override;

    std::string _string;
};

}  // namespace cairn
