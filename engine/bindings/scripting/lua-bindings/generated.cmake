# Lua class bindings emitted by tools/bindgen from the tables beside this
# file. The generator also reads the engine headers the tables name (a class
# whose header is missing stays out of its module), so it runs again when any
# of them changes; files whose text is unchanged are left alone.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(cairn_bindgen ${PROJECT_SOURCE_DIR}/tools/bindgen/bindgen.py)
set(cairn_binding_tables_dir ${CMAKE_CURRENT_LIST_DIR}/tables)
set(cairn_binding_out ${PROJECT_BINARY_DIR}/generated/bindings/lua-bindings)
file(GLOB cairn_binding_tables CONFIGURE_DEPENDS ${cairn_binding_tables_dir}/*.tbl ${cairn_binding_tables_dir}/*.module
     ${cairn_binding_tables_dir}/unbound.txt)
file(GLOB_RECURSE cairn_binding_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.h)
# The generator looks a table's headers up in the include roots of the tiers.
set(cairn_binding_roots "")
foreach(tier base os frame render graph features kits bindings)
  list(APPEND cairn_binding_roots ${PROJECT_SOURCE_DIR}/engine/${tier})
endforeach()
string(JOIN ":" cairn_binding_roots ${cairn_binding_roots})

# The set of files depends on which engine headers exist, so it is fixed at
# configure time; new headers come with new sources and so with a reconfigure.
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${cairn_bindgen} --tables ${cairn_binding_tables_dir}
          --source ${cairn_binding_roots} --out ${cairn_binding_out} --list
  OUTPUT_VARIABLE cairn_binding_names
  RESULT_VARIABLE cairn_bindgen_rc)
if(NOT cairn_bindgen_rc EQUAL 0)
  message(FATAL_ERROR "bindgen: the binding tables do not parse")
endif()
string(STRIP "${cairn_binding_names}" cairn_binding_names)
string(REPLACE "\n" ";" cairn_binding_names "${cairn_binding_names}")
set(cairn_binding_sources "")
foreach(n ${cairn_binding_names})
  list(APPEND cairn_binding_sources ${cairn_binding_out}/${n})
endforeach()

add_custom_command(
  OUTPUT ${cairn_binding_sources}
  COMMAND ${Python3_EXECUTABLE} ${cairn_bindgen} --tables ${cairn_binding_tables_dir}
          --source ${cairn_binding_roots} --out ${cairn_binding_out}
  DEPENDS ${cairn_bindgen} ${cairn_binding_tables} ${cairn_binding_headers}
  COMMENT "Generating the Lua class bindings"
  VERBATIM)

add_library(cairn_lua_bindings_generated OBJECT ${cairn_binding_sources})
target_link_libraries(cairn_lua_bindings_generated PUBLIC cairn_bindings_api)
target_compile_options(cairn_lua_bindings_generated PRIVATE ${CAIRN_WARNINGS} ${CAIRN_GL_STATE_NAMES})
if(CAIRN_UNITY)
  set_target_properties(cairn_lua_bindings_generated PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endif()
target_sources(cairn_bindings PRIVATE $<TARGET_OBJECTS:cairn_lua_bindings_generated>)

# The argument kinds of every bound function's forms, as a Lua table: the
# binding walk (tests/lua/fuzz_bindings.lua) calls each function with them.
set(cairn_binding_signatures ${PROJECT_BINARY_DIR}/generated/bindings/signatures.lua)
add_custom_command(
  OUTPUT ${cairn_binding_signatures}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/bindgen/signatures.py --tables ${cairn_binding_tables_dir}
          --out ${cairn_binding_signatures}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/bindgen/signatures.py ${cairn_bindgen} ${cairn_binding_tables}
  COMMENT "Writing the argument kinds of the Lua bindings"
  VERBATIM)
add_custom_target(cairn_binding_signatures DEPENDS ${cairn_binding_signatures})
add_dependencies(cairn_lua_bindings_generated cairn_binding_signatures)
