# Short and long path forms and their "kernel32" entries.
list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/path_forms.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
