# The Windows file calls on POSIX 64-bit I/O: handles, share modes, attributes.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/last_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/win32_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/share_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/create_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/file_attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/find_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/kernel32_entries.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
