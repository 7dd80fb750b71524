#include "core/CCString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ccUtils.h"
#include "core/DataVisitor.h"
#include "files/FileUtils.h"

namespace cairn {

__String* __String::create(const std::string& str) {
    auto* s = new __String(str);
    s->autorelease();
    return s;
}

__String* __String::createWithData(const unsigned char* data, size_t length) {
    if (!data) return nullptr;
    const void* zero = memchr(data, 0, length);
    size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) : length;
    return create(std::string(reinterpret_cast<const char*>(data), n));
}

__String* __String::createWithFormat(const char* format, ...) {
    auto* s = create(std::string());
    const size_t kMax = 1024 * 100;
    char* buf = static_cast<char*>(malloc(kMax));
    if (buf) {
        va_list ap;
        va_start(ap, format);
        int n = vsnprintf(buf, kMax, format, ap);
        va_end(ap);
        if (n >= 0) s->_string = buf;
        free(buf);
    }
    return s;
}

__String* __String::createWithContentsOfFile(const std::string& filename) {
    return create(FileUtils::getInstance()->getStringFromFile(filename));
}

int __String::intValue() const { return _string.empty() ? 0 : utils::atoi(_string.c_str()); }

unsigned int __String::uintValue() const {
    return _string.empty() ? 0u : static_cast<unsigned int>(utils::atoi(_string.c_str()));
}

float __String::floatValue() const { return _string.empty() ? 0.0f : static_cast<float>(utils::atof(_string.c_str())); }

double __String::doubleValue() const { return _string.empty() ? 0.0 : utils::atof(_string.c_str()); }

bool __String::boolValue() const { return !(_string.empty() || _string == "0" || _string == "false"); }

int __String::compare(const char* str) const { return strcmp(getCString(), str ? str : ""); }

bool __String::isEqual(const Ref* object) {
    const auto* other = dynamic_cast<const __String*>(object);
    return other && other->_string == _string;
}

void __String::accept(DataVisitor& visitor) { visitor.visit(this); }

__String* __String::clone() const { return create(_string); }

}  // namespace cairn
