# The engine is built as tiers, each a static library of its own: cairn_base,
# cairn_os, ... cairn_bindings. A tier's sources sit under engine/<tier>/ and
# its code sees that root and the roots of the tiers below it, nothing else,
# so an include of a higher tier does not compile whatever its spelling.
# Inside a tier one object library per source folder; sources are picked up
# by folder, so adding a file needs no edit here.
set(CAIRN_WARNINGS -Wall -Wextra -Werror)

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
  if(CAIRN_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  target_sources(cairn_${tier} PRIVATE $<TARGET_OBJECTS:${name}>)
endfunction()
