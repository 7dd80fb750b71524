# LuaSocket for scripts: its two C modules from Debian's static libraries,
# and its Lua modules as Debian installs them, embedded into the engine at
# build time (script_libs/extensions/LuaSocket.cpp preloads them).
find_library(LUA51_mime_LIB NAMES liblua5.1-mime.a REQUIRED)
set(luasocket_dir /usr/share/lua/5.1)
set(luasocket_modules ltn12 mime socket.ftp socket.headers socket.http socket.mbox socket.smtp socket.tp socket.url socket)
set(luasocket_files "")
foreach(m ${luasocket_modules})
  string(REPLACE "." "/" f "${m}")
  list(APPEND luasocket_files ${luasocket_dir}/${f}.lua)
endforeach()
set(luasocket_out ${PROJECT_BINARY_DIR}/generated/bindings/script_libs/luasocket_scripts.cpp)
add_custom_command(OUTPUT ${luasocket_out}
  COMMAND ${CMAKE_COMMAND} -DOUT=${luasocket_out} -DDIR=${luasocket_dir} "-DMODULES=${luasocket_modules}"
          -P ${CMAKE_CURRENT_LIST_DIR}/embed_lua.cmake
  DEPENDS ${luasocket_files} ${CMAKE_CURRENT_LIST_DIR}/embed_lua.cmake VERBATIM)
target_sources(cairn_bindings PRIVATE ${luasocket_out})
target_link_libraries(cairn_bindings PUBLIC ${LUA51_mime_LIB})
