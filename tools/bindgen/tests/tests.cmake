# The binding generator's own tests: small tables in, C++ or errors out. The
# emitted wrappers are compiled against a tiny class with this build's
# compiler and the Lua headers the engine uses.
string(JOIN ":" cairn_bindgen_test_includes ${LUAJIT_INCLUDE_DIRS} ${DEP_INCLUDE_DIRS})
add_test(NAME bindgen.generator
         COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1 CAIRN_BINDGEN_CXX=${CMAKE_CXX_COMPILER}
                 CAIRN_BINDGEN_INCLUDES=${cairn_bindgen_test_includes}
                 ${Python3_EXECUTABLE} -m unittest discover -s ${CMAKE_CURRENT_LIST_DIR} -v)
set_tests_properties(bindgen.generator PROPERTIES LABELS bindgen TIMEOUT 300)
