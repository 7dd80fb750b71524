# The libFuzzer build (clang only): every object gets coverage
# instrumentation with AddressSanitizer and UndefinedBehaviorSanitizer, and
# the fuzz program links libFuzzer's driver. scripts/fuzz configures it in
# its own build tree.
option(CAIRN_FUZZ "Build the libFuzzer program (needs clang)" OFF)
if(CAIRN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CAIRN_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  if(NOT CAIRN_SANITIZE)
    set(CAIRN_SANITIZE "address,undefined" CACHE STRING "" FORCE)
  endif()
  # Float-to-int casts of values read from files are undefined when out
  # of range; the undefined group leaves that check out.
  add_compile_options(-fsanitize=fuzzer-no-link -fsanitize=float-cast-overflow)
  add_link_options(-fsanitize=float-cast-overflow)
endif()
