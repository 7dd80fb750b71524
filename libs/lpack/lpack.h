#pragma once
// Binary packing for Lua 5.1: adds string.pack and string.unpack.
//
//   string.pack(format, ...)              -> the packed bytes
//   string.unpack(data, format[, init])   -> next position, values...
//
// Format letters, each optionally followed by a repeat count:
//   z  zero-terminated string         p  string after a 1-byte length
//   P  string after a 2-byte length   a  string after a size_t length
//   A  string as it stands (unpack: the count is its length)
//   f  float   d  double   n  Lua number (double)
//   c  char    b  unsigned char
//   h  short   H  unsigned short   i  int   I  unsigned int
//   l  long    L  unsigned long (8 bytes here)
//   <  little endian   >  big endian   =  native order (the default)
// Blanks between letters are ignored; any other character raises an error.
// unpack starts at byte `init` (1-based, default 1) and stops at the first
// item the data is too short for; the position it returns is the first byte
// it did not read. A number that does not fit an integer letter raises.
struct lua_State;

extern "C" int luaopen_pack(lua_State* L);
