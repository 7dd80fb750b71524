#pragma once
// Binary packing for Lua 5.1 (module "pack"): adds string.pack and
// string.unpack to the string table and returns nothing.
//
//   string.pack(format, ...)              -> the packed bytes
//   string.unpack(data, format[, init])   -> next position, values...
//
// Format letters, each optionally followed by a decimal count (a repeat
// count; for A in unpack, the length of the one string read):
//   z  zero-terminated string         p  string after a 1-byte length
//   P  string after a 2-byte length   a  string after a size_t length
//   A  string as it stands
//   f  float   d  double   n  Lua number (double)
//   c  char (signed)   b  unsigned char
//   h  short   H  unsigned short   i  int   I  unsigned int
//   l  long    L  unsigned long (8 bytes on LP64, 4 elsewhere)
//   <  little endian   >  big endian   =  native order (each call starts native)
// Blanks and commas between items are skipped; any other letter raises
// "bad code" on argument 1 (in unpack too). Counts cap at 2^30.
//
// pack never raises for a number: integer letters take it truncated toward
// zero and keep its low bytes (two's complement), so 2.7 packs as 2 and -1
// under 'I' as FF FF FF FF; NaN and infinities pack as 0. A string's length
// prefix is cut to its width the same way (the string is written whole).
//
// unpack starts at byte `init` (1-based, default 1, truncated toward zero)
// and stops at the first item that does not fit; the position it returns
// is the first byte it did not read. An `init` below 1 or past the end is
// answered with itself and no values (NaN with 0). 'z' without a zero byte
// gives the rest of the data, the position then being two past the end.
struct lua_State;

extern "C" int luaopen_pack(lua_State* L);
