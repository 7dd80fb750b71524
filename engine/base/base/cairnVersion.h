#pragma once

namespace cairn {

// The engine's version text, "cairn-3.17".
const char* cairnVersion();

}  // namespace cairn
