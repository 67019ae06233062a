# The console on a pseudo-terminal: the pty pair, the console window's I/O
# thread and relay, the screen-buffer model, input and control events.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/pty_pair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/code_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/console_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/console_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/screen_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/console_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/control_events.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
