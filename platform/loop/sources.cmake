# The host's message loop: posts, timers, idle work, descriptor watchers.
list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/loop.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
