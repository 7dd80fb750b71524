#include "base/cairnVersion.h"

namespace cairn {

const char* cairnVersion() { return "cairn-3.17"; }

}  // namespace cairn
