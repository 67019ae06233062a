# Integer literals: the shared reading, the command's arguments and
# declaration defaults (included from host/tests/CMakeLists.txt).
rb_add_gtest(host_integer_literal_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/integer_literal_test.cpp ${PROJECT_SOURCE_DIR}/host/tools/literals.cpp
  LIBS rb_host LABELS host)
target_include_directories(host_integer_literal_test PRIVATE
  ${PROJECT_SOURCE_DIR}/host/src ${PROJECT_SOURCE_DIR}/host/tools)
