# libFuzzer targets, each with its bounded ctest run (label fuzz). Needs clang;
# with another compiler the functions only say so once and add nothing.
#
#   rb_add_fuzz_library(<name> FROM <static library>)
#     An instrumented copy of a static library (same sources, includes and
#     links), for the fuzz targets to link instead of the original.
#   rb_add_fuzz(<name> SOURCES ... [LIBS ...] [SEEDS dir])
#     The target <name>; its ctest runs it for RB_FUZZ_SECONDS on a corpus in
#     the build folder, starting from the seed files in SEEDS (relative to the
#     calling folder) when given.

set(RB_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz ctest runs")
set(RB_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

function(rb_fuzz_supported out)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
    get_property(told GLOBAL PROPERTY RB_FUZZ_TOLD)
    if(NOT told)
      message(STATUS "fuzz targets need clang (libFuzzer); none are built")
      set_property(GLOBAL PROPERTY RB_FUZZ_TOLD TRUE)
    endif()
  endif()
endfunction()

function(rb_add_fuzz_library name)
  cmake_parse_arguments(F "" "FROM" "" ${ARGN})
  rb_fuzz_supported(ok)
  if(NOT ok)
    return()
  endif()
  get_target_property(sources ${F_FROM} SOURCES)
  get_target_property(dir ${F_FROM} SOURCE_DIR)
  list(TRANSFORM sources PREPEND ${dir}/ REGEX "^[^/]")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC $<TARGET_PROPERTY:${F_FROM},INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${name} PUBLIC $<TARGET_PROPERTY:${F_FROM},INTERFACE_LINK_LIBRARIES>)
  target_compile_options(${name} PUBLIC ${RB_FUZZ_FLAGS})
endfunction()

function(rb_add_fuzz name)
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  rb_fuzz_supported(ok)
  if(NOT ok)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE ${RB_FUZZ_FLAGS})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(seeds "")
  if(F_SEEDS)
    get_filename_component(seeds ${F_SEEDS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${RB_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                   ${corpus} ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
