# The installed layout, the same under any prefix and after the tree is moved:
#   bin/rbhost bin/movieinfo bin/rb_console_relay
#   lib/<triplet>/rbhost/          the suite's shared libraries
#   lib/<triplet>/rbhost/plugins/  the deliverables, lib<Name>.so
#   share/doc/rbhost/              README, guides, examples
#   share/man/man1/                rbhost.1 movieinfo.1
# Every run path is relative to $ORIGIN, and rbhost finds its plug-ins from
# its own place (host/src/runtime.cpp), so nothing depends on the prefix.
set(RB_TRIPLET ${CMAKE_LIBRARY_ARCHITECTURE})
if(NOT RB_TRIPLET)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-multiarch OUTPUT_VARIABLE RB_TRIPLET
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT RB_TRIPLET)
  set(RB_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
endif()
set(RB_INSTALL_LIBDIR lib/${RB_TRIPLET}/rbhost)
set(RB_INSTALL_PLUGINDIR ${RB_INSTALL_LIBDIR}/plugins)
set(RB_INSTALL_DOCDIR share/doc/rbhost)

# The user's commands are alone in build/bin; tests, benchmarks and fuzz
# targets are in build/testbin.
set(rb_commands rbhost movieinfo rb_console_relay)
set_target_properties(${rb_commands} PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  INSTALL_RPATH "\$ORIGIN/../${RB_INSTALL_LIBDIR}")
set_target_properties(rb_platform rb_movietoolbox PROPERTIES INSTALL_RPATH "\$ORIGIN")
target_compile_definitions(rb_host PRIVATE RB_INSTALL_PLUGINDIR="${RB_INSTALL_PLUGINDIR}")
target_compile_definitions(rbhost PRIVATE RB_VERSION="${PROJECT_VERSION}")
target_compile_definitions(movieinfo PRIVATE RB_VERSION="${PROJECT_VERSION}")

if(RB_FUZZ)
  return()  # the fuzz build installs nothing
endif()

install(TARGETS ${rb_commands} RUNTIME DESTINATION bin)
install(TARGETS rb_platform rb_movietoolbox LIBRARY DESTINATION ${RB_INSTALL_LIBDIR})
# The deliverables: every plug-in built into build/plugins (test plug-ins live elsewhere).
get_property(rb_plugins GLOBAL PROPERTY RB_PLUGINS)
foreach(p ${rb_plugins})
  get_target_property(out ${p} LIBRARY_OUTPUT_DIRECTORY)
  if(out STREQUAL RB_PLUGIN_DIR)
    install(TARGETS ${p} LIBRARY DESTINATION ${RB_INSTALL_PLUGINDIR})
  endif()
endforeach()

install(FILES README.md docs/language.md docs/design.md DESTINATION ${RB_INSTALL_DOCDIR})
install(DIRECTORY docs/reference DESTINATION ${RB_INSTALL_DOCDIR} OPTIONAL)
install(DIRECTORY examples/ DESTINATION ${RB_INSTALL_DOCDIR}/examples FILES_MATCHING PATTERN "*.rbs" PATTERN "*.md")
file(GLOB rb_library_notes RELATIVE ${CMAKE_SOURCE_DIR}/plugins ${CMAKE_SOURCE_DIR}/plugins/*/README.md)
foreach(note ${rb_library_notes})
  get_filename_component(lib ${note} DIRECTORY)
  install(FILES plugins/${note} DESTINATION ${RB_INSTALL_DOCDIR}/libraries RENAME ${lib}.md)
endforeach()
install(FILES docs/man/rbhost.1 docs/man/movieinfo.1 DESTINATION share/man/man1)

include(${CMAKE_CURRENT_LIST_DIR}/RBPackage.cmake)
