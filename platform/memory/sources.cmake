# Global memory blocks named by handles (GlobalAlloc and friends).
list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/global_memory.cpp ${CMAKE_CURRENT_LIST_DIR}/src/pixel_blocks.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
