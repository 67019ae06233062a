# Windows Sockets model on BSD sockets: handles, network events, error numbers.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/sockets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/network_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/socket_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/datagrams.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
