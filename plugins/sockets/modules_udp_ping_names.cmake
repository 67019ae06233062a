# UDP endpoint, datagrams and their pools, ICMP ping, name resolution,
# network interfaces and the AppleTalk classes of ZPXTidewirePlugin.
target_sources(ZPXTidewirePlugin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Datagram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatagramPools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UDPEndpoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UDPEndpoint_Win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ICMPPing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ICMPPingSchedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NameResolution.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppleTalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppleTalkAddresses.cpp)

# Tests through the host: each binary is one process with one runtime.
foreach(t udp_endpoint udp_netns ping ping_noperm names names_isolated netif appletalk udp_registration)
  rb_add_gtest(sockets_${t}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${t}_test.cpp LIBS rb_host LABELS sockets)
  add_dependencies(sockets_${t}_test ZPXTidewirePlugin rbhost)
endforeach()

rb_add_gtest(sockets_ping_schedule_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ping_schedule_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ICMPPingSchedule.cpp
  LABELS sockets)
target_include_directories(sockets_ping_schedule_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
