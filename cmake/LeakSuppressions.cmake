# The system libraries' own leaks, which tests/lsan.supp lists, compiled into
# every program of a tree built with AddressSanitizer through the leak
# checker's default-suppressions hook: a program ends clean however it is
# started (directly, by ctest, by a test that spawns it), with no
# LSAN_OPTIONS naming the file. The file stays the one list; the source is
# written from it at build time.
#
# Run as a script (cmake -DSUPP=FILE -DOUT=FILE -P this file), it writes the
# source.
if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS "${SUPP}" lines)
  set(body "\"\"")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    string(APPEND body "\n           \"${line}\\n\"")
  endforeach()
  file(WRITE "${OUT}.new"
       "// Written at build time from tests/lsan.supp: change that file, not this one.\n"
       "extern \"C\" __attribute__((visibility(\"default\"), used)) const char* __lsan_default_suppressions();\n"
       "extern \"C\" const char* __lsan_default_suppressions() {\n"
       "    return ${body};\n"
       "}\n"
       "// What was suppressed is no news: a run's last line stays its own.\n"
       "extern \"C\" __attribute__((visibility(\"default\"), used)) const char* __lsan_default_options();\n"
       "extern \"C\" const char* __lsan_default_options() { return \"print_suppressions=0\"; }\n")
  file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.new")
  return()
endif()

# Gives every executable target defined so far (call it last) the list in
# `supp`.
function(cairn_carry_leak_suppressions supp)
  set(src ${PROJECT_BINARY_DIR}/generated/lsan_suppressions.cpp)
  add_custom_command(OUTPUT ${src}
                     COMMAND ${CMAKE_COMMAND} -DSUPP=${supp} -DOUT=${src} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                     DEPENDS ${supp} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                     COMMENT "Compiling in the leak suppressions of tests/lsan.supp" VERBATIM)
  add_library(cairn_lsan_suppressions OBJECT ${src})
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        # An object library linked directly puts its objects in the
        # program itself, where they take the place of the runtime's weak
        # default (a static library's member would never be pulled in).
        target_link_libraries(${t} PRIVATE cairn_lsan_suppressions)
      endif()
    endforeach()
  endwhile()
endfunction()
