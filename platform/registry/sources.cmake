# Read-only registry view; its TCP/IP adapter keys come from the live system.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/key_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/live_network.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tcpip_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/registry.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
