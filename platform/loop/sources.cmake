# The host's message loop: posts, timers, idle work, descriptor watchers; work
# handed to the host's thread.
list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/loop.cpp ${CMAKE_CURRENT_LIST_DIR}/src/host_thread.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
