# Every system library the engine uses, gathered into one interface target
# that each module links. Include directories of imported targets are
# system includes, so their warnings never fail our -Werror build.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(DEP REQUIRED IMPORTED_TARGET
  zlib minizip libpng libjpeg libwebp libwebpdemux freetype2 fontconfig
  tinyxml2 libxxhash polyclipping sqlite3
  egl glesv2 x11 bullet)
# Opened on the first call into them (platform/OnDemandLibraries.h): only
# their headers are used at build time.
pkg_check_modules(ON_DEMAND REQUIRED libcurl libwebsockets openssl libtiff-4 sndfile openal)

# LuaJIT is linked in: every binding call makes a dozen calls into its C
# API, and through the shared library's PLT each costs a few nanoseconds,
# a good part of a setter's or getter's time.
pkg_check_modules(LUAJIT REQUIRED luajit)
find_library(LUAJIT_LIB NAMES libluajit-5.1.a PATHS ${LUAJIT_LIBRARY_DIRS} REQUIRED)
find_library(TOLUA_LIB NAMES libtolua++5.1.a tolua++5.1 PATHS /usr/lib REQUIRED)
find_library(CHIPMUNK_LIB NAMES chipmunk REQUIRED)
find_library(MD_LIB NAMES md REQUIRED)
find_library(TINYOBJ_LIB NAMES tinyobjloader REQUIRED)
find_library(RECAST_LIB NAMES Recast REQUIRED)
find_library(DETOUR_LIB NAMES Detour REQUIRED)
find_library(DETOUR_CROWD_LIB NAMES DetourCrowd REQUIRED)
find_library(DETOUR_TILECACHE_LIB NAMES DetourTileCache REQUIRED)
# Detour's debug drawing (du* functions) of meshes and simple shapes.
find_library(RECAST_DEBUGUTILS_LIB NAMES DebugUtils REQUIRED)
find_library(FLATBUFFERS_LIB NAMES flatbuffers REQUIRED)
foreach(m socket cjson filesystem zlib)
  find_library(LUA51_${m}_LIB NAMES liblua5.1-${m}.a REQUIRED)
endforeach()

add_library(cairn_deps INTERFACE)
target_link_libraries(cairn_deps INTERFACE
  # tolua++ is built for Lua 5.1; LuaJIT provides that API, so it links
  # against LuaJIT only.
  ${TOLUA_LIB}
  ${LUA51_socket_LIB} ${LUA51_cjson_LIB} ${LUA51_filesystem_LIB} ${LUA51_zlib_LIB}
  ${LUAJIT_LIB}
  PkgConfig::DEP
  ${CHIPMUNK_LIB} ${MD_LIB} ${TINYOBJ_LIB}
  ${RECAST_DEBUGUTILS_LIB} ${DETOUR_TILECACHE_LIB} ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB}
  Threads::Threads ${CMAKE_DL_LIBS} m)
if(FLATBUFFERS_LIB)
  target_link_libraries(cairn_deps INTERFACE ${FLATBUFFERS_LIB})
endif()
target_include_directories(cairn_deps SYSTEM INTERFACE
  ${LUAJIT_INCLUDE_DIRS} /usr/include/recastnavigation /usr/include/polyclipping /usr/include/chipmunk ${ON_DEMAND_INCLUDE_DIRS})
target_compile_options(cairn_deps INTERFACE ${ON_DEMAND_CFLAGS_OTHER})
# gl* names in engine code are our own forwarders to the dispatch table.
target_compile_definitions(cairn_deps INTERFACE GL_GLES_PROTOTYPES=0)
