#pragma once
// pbc's C functions for its Lua layer (`protobuf.lua`, which games ship in
// their scripts): the `_env_*`, `_rmessage_*`, `_wmessage_*`, `_pattern_*`,
// `_decode`, `_gc`, `_add_*` and `_last_error` entries of "protobuf.c".
// Arguments, results, errors and last-error texts are pbc's, so that its
// Lua layer runs unchanged. Where pbc trusts its caller, this module checks:
//
// - Handles (environments, readers, writers, patterns) are light userdata
//   that the module looks up before use: one that is no live object of the
//   wanted kind (never made, freed, another kind) raises "userdata N is not
//   a live <kind>"; it never reaches freed memory (a freed handle whose
//   address a new object of its kind took reaches that object). Freeing an
//   environment frees everything made from it.
//   Objects a finalizer frees while one of these functions runs (a cleanup
//   object collected mid-call) are freed when the outermost call returns.
// - A pointer handed in as data (`_decode`, `_rmessage_new`,
//   `_pattern_unpack`, a `{pointer, length}` sub-message for
//   `_pattern_pack`) must lie, with its length, inside a buffer this module
//   gave out and still holds: a writer's buffer (`_wmessage_buffer`) or the
//   sub-message slices of `_pattern_unpack` (these point into a copy of the
//   data that lives as long as the slice table). A full userdata may be
//   read up to its own size. Anything else raises.
// - Nesting is bounded: readers and sub-writers deeper than kMaxNesting
//   levels fail (a reader skips that field; a sub-writer raises).
// - Packed float, fixed32 and sfixed32 fields are written with their
//   elements back to back; repeated scalars are read packed or not,
//   whatever the file declares; a non-repeated sint64 unpacks in pattern
//   mode; an absent sub-message unpacks as {NULL, 0}; negative enum
//   numbers are found by `_env_enum_id`; a second `_wmessage_buffer` gives
//   the same bytes as the first.
// - Numbers from scripts are converted without undefined casts: to 32 bits
//   by truncation and the low 32 bits (2^32 + 5 -> 5), to 64 bits modulo
//   2^64; NaN and infinities count as 0.
#include <cstddef>

struct lua_State;

namespace cairn {
namespace pbc {

constexpr int kMaxNesting = 100;

// Adds the functions to the table at `table` (an absolute index); the
// module state they share is freed with the Lua state.
void addFunctions(lua_State* L, int table);

}  // namespace pbc
}  // namespace cairn
