# The engine is built as tiers, each a static library of its own: cairn_base,
# cairn_os, ... cairn_bindings. A tier's sources sit under engine/<tier>/ and
# its code sees that root and the roots of the tiers below it, nothing else,
# so an include of a higher tier does not compile whatever its spelling.
# Inside a tier one object library per source folder; sources are picked up
# by folder, so adding a file needs no edit here.
set(CAIRN_WARNINGS -Wall -Wextra -Werror)

# Put before the first line of every C++ source of the tiers from os up and
# of the shell: in a source that is not given the GL state calls' private
# root it poisons their names, so no spelling of a raw state call compiles.
set(CAIRN_GL_STATE_NAMES "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/engine/os/platform/GLStateNames.h>")
# The sources that see the GL state calls: the state record, the dispatch
# table and its recorder, the scripts' gl rows (engine/CMakeLists.txt) and
# the tests (tests/CMakeLists.txt).
set(CAIRN_GL_STATE_ROOT ${PROJECT_SOURCE_DIR}/engine/os/private)

# cairn_tier(<tier> [BELOW <lower tier>] [INCLUDES dirs...]): the tier's
# interface target cairn_<tier>_api (its include root and those below) and
# its library cairn_<tier>, which links the tier below.
function(cairn_tier tier)
  cmake_parse_arguments(ARG "" "BELOW" "INCLUDES" ${ARGN})
  add_library(cairn_${tier}_api INTERFACE)
  target_include_directories(cairn_${tier}_api INTERFACE ${PROJECT_SOURCE_DIR}/engine/${tier} ${ARG_INCLUDES})
  target_link_libraries(cairn_${tier}_api INTERFACE cairn_deps)
  add_library(cairn_${tier} STATIC)
  target_link_libraries(cairn_${tier} PUBLIC cairn_${tier}_api)
  if(ARG_BELOW)
    target_link_libraries(cairn_${tier}_api INTERFACE cairn_${ARG_BELOW}_api)
    target_link_libraries(cairn_${tier} PUBLIC cairn_${ARG_BELOW})
  endif()
  set_property(GLOBAL APPEND PROPERTY CAIRN_TIERS ${tier})
endfunction()

# cairn_module(<name> <folder> <tier> [RECURSE]): the sources of <folder> as
# an object library inside cairn_<tier>.
function(cairn_module name dir tier)
  cmake_parse_arguments(ARG "RECURSE" "" "" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  endif()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} OBJECT ${srcs})
  target_link_libraries(${name} PUBLIC cairn_${tier}_api)
  target_compile_options(${name} PRIVATE ${CAIRN_WARNINGS})
  if(NOT tier STREQUAL "base" AND NOT tier STREQUAL "libs")
    target_compile_options(${name} PRIVATE ${CAIRN_GL_STATE_NAMES})
  endif()
  if(tier STREQUAL "os")
    # The dispatch table's own tier: it loads the entry points by name.
    target_compile_definitions(${name} PRIVATE CAIRN_GL_LOADER_TIER)
  endif()
  if(CAIRN_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  target_sources(cairn_${tier} PRIVATE $<TARGET_OBJECTS:${name}>)
  cairn_each_file(${name})
endfunction()

# cairn_each_file(<target>): in a unity tree, a batch hides a source that
# does not include what it uses, because an earlier source of its batch did.
# With CAIRN_EACH_FILE the sources of <target> are also parsed one by one
# (syntax only, with the target's flags and warnings) as <target>_each, part
# of the whole build but of no program's, so `scripts/build cairn-app` stays
# a unity build and a developer's full build still finds such a source.
# Call it once the target's libraries and options are set.
function(cairn_each_file target)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT CAIRN_EACH_FILE OR NOT unity)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT srcs)
    return()
  endif()
  add_library(${target}_each OBJECT ${srcs})
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs)
    target_link_libraries(${target}_each PRIVATE ${libs})
  endif()
  foreach(p INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(v ${target} ${p})
    if(v)
      set_property(TARGET ${target}_each APPEND PROPERTY ${p} ${v})
    endif()
  endforeach()
  target_compile_options(${target}_each PRIVATE -fsyntax-only)
  set(launcher ${PROJECT_SOURCE_DIR}/cmake/syntax_only.sh)
  if(CCACHE_PROGRAM)
    list(APPEND launcher ${CCACHE_PROGRAM})
  endif()
  set_target_properties(${target}_each PROPERTIES C_COMPILER_LAUNCHER "${launcher}" CXX_COMPILER_LAUNCHER "${launcher}")
endfunction()
