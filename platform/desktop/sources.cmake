# The desktop model: window classes, windows, procedures, messages, regions,
# the screen and taskbar, system metrics and the end of a session.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/window_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/window_procs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/display.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
