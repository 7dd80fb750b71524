#pragma once
// Put before the first line of every C++ source of the tiers from platform/
// up and of the shell (cmake/Modules.cmake), so that a source cannot declare
// anything ahead of it. In a source that cannot see the state calls
// (platform/GL.h), their names, and the names of their table, are poisoned:
// a call, its address, a using-declaration, a macro or an extern
// redeclaration of one fails to compile, whatever header comes after. Above
// the dispatch table's own tier, the lookups of an entry point by its name
// string (eglGetProcAddress, dlsym) are poisoned too, as the driver's
// library is linked in and would hand out the raw call.
#if __has_include("platform/GL.h")
#include "platform/GL.h"

#if !__has_include("gl-state/GLStateCalls.h")
#define CAIRN_GL_NAMES_PRAGMA(text) _Pragma(#text)
#define CAIRN_GL_NAMES_POISON_ID(id) CAIRN_GL_NAMES_PRAGMA(GCC poison id)
#define CAIRN_GL_NAMES_POISON(ret, name, params, args) CAIRN_GL_NAMES_POISON_ID(gl##name)
CAIRN_GL_STATE_FUNCTIONS(CAIRN_GL_NAMES_POISON)
CAIRN_GL_STATE_EXTENSION_FUNCTIONS(CAIRN_GL_NAMES_POISON)
#undef CAIRN_GL_NAMES_POISON
#undef CAIRN_GL_NAMES_POISON_ID
#undef CAIRN_GL_NAMES_PRAGMA
#pragma GCC poison StateTable StateAccess stateEntries g_stateTable nullStateTable stateEntriesOf withStateEntries
#ifndef CAIRN_GL_LOADER_TIER
#pragma GCC poison eglGetProcAddress dlsym dlvsym
#endif
#endif
#endif
