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

# GoogleTest's headers, parsed once per build instead of once per test source.
# A compiler cache cannot keep compiles that use a precompiled header unless
# told to be sloppy about it, so with a launcher set the default is off.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(rb_test_pch_default OFF)
else()
  set(rb_test_pch_default ON)
endif()
option(RB_TEST_PCH "Precompile GoogleTest's headers once for every test" ${rb_test_pch_default})

# rb_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...])
# Runs through cmake/run_gtest.sh: a binary whose tests pass but some skip is
# reported as skipped (exit 77), and its skipped tests are recorded.
function(rb_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  if(RB_TEST_PCH)
    # An executable like the tests, so the header is built with their flags (-fPIE).
    if(NOT TARGET rb_gtest_pch)
      add_executable(rb_gtest_pch ${CMAKE_SOURCE_DIR}/cmake/gtest_pch.cpp)
      target_link_libraries(rb_gtest_pch PRIVATE GTest::gtest GTest::gtest_main)
      target_precompile_headers(rb_gtest_pch PRIVATE <gtest/gtest.h>)
    endif()
    target_precompile_headers(${name} REUSE_FROM rb_gtest_pch)
  endif()
  add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/run_gtest.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "RB_BUILD_DIR=${CMAKE_BINARY_DIR};RB_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    SKIP_RETURN_CODE 77
    LABELS "${T_LABELS}")
endfunction()
