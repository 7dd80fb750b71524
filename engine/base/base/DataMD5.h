#pragma once
#include <cstddef>
#include <string>

#include "base/Data.h"

namespace cairn {
namespace utils {

// MD5 (RFC 1321) of the bytes as 32 lower-case hexadecimal digits; the
// empty text for an empty Data.
std::string getDataMD5Hash(const Data& data);

}  // namespace utils
}  // namespace cairn
