# rb_add_plugin(<Name> SOURCES ... [LIBS ...])
# Builds lib<Name>.so into build/plugins, exporting REALPluginMain only.
function(rb_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  target_link_libraries(${name} PRIVATE rb_bridge ${P_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${RB_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "\$ORIGIN/../lib"
    INSTALL_RPATH "\$ORIGIN/..")  # installed, plugins/ is inside the libraries' folder
  set_property(GLOBAL APPEND PROPERTY RB_PLUGINS ${name})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/plugin.exports -Wl,--no-undefined)
endfunction()

# rb_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...])
# Runs through cmake/run_gtest.sh: a binary whose tests pass but some skip is
# reported as skipped (exit 77), and its skipped tests are recorded.
function(rb_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/run_gtest.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "RB_BUILD_DIR=${CMAKE_BINARY_DIR};RB_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    SKIP_RETURN_CODE 77
    LABELS "${T_LABELS}")
endfunction()
