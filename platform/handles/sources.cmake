# One process-wide table of typed 32-bit handles for every kind of object.
list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/handles.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
