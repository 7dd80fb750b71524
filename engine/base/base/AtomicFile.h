#pragma once
// Replacing a file so that readers, and a crash half-way, only ever see the
// old content or the complete new content.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace cairn {
namespace os {

// Writes the bytes to a fresh temporary file beside `path`, gives it `mode`,
// flushes it to disk and renames it over `path`. On failure returns false
// with errno from the step that failed, and the temporary file is gone;
// `created` (when given) says whether the temporary file could be made at
// all, so callers can tell a folder they cannot write to from a failed
// write. Logs nothing: the callers' messages name their own subsystem.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, mode_t mode, bool* created = nullptr);

}  // namespace os
}  // namespace cairn
