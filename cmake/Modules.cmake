# One object library per source folder, all combined into the engine library
# `cairn`. Sources are picked up by folder, so adding a file needs no edit
# here.
set(CAIRN_WARNINGS -Wall -Wextra -Werror)

set_property(GLOBAL PROPERTY CAIRN_MODULES "")

# cairn_module(<name> <folder> [RECURSE])
function(cairn_module name dir)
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
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/libs ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC cairn_deps)
  target_compile_options(${name} PRIVATE ${CAIRN_WARNINGS})
  if(CAIRN_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  set_property(GLOBAL APPEND PROPERTY CAIRN_MODULES ${name})
endfunction()
