# ICMP echo: raw socket where permitted, else the kernel's ICMP datagram socket.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/echo_packet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/echo_socket.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
