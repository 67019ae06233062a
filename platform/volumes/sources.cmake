# Volume information, disk space and drive types from the mount table.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/mount_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/volume_flags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/volume_info.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
