# Named mutexes: lock files with open-file-description locks.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/object_namespace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/named_mutex.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
