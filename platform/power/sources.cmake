# Power broadcasts of the desktop model: query/deny sequences, resume, battery
# and OEM events; the real source from logind and UPower when sd-bus is there.
list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/power_broadcasts.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
if(RB_SDBUS_FOUND)
  list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/logind/login_manager.cpp)
else()
  list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/logind/login_manager_none.cpp)
endif()
